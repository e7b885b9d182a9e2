#include "app/entryrules.h"

#include "platform/errors.h"
#include "settings/inifile.h"
#include "settings/profile.h"

bool KeyFilterAccepts(char32_t typed) {
  return (typed >= U'0' && typed <= U'9') || typed == U'.' || typed == 8;
}

std::string ProposeSerialNumber(const std::string& settingsPath, std::string_view agencyCode) {
  IniFile settings(settingsPath);
  std::string stored = settings.ReadString(profile::kSerialSection, agencyCode, "0");
  // 64 bits, so that the largest stored number does not wrap round.
  return std::to_string(static_cast<long long>(StrToInt(stored)) + 1);
}
