#pragma once
// The window "登记库" that the settings window opens: the office's
// PostgreSQL server (server, port, database, user). Empty server: the
// register is register.db in the data folder. The password is never kept
// in the settings file: libpq takes it from ~/.pgpass or PGPASSWORD, else
// the program asks for it when it first needs the server (the connection
// test included) and keeps it in memory for this run only.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class RegisterSettingsWindow : public QDialog {
  Q_OBJECT
 public:
  // Shows the settings kept in the settings file at `settingsPath`.
  RegisterSettingsWindow(QWidget* parent, const std::string& settingsPath);

  // Connects with the fields as they stand (asking for a password if the
  // server wants one) and says how it went in StatusLabel.
  void TestConnection();

  QLineEdit* ServerEdit;
  QLineEdit* PortEdit;
  QLineEdit* DatabaseEdit;
  QLineEdit* UserEdit;
  QPushButton* TestButton;
  QLabel* StatusLabel;
  QPushButton* OkButton;      // "确定": stores the four fields and closes
  QPushButton* CancelButton;  // "取消"

 private:
  void OkClicked();

  std::string settingsPath_;
};

// Opens the window over `parent`; true when the fields were stored.
bool EditRegisterSettings(QWidget* parent, const std::string& settingsPath);
