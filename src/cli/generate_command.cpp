// vellumark-cli generate REQUEST.json --out OUT.docx
//
// The same start-up as the desktop program (data folder, pick-list files,
// template document, the active profile's fonts and barcode switch), then
// the same generation run for the request in the JSON file; the finished
// document is saved as an ordinary .docx.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/startup_values.h"
#include "generation/commandlinehost.h"
#include "generation/generationrun.h"
#include "generation/requestfile.h"
#include "platform/errors.h"
#include "register/registerlocation.h"
#include "settings/processvalues.h"

namespace {

constexpr const char* kUsage = "usage: vellumark-cli generate REQUEST.json --out OUT.docx";

int Generate(const CliArgs& args) {
  std::string requestPath, outPath;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      outPath = args[++i];
    } else if (requestPath.empty() && !args[i].empty() && args[i][0] != '-') {
      requestPath = args[i];
    } else {
      std::fprintf(stderr, "vellumark-cli generate: unexpected argument \"%s\"\n%s\n", args[i].c_str(), kUsage);
      return kUsageExitCode;
    }
  }
  if (requestPath.empty() || outPath.empty()) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kUsageExitCode;
  }

  RequestFile file = LoadRequestFile(requestPath, gen::LocalToday());
  const CommandLineStartValues start = RunCommandLineStartUp();
  file.request.barcode = file.barcode.value_or(start.barcode);

  std::unique_ptr<reg::Register> documentRegister;
  try {
    documentRegister = reg::OpenRegister(reg::ConfiguredLocation(SettingsPath));
  } catch (const VmError& error) {
    throw VmError(std::string(error.what()) + "文档未生成。");
  }
  CommandLineHost host(file, outPath);
  GenerationOutcome outcome;
  try {
    outcome = RunGeneration(file.request, host, gen::LocalToday(), documentRegister.get());
  } catch (...) {
    // A document that could not be recorded is not left behind.
    if (host.Saved()) std::remove(outPath.c_str());
    throw;
  }
  switch (outcome) {
    case GenerationOutcome::Completed:
      std::printf("%s\n", outPath.c_str());
      return 0;
    case GenerationOutcome::NoProfile:
    case GenerationOutcome::BarcodeNotConfirmed:
      return 1;
  }
  return 1;
}

const CliCommandRegistration kRegistration("generate", "generate REQUEST.json --out OUT.docx", Generate);

}  // namespace
