#pragma once
// Where the register is kept: a PostgreSQL server when the environment
// variable VELLUMARK_REGISTER holds a connection string or the settings
// name a server ("登记库" in the settings window), else the SQLite file
// register.db in the data folder. Texts are UTF-8.
#include <memory>
#include <optional>
#include <string>

#include "register/documentregister.h"

namespace reg {

constexpr const char* kRegisterEnvironment = "VELLUMARK_REGISTER";
constexpr const char* kRegisterFileName = "register.db";

// The server as the settings window keeps it, in the section "kvx" of the
// settings file (keys djkhost, djkport, djkdb, djkuser). The password is
// never kept there.
struct ServerSettings {
  std::string host, port, database, user;
  bool Empty() const { return host.empty(); }
};
ServerSettings ReadServerSettings(const std::string& settingsPath);
void WriteServerSettings(const std::string& settingsPath, const ServerSettings& server);
// A libpq connection string for the settings.
std::string ConnectionString(const ServerSettings& server);

struct Location {
  std::string sqlitePath;        // the file, when no server is named
  std::string connectionString;  // the server's, when one is named
  bool IsServer() const { return !connectionString.empty(); }
  // How messages name it.
  std::string ShownName() const;
};

// The register for the settings file at `settingsPath` (its folder is the
// data folder).
Location ConfiguredLocation(const std::string& settingsPath);

// Opens the register; with a server, `password` when the user typed one.
// Fails with a clear message: the server unreachable, the login refused
// (ConnectError's failure says which, for a window that asks for a
// password), the file unusable, or a register of a newer version.
std::unique_ptr<Register> OpenRegister(const Location& location,
                                       const std::optional<std::string>& password = std::nullopt);

// A failure to open the register, in the system's words; `needsPassword`
// when a password typed by the user could let the login through. The
// message carries the server's own text in brackets; `sentence` says the
// same in one sentence without it (a window's status line), and
// `serverText` is that text alone (empty when the server said nothing).
class OpenError : public VmError {
 public:
  OpenError(const std::string& message, bool needsPassword, std::string sentence = {}, std::string serverText = {})
      : VmError(message),
        needsPassword(needsPassword),
        sentence(sentence.empty() ? message : std::move(sentence)),
        serverText(std::move(serverText)) {}
  bool needsPassword;
  std::string sentence, serverText;
};

}  // namespace reg
