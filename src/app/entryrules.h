#pragma once
// The main window's input rules, apart from the widgets: the key filter of
// the number fields, the body-line trimming, the date defaults and the
// serial-number proposal. Texts are code page 936 bytes.
#include <string>
#include <string_view>
#include <vector>

// Whether the key filter of the year, serial-number and copies fields lets
// a typed character through: digits, the full stop and backspace.
bool KeyFilterAccepts(char32_t typed);

// The line without the leading and trailing characters of code 32 or less
// (spaces, tabs, other control characters); "　" stays.
std::string TrimControlChars(std::string_view line);

// What the date boxes and the printing date start with on a given local date.
struct DateDefaults {
  std::string numberYear;              // Edit1: "2026"
  std::string printingDate;            // Edit12: " 2026年3月12日印发"
  std::vector<std::string> yearItems;  // ComboBox10: "二○○七年" … next year
  int yearIndex = 0;                   // the current year's item
  int monthIndex = 0;                  // ComboBox11: month - 1
  int dayIndex = 0;                    // ComboBox12: day - 1
};
DateDefaults MakeDateDefaults(int year, int month, int day);

// The first year that the year box offers.
inline constexpr int kFirstOfferedYear = 2007;

// The serial number proposed for an agency code: the number last stored
// under it in the serial-number table, plus one ("1" for a code never
// used). Fails with "'%s' is not a valid integer value" when the stored
// text is not a whole number.
std::string ProposeSerialNumber(const std::string& settingsPath, std::string_view agencyCode);
