// vellumark-cli check: the layout check of a printed document against the
// national format, as a table or JSON; exit 0 when every required rule
// passes, 1 when one fails, 2 when the file cannot be read or converted.
#include <cstdio>
#include <string>

#include "check/checkerror.h"
#include "check/layoutcheck.h"
#include "check/pageimages.h"
#include "check/report.h"
#include "cli/command.h"

namespace {

constexpr const char* kUsage = "check FILE [--json] [--layout 2012|template] [--pages DIR]";

int UsageError() {
  std::fprintf(stderr, "usage: vellumark-cli %s\n", kUsage);
  return 2;
}

int Run(const CliArgs& args) {
  std::string file, pages;
  bool json = false;
  check::Layout layout = check::Layout::Standard2012;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json") {
      json = true;
    } else if (args[i] == "--layout" && i + 1 < args.size()) {
      const std::string& value = args[++i];
      if (value == "2012") layout = check::Layout::Standard2012;
      else if (value == "template") layout = check::Layout::Template;
      else return UsageError();
    } else if (args[i] == "--pages" && i + 1 < args.size()) {
      pages = args[++i];
    } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
      file = args[i];
    } else {
      return UsageError();
    }
  }
  if (file.empty()) return UsageError();
  try {
    const check::CheckReport report = check::CheckFile(file, layout);
    const std::string text = json ? check::ReportJson(report, layout) : check::ReportTable(report, layout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!pages.empty())
      for (const std::string& path : check::WriteMarkedPages(report, pages)) std::fprintf(stderr, "%s\n", path.c_str());
    return check::AllRequiredPass(report.results) ? 0 : 1;
  } catch (const check::CheckError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}

const CliCommandRegistration kRegistration("check", kUsage, Run);

}  // namespace
