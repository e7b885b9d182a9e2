/*
 * Holds the table of profile keys, each with its form and two defaults: one for the settings
 * window and one for the generation. Key finds a row in the table, and the two default functions
 * pass the chosen default to Resolve. Resolve turns fixed UTF-8 text into code page 936 or takes a
 * standard face name. The other functions read the active profile's name and layout from the
 * settings file, check names against the reserved sections and compute the next serial number.
 */
#include "settings/profile.h"

#include <stdexcept>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "settings/inifile.h"

using namespace cp936::literals;

namespace profile {
namespace {

using F = Form;
using S = DefaultSource;
constexpr Default Fixed(const char* text) { return Default{S::Fixed, text}; }
constexpr Default From(S source) { return Default{source, ""}; }

// Each row gives the key, its form, the window's default and the generation's default; the four
// standard-font keys differ, a discovered name in the window against an empty text in the
// generation.
constexpr std::array<KeyInfo, 25> kKeys = {{
    {"name", F::Text, Fixed(""), Fixed("印发机关")},
    {"fontsize", F::Digits, Fixed("44"), Fixed("44")},
    // The settings window shows "75" at opening and after a delete; a
    // profile chosen in its box reads "0" (see the settings window).
    {"fontbl", F::Digits, Fixed("75"), Fixed("75")},
    {"fwzt", F::FaceName, From(S::XiaobiaosongFont), From(S::XiaobiaosongFont)},
    {"fwbold", F::Boolean, Fixed("0"), Fixed("0")},
    {"fwblue", F::Boolean, Fixed("0"), Fixed("0")},
    {"btzt", F::FaceName, From(S::XiaobiaosongFont), From(S::XiaobiaosongFont)},
    {"btsize", F::Digits, Fixed("22"), Fixed("22")},
    {"zwzt", F::FaceName, From(S::FangsongFont), From(S::FangsongFont)},
    {"zwsize", F::Digits, Fixed("16"), Fixed("16")},
    {"top", F::Digits, Fixed("37"), Fixed("37")},
    {"foot", F::Digits, Fixed("35"), Fixed("35")},
    {"left", F::Digits, Fixed("28"), Fixed("28")},
    {"right", F::Digits, Fixed("26"), Fixed("26")},
    {"wtkd", F::Digits, Fixed("150"), Fixed("150")},
    {"hxcx", F::Integer, Fixed("7"), Fixed("7")},
    {"dytm", F::Boolean, Fixed("0"), Fixed("0")},
    {"wwww", F::Text, Fixed(""), Fixed("")},
    {"htzt", F::FaceName, From(S::DiscoveredFont), Fixed("")},
    {"ktzt", F::FaceName, From(S::DiscoveredFont), Fixed("")},
    {"fszt", F::FaceName, From(S::DiscoveredFont), Fixed("")},
    {"xbszt", F::FaceName, From(S::DiscoveredFont), Fixed("")},
    {"xz", F::Boolean, Fixed("1"), Fixed("1")},
    {"tmbh", F::Text, Fixed(""), Fixed("")},
    {"zzdw", F::Text, Fixed(""), Fixed("")},
}};

// Fixed text is converted from UTF-8 on every call, because the table holds UTF-8 literals.
std::string Resolve(const Default& d, const fonts::StandardFontNames& fontNames) {
  switch (d.source) {
    case S::Fixed: return cp936::FromUtf8(d.fixed);
    case S::XiaobiaosongFont: return fontNames.xiaobiaosong;
    case S::FangsongFont: return fontNames.fangsong;
    case S::DiscoveredFont: return "";  // the settings window supplies what discovery found
  }
  // Reached only for a source value outside the four enumerators, which yields an empty default.
  return "";
}

}  // namespace

const std::array<KeyInfo, 25>& Keys() { return kKeys; }

// A linear search with exact, case-sensitive comparison; an unknown key throws
// std::invalid_argument instead of falling back to a default.
const KeyInfo& Key(std::string_view key) {
  for (const auto& info : kKeys)
    if (key == info.key) return info;
  throw std::invalid_argument("unknown profile key " + std::string(key));
}

std::string SettingsWindowDefault(std::string_view key, const fonts::StandardFontNames& fontNames) {
  return Resolve(Key(key).settingsWindow, fontNames);
}
std::string GenerationDefault(std::string_view key, const fonts::StandardFontNames& fontNames) {
  return Resolve(Key(key).generation, fontNames);
}

// Example: "12" gives "13"; when StrToInt throws VmError for the text, the result is empty rather
// than an exception.
std::optional<std::string> NextSerialNumber(std::string_view stored) {
  try {
    // 64 bits for the sum, so that the largest stored number does not wrap round.
    return std::to_string(static_cast<long long>(StrToInt(stored)) + 1);
  } catch (const VmError&) {
    return std::nullopt;
  }
}

// Example: " KVX " and "Jg" both count as reserved.
bool IsReservedSectionName(std::string_view name) {
  return IniFile::SameName(name, kMainSection) || IniFile::SameName(name, kSerialSection);
}

std::string NoProfileName() { return "发文机关标识"_cp936; }

std::string ActiveProfileName(const IniFile& settings) { return ActiveProfileName(settings, NoProfileName()); }

std::string ActiveProfileName(const IniFile& settings, std::string_view fallback) {
  return settings.ReadString(kMainSection, kActiveProfileKey, fallback);
}

std::string SettingsWindowNoProfile() { return "请设置发文机关名称"_cp936; }

// A section that exists without a "bs" key reads "", so it takes the template layout; only a
// section not yet in the file takes 2012.
bool UsesStandardLayout(const IniFile& settings, std::string_view profileName) {
  if (!settings.SectionExists(profileName)) return true;
  return settings.ReadString(profileName, kLayoutKey, "") == kStandardLayoutValue;
}

}  // namespace profile
