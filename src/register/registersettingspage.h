#pragma once
// The settings window's "登记库" tab: the office's PostgreSQL server
// (server, port, database, user). Empty server: the register is
// register.db in the data folder. The password is never asked or kept
// here: libpq takes it from ~/.pgpass or PGPASSWORD, or the program asks
// for it when it first needs the server.
#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class RegisterSettingsPage : public QWidget {
  Q_OBJECT
 public:
  // Shows the settings kept in the settings file at `settingsPath`.
  RegisterSettingsPage(const std::string& settingsPath, QWidget* parent = nullptr);

  // Stores the four fields in the settings file.
  void Save();
  // Connects with the fields as they stand and says how it went.
  void TestConnection();

  QLineEdit* ServerEdit;
  QLineEdit* PortEdit;
  QLineEdit* DatabaseEdit;
  QLineEdit* UserEdit;
  QPushButton* TestButton;
  QLabel* StatusLabel;

 private:
  std::string settingsPath_;
};

// The "登记库" window of the settings window: the page with 确定 (stores
// the fields) and 取消. Returns whether the fields were stored.
bool EditRegisterSettings(QWidget* parent, const std::string& settingsPath);
