#pragma once
// Pick-list files: agency codes, recipient units and signers, one entry per
// line in code page 936, every entry followed by CR LF.
#include <string>
#include <string_view>
#include <vector>

using PickList = std::vector<std::string>;

// The lines of the text up to its first NUL byte (SplitLines): no
// trimming, empty lines inside are empty entries.
PickList ParsePickList(std::string_view text);
// Each entry followed by CR LF; an empty list is empty text.
std::string FormatPickList(const PickList& entries);

// Reads the file; a missing file is an empty list. Fails with "Cannot open
// file "%s". %s" when the file is there but cannot be read.
PickList LoadPickList(const std::string& path);
// Replaces the file atomically; fails with "Cannot create file "%s". %s".
void SavePickList(const std::string& path, const PickList& entries);
