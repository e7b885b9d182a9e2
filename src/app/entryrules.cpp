#include "app/entryrules.h"

#include "generation/datewording.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "settings/inifile.h"
#include "settings/profile.h"

bool KeyFilterAccepts(char32_t typed) {
  return (typed >= U'0' && typed <= U'9') || typed == U'.' || typed == 8;
}

std::string TrimControlChars(std::string_view line) {
  auto control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!line.empty() && control(line.front())) line.remove_prefix(1);
  while (!line.empty() && control(line.back())) line.remove_suffix(1);
  return std::string(line);
}

DateDefaults MakeDateDefaults(int year, int month, int day) {
  DateDefaults d;
  d.numberYear = std::to_string(year);
  // One space for each single-digit month or day keeps the text 18 bytes long.
  std::string spaces = std::string(month < 10 ? 1 : 0, ' ') + std::string(day < 10 ? 1 : 0, ' ');
  d.printingDate = spaces + d.numberYear + cp936::FromUtf8("年") + std::to_string(month) + cp936::FromUtf8("月") +
                   std::to_string(day) + cp936::FromUtf8("日印发");
  // From 2007 to next year; a clock set before 2007 still finds its year.
  int first = std::min(kFirstOfferedYear, year);
  for (int y = first; y <= year + 1; ++y) d.yearItems.push_back(ChineseYearText(y));
  d.yearIndex = year - first;
  d.monthIndex = month - 1;
  d.dayIndex = day - 1;
  return d;
}

std::string ProposeSerialNumber(const std::string& settingsPath, std::string_view agencyCode) {
  IniFile settings(settingsPath);
  std::string stored = settings.ReadString(profile::kSerialSection, agencyCode, "0");
  // 64 bits, so that the largest stored number does not wrap round.
  return std::to_string(static_cast<long long>(StrToInt(stored)) + 1);
}
