#include "register/registerlocation.h"

#include <cstdlib>
#include <filesystem>

#include "platform/codepage.h"
#include "register/postgresdatabase.h"
#include "settings/inifile.h"
#include "settings/profile.h"

namespace reg {
namespace {

const char* const kHostKey = "djkhost";
const char* const kPortKey = "djkport";
const char* const kDatabaseKey = "djkdb";
const char* const kUserKey = "djkuser";

std::string Quoted(const std::string& value) {
  std::string q = "'";
  for (char c : value) {
    if (c == '\\' || c == '\'') q += '\\';
    q += c;
  }
  return q + "'";
}

}  // namespace

ServerSettings ReadServerSettings(const std::string& settingsPath) {
  IniFile settings(settingsPath);
  auto read = [&](const char* key) { return cp936::ToUtf8(settings.ReadString(profile::kMainSection, key, "")); };
  return ServerSettings{read(kHostKey), read(kPortKey), read(kDatabaseKey), read(kUserKey)};
}

void WriteServerSettings(const std::string& settingsPath, const ServerSettings& server) {
  IniFile settings(settingsPath);
  settings.WriteString(profile::kMainSection, kHostKey, cp936::FromUtf8(server.host));
  settings.WriteString(profile::kMainSection, kPortKey, cp936::FromUtf8(server.port));
  settings.WriteString(profile::kMainSection, kDatabaseKey, cp936::FromUtf8(server.database));
  settings.WriteString(profile::kMainSection, kUserKey, cp936::FromUtf8(server.user));
}

std::string ConnectionString(const ServerSettings& server) {
  std::string text = "host=" + Quoted(server.host);
  if (!server.port.empty()) text += " port=" + Quoted(server.port);
  if (!server.database.empty()) text += " dbname=" + Quoted(server.database);
  if (!server.user.empty()) text += " user=" + Quoted(server.user);
  return text;
}

std::string Location::ShownName() const { return IsServer() ? ServerOf(connectionString) : sqlitePath; }

Location ConfiguredLocation(const std::string& settingsPath) {
  Location location;
  if (const char* env = std::getenv(kRegisterEnvironment); env && *env) {
    location.connectionString = env;
    return location;
  }
  const ServerSettings server = ReadServerSettings(settingsPath);
  if (!server.Empty()) {
    location.connectionString = ConnectionString(server);
    return location;
  }
  location.sqlitePath = (std::filesystem::path(settingsPath).parent_path() / kRegisterFileName).string();
  return location;
}

std::unique_ptr<Register> OpenRegister(const Location& location, const std::optional<std::string>& password) {
  std::unique_ptr<Database> database;
  if (!location.IsServer()) {
    try {
      database = OpenSqliteDatabase(location.sqlitePath);
      return std::make_unique<Register>(std::move(database), location.sqlitePath);
    } catch (const DatabaseError& error) {
      throw OpenError("无法打开发文登记库 " + location.sqlitePath + "：" + error.what(), false);
    }
  }
  try {
    database = OpenPostgresDatabase(location.connectionString, password);
  } catch (const ConnectError& error) {
    // What went wrong, the server's text in brackets, then what to do.
    auto fail = [&error](const std::string& what, const std::string& advice, bool needsPassword) {
      throw OpenError(what + "（" + error.what() + "）。" + advice + "。", needsPassword, what + "，" + advice + "。",
                      error.what());
    };
    switch (error.failure) {
      case ConnectFailure::BadConnectionString:
        fail("发文登记库的连接设置无效",
             std::string("请检查环境变量 ") + kRegisterEnvironment + " 或系统设置中的“登记库”", false);
        break;
      case ConnectFailure::Unreachable:
        fail("无法连接发文登记库服务器 " + error.server + "：服务器没有响应",
             "请检查服务器地址和端口，或请管理员确认服务器已启动", false);
        break;
      case ConnectFailure::NeedsPassword:
      case ConnectFailure::LoginRefused:
        fail("发文登记库服务器 " + error.server + " 拒绝了用户 " + error.user + " 的登录",
             "请检查用户名、数据库名和密码；密码可放在 ~/.pgpass 或环境变量 PGPASSWORD 中",
             error.failure == ConnectFailure::NeedsPassword || password.has_value());
        break;
    }
  }
  try {
    return std::make_unique<Register>(std::move(database), location.ShownName(), /*shared=*/true);
  } catch (const DatabaseError& error) {
    throw OpenError("发文登记库 " + location.ShownName() + " 出错：" + error.what(), false);
  }
}

}  // namespace reg
