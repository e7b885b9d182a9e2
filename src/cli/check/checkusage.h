#pragma once
// The check command's usage line, shown by vellumark-cli and by the program
// vellumark-check that runs the command.
inline constexpr const char* kCheckUsage = "check FILE [--json] [--layout 2012|template] [--kind document|letter|order|minutes] [--preprinted] [--pages DIR]";
inline constexpr const char* kCheckProgram = "vellumark-check";
