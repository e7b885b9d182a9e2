#pragma once
// The program's modules: shared objects loaded when a command needs them,
// so that a program that never uses them loads none of their libraries
// (Poppler for the layout check, libpq for an office register), and helper
// programs that the command line starts (vellumark-check, which draws with
// Qt Gui). A module lies beside the program in the build folder, or in
// lib/vellumark of the installation (CMakeLists.txt builds and installs
// them).
#include <string>

// Marks a module's entry point, the one name the program looks up.
#define VELLUMARK_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

// The entry point `entry` of the module file `module` (for example
// "vellumark-pdf.so"), loaded on first use and kept for the life of the
// process. Fails with a VmError that names the module and the folders
// looked in when it is missing or broken.
void* ModuleEntry(const std::string& module, const std::string& entry);

// The path of a module file or helper program of the program (for example
// "vellumark-check"), looked for as ModuleEntry does; fails the same way.
std::string ModulePath(const std::string& module);

// The folders looked in, in order: the program's own folder, lib/vellumark
// beside the program's bin folder, and the installation's lib/vellumark.
// For messages.
std::string ModuleFolders();
