#pragma once
// The settings file's sections and the issuing-authority profile keys, with
// each key's form and the default that each reader supplies. Texts here are
// code page 936 bytes, converted once from the UTF-8 source text.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "settings/fonts.h"

class IniFile;

namespace profile {

// Section "kvx" names the active profile in key "fwjg"; section "jg" is
// the serial-number table (agency code -> last serial number).
inline constexpr std::string_view kMainSection = "kvx";
inline constexpr std::string_view kSerialSection = "jg";
inline constexpr std::string_view kActiveProfileKey = "fwjg";
// "0" in section "kvx": the settings window says no more which fonts are
// missing and what stands in for them ("不再提示").
inline constexpr std::string_view kFontNoticeKey = "fontnotice";

enum class Form { Text, Digits, Integer, Boolean, FaceName };

// Where a default comes from when it is not a fixed text.
enum class DefaultSource {
  Fixed,               // the `fixed` text
  XiaobiaosongFont,    // the standard 小标宋 face name
  FangsongFont,        // the standard 仿宋 face name
  DiscoveredFont,      // the face name that font discovery found
};

struct Default {
  DefaultSource source = DefaultSource::Fixed;
  const char* fixed = "";  // UTF-8
};

struct KeyInfo {
  const char* key;
  Form form;
  Default settingsWindow;  // when the settings window reads it
  Default generation;      // when the generation run reads it
};

// The 22 keys that a save of the settings window writes, in its order.
inline constexpr std::array<const char*, 22> kSavedKeys = {
    "name", "fontsize", "fontbl", "fwzt", "fwbold", "fwblue", "btzt", "btsize", "zwzt", "zwsize", "top",
    "foot", "left", "right", "wtkd", "hxcx", "dytm", "wwww", "htzt", "ktzt", "fszt", "xbszt"};

// Every profile key with its form and defaults.
const std::array<KeyInfo, 25>& Keys();
const KeyInfo& Key(std::string_view key);

// The default of `key` for the settings window or the generation, in code
// page 936; font defaults are resolved against the standard font names.
std::string SettingsWindowDefault(std::string_view key, const fonts::StandardFontNames& fontNames);
std::string GenerationDefault(std::string_view key, const fonts::StandardFontNames& fontNames);

// The serial number that follows a value of the serial-number table: the
// whole number stored, plus one; nothing when the stored text is not a
// whole number. The table stores only values this reads back, so that a
// pasted "十三" never blocks the agency code's later proposals.
std::optional<std::string> NextSerialNumber(std::string_view stored);

// Whether a profile name would land in one of the reserved sections "kvx"
// and "jg": names are matched as the file matches sections, without regard
// to ASCII case and without surrounding blanks.
bool IsReservedSectionName(std::string_view name);

// Defaults of the active profile's name at its readers.
std::string NoProfileName();           // "发文机关标识": no profile is set
std::string SettingsWindowNoProfile();  // "请设置发文机关名称"

// The active profile's name (key "fwjg" of section "kvx"): the name of its
// section. `fallback` when none is set; the settings window reads it with
// its own default.
std::string ActiveProfileName(const IniFile& settings);
std::string ActiveProfileName(const IniFile& settings, std::string_view fallback);

// The page layout, key "bs": "2012" the GB/T 9704-2012 layout, else
// (missing included: profiles made before the layouts) the template's own.
// A profile not yet in the file, which the next save makes, takes the 2012
// layout.
inline constexpr std::string_view kLayoutKey = "bs";
inline constexpr std::string_view kStandardLayoutValue = "2012";
bool UsesStandardLayout(const IniFile& settings, std::string_view profileName);

// The thickness list: 13 weights from 3.0 points down to 0; a profile
// stores the index, 7 by default (1.25 points). The weight of an index is
// gen::SeparatorWeightPoints.
inline constexpr int kThicknessCount = 13;
inline constexpr int kDefaultThicknessIndex = 7;

}  // namespace profile
