#pragma once
// The command line's sub-commands. Each lives in a file of its own in this
// folder and registers itself with a static CliCommandRegistration.
#include <string>
#include <vector>

using CliArgs = std::vector<std::string>;
using CliCommandFn = int (*)(const CliArgs& args);

struct CliCommandRegistration {
  CliCommandRegistration(const char* name, const char* usage, CliCommandFn run);
};
