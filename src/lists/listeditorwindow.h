#pragma once
// The list editors: the agency codes (TForm18) and the signers (TForm20).
// The user edits the pick-list file one entry per line; "确定" saves it.
#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct Session;

class TListEditor : public QDialog {
  Q_OBJECT
 public:
  // Loads the memo from the file; a file that cannot be read is reported
  // and the memo starts empty.
  TListEditor(QWidget* owner, std::string path, const QString& caption, const QString& prompt);
  const std::string& FilePath() const { return path_; }

  QLabel *Label1, *Label2;
  QPlainTextEdit* Memo1;
  QPushButton *Button1, *Button2;

  // "确定": saves the memo's lines and closes with the OK result, also when
  // the save failed (the failure is reported).
  void Button1Click();

 private:
  std::string path_;
};

// "常用机关代字设置": the agency-code list, the session's settings path + ".jg".
class TForm18 : public TListEditor {
  Q_OBJECT
 public:
  TForm18(const Session& session, QWidget* owner);
};

// "常用签发人设置": the signer list, the session's settings path + ".qf".
class TForm20 : public TListEditor {
  Q_OBJECT
 public:
  TForm20(const Session& session, QWidget* owner);
};
