#pragma once
// The office register's database: a PostgreSQL server, reached through
// libpq with a connection string ("host=… port=… dbname=… user=…"). The
// password is never part of the settings: libpq takes it from ~/.pgpass or
// PGPASSWORD, or the window asks for it and hands it over here. libpq is
// loaded with the module kPostgresModule when one of these is first called.
#include <memory>
#include <optional>
#include <string>

#include "register/registerdatabase.h"

namespace reg {

constexpr const char* kPostgresModule = "vellumark-postgres.so";

// Why a connection could not be made.
enum class ConnectFailure {
  BadConnectionString,  // the text is not a connection string
  Unreachable,          // no server answered at that address
  NeedsPassword,        // the server asks for a password and none was given
  LoginRefused,         // the server answered and refused the login
};

class ConnectError : public DatabaseError {
 public:
  ConnectError(ConnectFailure failure, std::string server, std::string user, std::string reason)
      : DatabaseError(reason), failure(failure), server(std::move(server)), user(std::move(user)) {}
  ConnectFailure failure;
  std::string server;  // "host:port" as the connection string names it
  std::string user;
};

// Connects; fails with ConnectError.
std::unique_ptr<Database> OpenPostgresDatabase(const std::string& connectionString,
                                               const std::optional<std::string>& password = std::nullopt);

// "host:port" and the user that a connection string names (libpq's
// defaults filled in), for messages.
std::string ServerOf(const std::string& connectionString);
std::string UserOf(const std::string& connectionString);

}  // namespace reg
