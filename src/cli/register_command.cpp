// vellumark-cli register list [--year Y] [--code C] [--json]
// vellumark-cli register export --csv FILE
//
// The outgoing-document register that `generate` records into: the
// configured one (VELLUMARK_REGISTER, the settings' server, or register.db
// in the data folder).
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/startup_values.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "register/registerlocation.h"

namespace {

constexpr const char* kUsage =
    "usage: vellumark-cli register list [--year Y] [--code C] [--json]\n"
    "       vellumark-cli register export --csv FILE [--year Y] [--code C]\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "vellumark-cli register: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int Register(const CliArgs& args) {
  if (args.empty() || (args[0] != "list" && args[0] != "export")) return UsageError("list or export?");
  const bool exporting = args[0] == "export";
  reg::Filter filter;
  bool json = false;
  std::string csvPath;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--year" && hasValue) filter.year = args[++i];
    else if (a == "--code" && hasValue) filter.agencyCode = args[++i];
    else if (a == "--json" && !exporting) json = true;
    else if (a == "--csv" && exporting && hasValue) csvPath = args[++i];
    else return UsageError("unexpected argument \"" + a + "\"");
  }
  if (exporting && csvPath.empty()) return UsageError("export needs --csv FILE");

  const CommandLineStartValues start = RunCommandLineStartUp();
  auto documentRegister = reg::OpenRegister(reg::ConfiguredLocation(start.session.settingsPath));
  const std::vector<reg::Entry> entries = documentRegister->List(filter);
  if (exporting) {
    if (int err = ReplaceFileAtomically(csvPath, reg::RegisterCsv(entries)))
      throw VmError(CannotCreateFileMessage(csvPath, SystemReason(err)));
    std::printf("%s\n", csvPath.c_str());
    return 0;
  }
  if (json) {
    std::printf("%s\n", reg::RegisterJson(entries).c_str());
    return 0;
  }
  for (const reg::Entry& e : entries) {
    std::printf("%lld\t%s\t%s\t%s\t%s\t%s\n", e.id, e.createdAt.c_str(), e.documentNumber.c_str(), e.title.c_str(),
                e.barcodeNumber.value_or("").c_str(), e.profile.c_str());
  }
  return 0;
}

const CliCommandRegistration kRegistration(
    "register", "register list [--year Y] [--code C] [--json] | register export --csv FILE", Register);

}  // namespace
