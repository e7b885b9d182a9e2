// vellumark-check, the program that vellumark-cli check runs: the layout
// check of a printed document against the national format, as a table or
// JSON; exit 0 when every required rule passes, 1 when one fails, 2 when the
// file cannot be read or converted. A program of its own because it draws
// the marked pages' labels, which needs a GUI application (offscreen): the
// other commands then load no Qt Gui.
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "check/checkerror.h"
#include "check/layoutcheck.h"
#include "check/pageimages.h"
#include "check/report.h"
#include "cli/check/checkusage.h"
#include "cli/command.h"
#include "generation/kindnames.h"
#include "platform/applicationtitle.h"
#include "platform/errors.h"

namespace {


int UsageError() {
  std::fprintf(stderr, "usage: vellumark-cli %s\n", kCheckUsage);
  return 2;
}

int Run(const CliArgs& args) {
  std::string file, pages;
  bool json = false;
  check::CheckOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json") {
      json = true;
    } else if (args[i] == "--layout" && i + 1 < args.size()) {
      const std::string& value = args[++i];
      if (value == "2012") options.layout = check::Layout::Standard2012;
      else if (value == "template") options.layout = check::Layout::Template;
      else return UsageError();
    } else if (args[i] == "--kind" && i + 1 < args.size()) {
      options.kind = gen::KindOfRequestName(args[++i]);
      if (!options.kind) return UsageError();
    } else if (args[i] == "--preprinted") {
      options.preprinted = true;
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
    const check::CheckReport report = check::CheckFile(file, options);
    const std::string text =
        json ? check::ReportJson(report, options.layout) : check::ReportTable(report, options.layout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!pages.empty())
      for (const std::string& path : check::WriteMarkedPages(report, pages)) std::fprintf(stderr, "%s\n", path.c_str());
    return check::AllRequiredPass(report.results) ? 0 : 1;
  } catch (const check::CheckError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(kApplicationTitle);
  try {
    return Run(CliArgs(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vellumark-cli check: %s\n", OutOfMemoryMessage().c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
