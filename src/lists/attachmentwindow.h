#pragma once
// "添加附件": the ten attachment slots, each a name and a file path, and
// "清除" to empty a slot. A slot counts when it has a name. The window opens
// collapsed on slots 1 to 3; "↓展开↓" shows all ten.
#include <QDialog>
#include <array>

#include "lists/attachmentslots.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

class TForm5 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm5(QWidget* owner);

  void SetSlots(const AttachmentSlots& slotValues);
  AttachmentSlots Slots() const;
  bool Expanded() const;

  // Chooses the file of slot k (0-based) with the file dialog; an empty
  // name takes the file's name.
  void BrowseClick(int k);
  // "清除": empties slot k, name and file.
  void ClearClick(int k);
  void SpeedButton1Click();

  QScrollArea* ScrollBox1;  // holds Panel1; scrolls only on a small screen
  QFrame* Panel1;
  QFrame* Panel2;
  std::array<QLineEdit*, kAttachmentSlots> names;  // e1 … e10
  std::array<QLineEdit*, kAttachmentSlots> paths;  // e11, e22, … e100
  std::array<QPushButton*, kAttachmentSlots> browse;  // Button1 … Button10
  std::array<QPushButton*, kAttachmentSlots> clear;   // "清除": Clear1 … Clear10
  QToolButton* SpeedButton1;
  QPushButton* Button11;  // "确定"
  QPushButton* Button12;  // "取消"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FitToScreen();

  QWidget* moreSlots_;  // slotValues 4 to 10
  bool placed_ = false;
};
