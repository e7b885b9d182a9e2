#pragma once
// The main window's input rules, apart from the widgets: the key filter of
// the number fields and the serial-number proposal. Texts are code page 936
// bytes. (The body-line trimming is TrimControlChars in platform/linetext.h;
// the date defaults are gen::MakeDateDefaults.)
#include <string>
#include <string_view>

// Whether the key filter of the year, serial-number and copies fields lets
// a typed character through: digits and backspace.
bool KeyFilterAccepts(char32_t typed);
// What those fields (and the copy number) hold, typed or pasted: digits.
inline constexpr const char* kNumberFieldPattern = "[0-9]*";

// The serial number proposed for an agency code: the number last stored
// under it in the serial-number table, plus one ("1" for a code never
// used). A stored text that is not a whole number proposes nothing: the
// result is empty and no error is raised.
std::string ProposeSerialNumber(const std::string& settingsPath, std::string_view agencyCode);
