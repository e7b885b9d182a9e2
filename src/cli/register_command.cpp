// vellumark-cli register list [--year Y] [--code C] [--json]
// vellumark-cli register export --csv FILE
// vellumark-cli register void NUMBER --reason TEXT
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
    "       vellumark-cli register export --csv FILE [--year Y] [--code C]\n"
    "       vellumark-cli register void NUMBER --reason TEXT   (NUMBER: 登记号 or the document number)\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "vellumark-cli register: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Marks one entry voided: it stays in the register, and its numbers are
// never given again.
int Void(const CliArgs& args) {
  std::string named, reason;
  bool hasReason = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--reason" && i + 1 < args.size()) {
      reason = args[++i];
      hasReason = true;
    } else if (named.empty() && !args[i].empty() && args[i][0] != '-') {
      named = args[i];
    } else {
      return UsageError("unexpected argument \"" + args[i] + "\"");
    }
  }
  if (named.empty() || !hasReason) return UsageError("void needs NUMBER and --reason TEXT");
  const CommandLineStartValues start = RunCommandLineStartUp();
  auto documentRegister = reg::OpenRegister(reg::ConfiguredLocation(start.session.settingsPath));
  const reg::Entry entry = documentRegister->FindNamed(named);
  documentRegister->Void(entry.id, reason);
  std::printf("%lld\t%s\t作废\n", entry.id, entry.documentNumber.c_str());
  return 0;
}

int Register(const CliArgs& args) {
  if (!args.empty() && args[0] == "void") return Void(args);
  if (args.empty() || (args[0] != "list" && args[0] != "export")) return UsageError("list, export or void?");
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
    std::printf("%lld\t%s\t%s\t%s\t%s\t%s\t%s\n", e.id, e.createdAt.c_str(), e.documentNumber.c_str(), e.title.c_str(),
                e.barcodeNumber.value_or("").c_str(), e.profile.c_str(), reg::StatusText(e).c_str());
  }
  return 0;
}

const CliCommandRegistration kRegistration(
    "register",
    "register list [--year Y] [--code C] [--json] | register export --csv FILE | register void NUMBER --reason TEXT",
    Register);

}  // namespace
