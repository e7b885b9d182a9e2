#pragma once
// The recipient chooser: composes the text of a recipient field from the
// predefined recipient units, and keeps that list (the session's settings
// path + ".fs") saved on every change.
#include <QDialog>
#include <string>

struct Session;

class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TForm21 : public QDialog {
  Q_OBJECT
 public:
  // Loads the list; a list that cannot be read is reported and starts empty.
  TForm21(const Session& session, QWidget* owner);

  QLabel* Label1;
  QPlainTextEdit* Memo1;
  QLabel* Label2;
  QListWidget* ListBox1;
  QPushButton* Button1;  // "<<"
  QGroupBox* GroupBox1;
  QPlainTextEdit* Memo2;
  QPushButton* Button6;  // "修改"
  QPushButton* Button2;  // "新增"
  QPushButton* Button3;  // "删除"
  QPushButton* Button5;  // "确定"
  QPushButton* Button4;  // "取消"

  void ListBox1Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button6Click();

 private:
  void SaveList();

  std::string listPath_;
};
