#include "app/entryrules.h"

#include "platform/errors.h"
#include "settings/inifile.h"
#include "settings/profile.h"

bool KeyFilterAccepts(char32_t typed) {
  return (typed >= U'0' && typed <= U'9') || typed == 8;
}

std::string ProposeSerialNumber(const std::string& settingsPath, std::string_view agencyCode) {
  // A settings file that cannot be read as text is reported by the run and
  // the settings window; the proposal only proposes nothing.
  std::string stored;
  try {
    stored = IniFile(settingsPath).ReadString(profile::kSerialSection, agencyCode, "0");
  } catch (const VmError&) {
    return "";
  }
  return profile::NextSerialNumber(stored).value_or("");
}
