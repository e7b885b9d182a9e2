#pragma once
// Runs one of the program's helper programs (platform/modules.h finds it)
// on bytes of input and collects what it writes, without a shell and
// without pipes that could fill: its standard input, output and error are
// anonymous in-memory files. The helper runs under limits of its own
// (processor time, address space, file size), so that a hostile input
// costs it, not the caller.
#include <string>
#include <string_view>
#include <vector>

struct HelperOutcome {
  int exitCode = -1;  // -1 when it did not end by itself (killed, crashed)
  std::string out, err;
};

struct HelperLimits {
  int cpuSeconds = 30;
  size_t addressSpaceBytes = size_t{3} << 30;
  size_t outputBytes = size_t{64} << 20;
};

// Fails with a VmError when the helper cannot be found or started.
HelperOutcome RunHelperProgram(const std::string& program, const std::vector<std::string>& arguments,
                               std::string_view input, const HelperLimits& limits = {});
