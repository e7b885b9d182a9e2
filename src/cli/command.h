#pragma once
// The command line's sub-commands. Each lives in a file of its own in this
// folder and registers itself with a static CliCommandRegistration.
#include <string>
#include <vector>

using CliArgs = std::vector<std::string>;

// Exit codes: 0 done, 1 the command stopped on an error, 2 the command line
// is wrong (a usage line is printed).
inline constexpr int kRunErrorExitCode = 1;
inline constexpr int kUsageExitCode = 2;
using CliCommandFn = int (*)(const CliArgs& args);

struct CliCommandRegistration {
  CliCommandRegistration(const char* name, const char* usage, CliCommandFn run);
};
