// vellumark-cli import DRAFT [--json]
//
// Reads a draft (.docx, .doc, .wps, .rtf or .txt), recognises the parts of
// an official document in it and prints the request that `generate` takes
// (a request file, UTF-8 JSON) on stdout. On stderr: each line of the draft
// and the field it went to (not with --json), then the warnings: what went
// to the body unrecognised, an authority other than the active profile's.
// Fields the draft does not hold keep the values a new form starts with.
// The barcode switch is left out, so the profile decides it.
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/startup_values.h"
#include "generation/draftimport.h"
#include "generation/requestfile.h"
#include "generation/runprofile.h"
#include "settings/inifile.h"

namespace {

constexpr const char* kUsage = "usage: vellumark-cli import DRAFT [--json]";

int Import(const CliArgs& args) {
  std::string draftPath;
  bool quiet = false;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      quiet = true;
    } else if (draftPath.empty() && !arg.empty() && arg[0] != '-') {
      draftPath = arg;
    } else {
      std::fprintf(stderr, "vellumark-cli import: unexpected argument \"%s\"\n%s\n", arg.c_str(), kUsage);
      return kUsageExitCode;
    }
  }
  if (draftPath.empty()) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kUsageExitCode;
  }

  const draft::Draft text = draft::ReadDraft(draftPath);
  const CommandLineStartValues start = RunCommandLineStartUp();
  draft::ProfileNames names;
  const RunProfile profile = ReadRunProfile(IniFile(start.session.settingsPath), start.session.fontNames);
  if (!profile.IsUnset()) names = {profile.name, profile.printingAuthority};
  const gen::CalendarDate today = gen::LocalToday();
  const draft::DraftImport result = draft::RecogniseDraft(text, DefaultRequest(today), names, today);

  if (!quiet)
    for (const draft::PlacedLine& line : result.placed)
      std::fprintf(stderr, "第%d行\t%s\t%s\n", line.line, draft::FieldLabel(line.field).c_str(),
                   line.value.empty() ? line.source.c_str() : line.value.c_str());
  for (const std::string& warning : result.warnings) std::fprintf(stderr, "警告：%s\n", warning.c_str());
  std::printf("%s\n", RequestFileJson(result.request, nullptr, /*withBarcodeSwitch=*/false).c_str());
  return 0;
}

const CliCommandRegistration kRegistration("import", "import DRAFT [--json]", Import);

}  // namespace
