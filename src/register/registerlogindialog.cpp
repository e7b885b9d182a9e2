#include "register/registerlogindialog.h"

#include <QInputDialog>
#include <QLineEdit>
#include <filesystem>
#include <optional>

#include "register/postgresdatabase.h"
#include "register/registerlocation.h"

namespace {

// The password typed in this run of the program, for the connection string
// it was typed for.
struct TypedPassword {
  std::string connectionString;
  std::optional<std::string> password;
};
TypedPassword& Typed() {
  static TypedPassword typed;
  return typed;
}

}  // namespace

std::unique_ptr<reg::Register> OpenRegisterFromWindow(const std::string& settingsPath, QWidget* parent) {
  return OpenRegisterAsking(reg::ConfiguredLocation(settingsPath), parent);
}

std::unique_ptr<reg::Register> OpenRegisterAsking(const reg::Location& location, QWidget* parent) {
  TypedPassword& typed = Typed();
  if (typed.connectionString != location.connectionString) typed = TypedPassword{location.connectionString, {}};
  for (;;) {
    try {
      return reg::OpenRegister(location, typed.password);
    } catch (const reg::OpenError& error) {
      if (!error.needsPassword || !location.IsServer()) throw;
      typed.password.reset();
      bool ok = false;
      const QString prompt = QStringLiteral("发文登记库服务器 %1 的用户 %2 的密码：")
                                 .arg(QString::fromStdString(reg::ServerOf(location.connectionString)),
                                      QString::fromStdString(reg::UserOf(location.connectionString)));
      const QString password =
          QInputDialog::getText(parent, QStringLiteral("发文登记库"), prompt, QLineEdit::Password, QString(), &ok);
      if (!ok) throw;
      typed.password = password.toStdString();
    }
  }
}

namespace {

std::optional<std::string> NextSerialThere(const reg::Location& location, const std::string& agencyCodeUtf8,
                                           const std::string& yearUtf8) {
  const TypedPassword& typed = Typed();
  try {
    auto documentRegister = reg::OpenRegister(
        location, typed.connectionString == location.connectionString ? typed.password : std::nullopt);
    return std::to_string(documentRegister->NextSerial(agencyCodeUtf8, yearUtf8));
  } catch (const VmError&) {
    // The run itself says what is wrong with the server.
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> ServerSerialProposal(const std::string& settingsPath, const std::string& agencyCodeUtf8,
                                                const std::string& yearUtf8) {
  const reg::Location location = reg::ConfiguredLocation(settingsPath);
  if (!location.IsServer() || agencyCodeUtf8.empty()) return std::nullopt;
  return NextSerialThere(location, agencyCodeUtf8, yearUtf8);
}

std::optional<std::string> RegisterSerialProposal(const std::string& settingsPath, const std::string& agencyCodeUtf8,
                                                  const std::string& yearUtf8) {
  const reg::Location location = reg::ConfiguredLocation(settingsPath);
  if (agencyCodeUtf8.empty()) return std::nullopt;
  // A register file is not made only to propose a number.
  if (!location.IsServer() && !std::filesystem::exists(location.sqlitePath)) return std::nullopt;
  return NextSerialThere(location, agencyCodeUtf8, yearUtf8);
}
