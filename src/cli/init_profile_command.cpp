// vellumark-cli init-profile NAME [--printing-authority TEXT] [--barcode] [--preprinted] [--party-star] [--layout 2012|template] [--seal FILE] [--seal-diameter MM]
//
// Writes an issuing-authority profile with the layout of the national
// format and makes it the active one, so that a new user can generate at
// once. The standard fonts are the installed faces that the settings window
// would pick; where none is installed for a family, a stand-in of its own
// kind. Keys that the profile already holds are kept. A new profile takes
// the GB/T 9704-2012 layout (bs=2012), an existing one keeps its own;
// --layout 2012 selects that layout, --layout template returns to the
// template's own (no bs). --seal copies the authority's seal picture (PNG or
// SVG, checked and decoded first) into the data folder's seals/ and
// --seal-diameter sets its diameter (30 to 60 mm, 42 when not given).
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/startup_values.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "settings/fonts.h"
#include "settings/inifile.h"
#include "settings/profile.h"
#include "settings/sealpicture.h"

namespace {

// The family fontconfig picks for a generic family in Simplified Chinese.
std::string FontconfigChoice(const char* generic) {
  std::string family;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>((std::string(generic) + ":lang=zh-cn").c_str()));
  if (!pattern) return family;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
      family = reinterpret_cast<const char*>(name);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return cp936::FromUtf8(family);
}

constexpr const char* kUsage =
    "usage: vellumark-cli init-profile NAME [--printing-authority TEXT] [--barcode] [--preprinted] [--party-star] [--layout 2012|template] [--seal FILE] [--seal-diameter MM]";

int InitProfile(const CliArgs& args) {
  std::string name, printingAuthority;
  bool barcode = false, authoritySet = false, preprinted = false, partyStar = false;
  std::string layout, sealFile, sealDiameter;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--barcode") {
      barcode = true;
    } else if (args[i] == "--preprinted") {
      preprinted = true;
    } else if (args[i] == "--party-star") {
      partyStar = true;
    } else if (args[i] == "--layout" && i + 1 < args.size()) {
      layout = args[++i];
      if (layout != "2012" && layout != "template") {
        std::fprintf(stderr, "vellumark-cli init-profile: --layout is \"2012\" or \"template\", not \"%s\"\n%s\n",
                     layout.c_str(), kUsage);
        return kUsageExitCode;
      }
    } else if (args[i] == "--seal" && i + 1 < args.size()) {
      sealFile = args[++i];
    } else if (args[i] == "--seal-diameter" && i + 1 < args.size()) {
      sealDiameter = args[++i];
      if (!seal::DiameterOf(sealDiameter) || sealDiameter.empty()) {
        std::fprintf(stderr, "vellumark-cli init-profile: %s\n%s\n", seal::DiameterRefusal(sealDiameter).c_str(), kUsage);
        return kUsageExitCode;
      }
    } else if (args[i] == "--printing-authority" && i + 1 < args.size()) {
      printingAuthority = cp936::FromUtf8(args[++i]);
      authoritySet = true;
    } else if (name.empty() && !args[i].empty() && args[i][0] != '-') {
      // Stored as the settings file stores every name: without the blanks
      // around it, so that the profile keys and `fwjg` meet in one section.
      name = IniFile::StoredName(cp936::FromUtf8(args[i]));
    } else {
      std::fprintf(stderr, "vellumark-cli init-profile: unexpected argument \"%s\"\n%s\n", args[i].c_str(), kUsage);
      return kUsageExitCode;
    }
  }
  if (name.empty()) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kUsageExitCode;
  }
  if (profile::IsReservedSectionName(name) || name == profile::NoProfileName())
    throw VmError("\"" + cp936::ToUtf8(name) + "\" cannot be the name of an issuing-authority profile.");

  CommandLineStartValues start = RunCommandLineStartUp();
  // The seal first: a picture that cannot be used leaves the profile as it
  // was.
  const std::string storedSeal = sealFile.empty() ? "" : seal::StoreSealPicture(start.session.dataFolder, sealFile);
  // The standard fonts: what the profile names, else what the settings
  // window's rule finds, else the family's stand-in, else the system's
  // Chinese serif (for 黑体 sans-serif) face.
  const auto& installed = fonts::InstalledFontList();
  fonts::StandardFontNames& fontNames = start.session.fontNames;
  fonts::ApplyPreferenceRuleToAll(installed, fontNames);
  for (fonts::Family family : fonts::kCheckOrder) {
    std::string& name = fonts::StandardFontName(fontNames, family);
    if (!name.empty()) continue;
    name = fonts::StandInFace(installed, family);
    if (name.empty()) name = FontconfigChoice(family == fonts::Family::Heiti ? "sans-serif" : "serif");
    std::fprintf(stderr, "No %s font is installed; \"%s\" stands in for it.\n",
                 cp936::ToUtf8(fonts::FamilyName(family)).c_str(), cp936::ToUtf8(name).c_str());
  }
  // A stand-in for 小标宋 sets the mark in its heavy weight.
  const bool heavyMark = fonts::IsStandInFace(fontNames.xiaobiaosong, fonts::Family::Xiaobiaosong);

  IniFile settings(start.session.settingsPath);
  // A new profile follows the standard; an existing one keeps its layout
  // unless --layout says otherwise.
  const bool newProfile = !settings.SectionExists(name);
  const std::string defaults[][2] = {
      {"name", authoritySet ? printingAuthority : name},
      {"fontsize", "44"}, {"fontbl", "75"}, {"fwzt", fontNames.xiaobiaosong}, {"fwbold", heavyMark ? "1" : "0"}, {"fwblue", "0"},
      {"btzt", fontNames.xiaobiaosong}, {"btsize", "22"}, {"zwzt", fontNames.fangsong}, {"zwsize", "16"},
      {"top", "37"}, {"foot", "35"}, {"left", "28"}, {"right", "26"}, {"wtkd", "150"}, {"hxcx", "7"},
      {"dytm", barcode ? "1" : "0"}, {"wwww", "word"}, {"htzt", fontNames.heiti}, {"ktzt", fontNames.kaiti},
      {"fszt", fontNames.fangsong}, {"xbszt", fontNames.xiaobiaosong}};
  const std::string missing = "\x01";
  for (const auto& [key, value] : defaults) {
    const bool present = settings.ReadString(name, key, missing) != missing;
    const bool asked = (key == "dytm" && barcode) || (key == "name" && authoritySet);
    if (!present || asked) settings.WriteString(name, key, value);
  }
  if (preprinted) settings.WriteString(name, "tyzd", "1");
  if (partyStar) settings.WriteString(name, "wjx", "1");
  if (!storedSeal.empty()) settings.WriteString(name, seal::kPictureKey, cp936::FromUtf8(storedSeal));
  if (!sealDiameter.empty()) settings.WriteString(name, seal::kDiameterKey, sealDiameter);
  if (layout == "2012" || (layout.empty() && newProfile))
    settings.WriteString(name, profile::kLayoutKey, profile::kStandardLayoutValue);
  if (layout == "template") settings.DeleteKey(name, profile::kLayoutKey);
  settings.WriteString(profile::kMainSection, profile::kActiveProfileKey, name);
  std::printf("%s\n", start.session.settingsPath.c_str());
  return 0;
}

const CliCommandRegistration kRegistration("init-profile",
                                           "init-profile NAME [--printing-authority TEXT] [--barcode] [--preprinted] [--party-star] [--layout 2012|template] [--seal FILE] [--seal-diameter MM]",
                                           InitProfile);

}  // namespace
