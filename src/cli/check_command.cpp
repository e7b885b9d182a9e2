// vellumark-cli check: runs the program vellumark-check (cli/check/main.cpp)
// with the same arguments, in this process's place. The check draws with
// Qt Gui; kept in a program of its own, it leaves the other commands
// without Qt Gui and its libraries to load.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/check/checkusage.h"
#include "cli/command.h"
#include "platform/errors.h"
#include "platform/modules.h"

namespace {

// The exit code when the check could not run, as for a file that cannot be
// read.
constexpr int kCheckNotRunExitCode = 2;

int Run(const CliArgs& args) {
  std::string program;
  try {
    program = ModulePath(kCheckProgram);
  } catch (const VmError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kCheckNotRunExitCode;
  }
  std::vector<char*> argv = {program.data()};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(program.c_str(), argv.data());
  std::fprintf(stderr, "无法启动程序 %s：%s\n", program.c_str(), std::strerror(errno));
  return kCheckNotRunExitCode;
}

const CliCommandRegistration kRegistration("check", kCheckUsage, Run);

}  // namespace
