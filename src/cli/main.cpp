#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <map>
#include <new>
#include <string>

#include "cli/command.h"
#include "platform/applicationtitle.h"
#include "platform/errors.h"

namespace {

struct CommandEntry {
  const char* usage;
  CliCommandFn run;
};

std::map<std::string, CommandEntry>& Commands() {
  static std::map<std::string, CommandEntry> commands;
  return commands;
}

int Usage() {
  std::fprintf(stderr, "usage: vellumark-cli COMMAND [ARGS...]\n\ncommands:\n");
  for (const auto& [name, entry] : Commands()) std::fprintf(stderr, "  %s\n", entry.usage);
  return kUsageExitCode;
}

}  // namespace

CliCommandRegistration::CliCommandRegistration(const char* name, const char* usage, CliCommandFn run) {
  Commands()[name] = CommandEntry{usage, run};
}

int main(int argc, char** argv) {
  // The command line needs no display: the barcode picture goes from the
  // confirmation straight into the document, so a core application serves
  // and Qt Gui is not even loaded. The layout check, which draws text on its
  // marked pages, runs as the program vellumark-check (check_command.cpp).
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(kApplicationTitle);
  if (argc < 2) return Usage();
  auto found = Commands().find(argv[1]);
  if (found == Commands().end()) {
    std::fprintf(stderr, "vellumark-cli: unknown command \"%s\"\n", argv[1]);
    return Usage();
  }
  CliArgs args(argv + 2, argv + argc);
  try {
    return found->second.run(args);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vellumark-cli %s: %s\n", argv[1], OutOfMemoryMessage().c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
