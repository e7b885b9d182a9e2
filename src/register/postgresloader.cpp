// The functions of postgresdatabase.h as the program calls them: libpq and
// its libraries (Kerberos, LDAP, TLS) come with the module
// vellumark-postgres.so (postgresdatabase.cpp), loaded when a register on a
// server is first opened or named.
#include "platform/modules.h"
#include "register/postgresdatabase.h"

namespace reg {

std::unique_ptr<Database> OpenPostgresDatabase(const std::string& connectionString,
                                               const std::optional<std::string>& password) {
  using Entry = decltype(&OpenPostgresDatabase);
  return reinterpret_cast<Entry>(ModuleEntry(kPostgresModule, "VellumarkOpenPostgresDatabase"))(connectionString,
                                                                                                   password);
}

std::string ServerOf(const std::string& connectionString) {
  using Entry = decltype(&ServerOf);
  return reinterpret_cast<Entry>(ModuleEntry(kPostgresModule, "VellumarkPostgresServerOf"))(connectionString);
}

std::string UserOf(const std::string& connectionString) {
  using Entry = decltype(&UserOf);
  return reinterpret_cast<Entry>(ModuleEntry(kPostgresModule, "VellumarkPostgresUserOf"))(connectionString);
}

}  // namespace reg
