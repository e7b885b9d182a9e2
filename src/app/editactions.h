#pragma once
// The standard edit actions of a window: the pop-up menu of its rich-text
// editors (剪切, 复制, 粘帖, 删除, 全选), the find dialog on Ctrl+F with F3
// for the next match, and bold, italic, underline and strikeout on Ctrl+B,
// Ctrl+I, Ctrl+U and Ctrl+T in the rich-text editors. Every action works on
// the focused edit control of the window.
#include <QDialog>
#include <QObject>
#include <QPointer>

class QAction;
class QLineEdit;
class QMenu;
class QTextEdit;

// "查找": searches downward from the cursor, without regard to case.
class FindDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FindDialog(QWidget* owner);
  QString FindText() const;
  QLineEdit* Edit() const { return edit_; }

 signals:
  void FindNext();

 private:
  QLineEdit* edit_;
};

class EditActions : public QObject {
  Q_OBJECT
 public:
  explicit EditActions(QWidget* window);

  // Gives the editor the pop-up menu and the character-format shortcuts.
  void AttachRichEditor(QTextEdit* editor);

  QMenu* PopupMenu() const { return menu_; }
  FindDialog* Finder() const { return finder_; }

  // Ctrl+F: the find dialog for the focused edit control.
  void ShowFind();
  // F3 and "查找下一个": the next match of the find text after the cursor;
  // false, after telling the user, when there is none.
  bool FindNext();

 private:
  QWidget* FocusedEdit() const;
  void UpdateMenu();
  void ToggleFormat(QTextEdit* editor, int which);

  QWidget* window_;
  QMenu* menu_;
  QAction *cut_, *copy_, *paste_, *delete_, *selectAll_;
  FindDialog* finder_ = nullptr;
  QPointer<QWidget> target_;  // the field that the find dialog searches
};
