/*
 * Turns the settings window's profile actions into changes of a Fields value and of the settings
 * file. Load fills the fields and the session's standard font names from a profile section, and
 * Save writes them back key by key. Delete erases a section, picks the next active profile and
 * reloads it through Load. Restore, NewAuthority and DesignValues give whole value sets, while
 * SetNature and MarkScaling supply the nature-dependent sizes and the mark scaling they share with
 * Load. The font names passed by reference are session state: Load overwrites them and a later
 * Save writes them.
 */
#include "settings/profileform.h"

#include "platform/codepage.h"
#include "settings/profile.h"
#include "settings/sealpicture.h"

using namespace cp936::literals;

namespace profileform {
namespace {

using profile::kActiveProfileKey;
using profile::kMainSection;
using profile::kSerialSection;

struct NatureDefaults {
  const char* bodySize;
  const char* top;
  const char* foot;
};

NatureDefaults DefaultsOf(Nature nature) {
  return nature == Nature::Party ? NatureDefaults{"17", "39", "33"} : NatureDefaults{"16", "37", "35"};
}

}  // namespace

Fields DesignValues() {
  Fields f;
  f.markWidth = "150";
  f.markSize = "44";
  f.markScaling = "75";
  f.thickness = profile::kDefaultThicknessIndex;
  f.titleSize = "22";
  f.bodySize = "16";
  f.top = "37";
  f.foot = "35";
  f.left = "28";
  f.right = "26";
  return f;
}

// Returning early on an unchanged nature keeps sizes the user typed; a switch to party sets the
// body size to "17", the top margin to "39" and the foot margin to "33".
void SetNature(Fields& fields, Nature nature) {
  if (fields.nature == nature) return;
  fields.nature = nature;
  NatureDefaults d = DefaultsOf(nature);
  fields.bodySize = d.bodySize;
  fields.top = d.top;
  fields.foot = d.foot;
}

void ShowStandardFonts(Fields& fields, const fonts::StandardFontNames& fontNames) {
  fields.xiaobiaosongBox = fontNames.xiaobiaosong;
  fields.heitiBox = fontNames.heiti;
  fields.fangsongBox = fontNames.fangsong;
  fields.kaitiBox = fontNames.kaiti;
}

// Unlike NewAuthority, this keeps the current nature and uses its defaults, leaves the name,
// layout and seal alone, and clears every switch.
void Restore(Fields& fields, const fonts::StandardFontNames& fontNames) {
  fields.markFont = fontNames.xiaobiaosong;
  // A stand-in for 小标宋 sets the mark in its heavy weight.
  fields.markBold = fonts::IsStandInFace(fontNames.xiaobiaosong, fonts::Family::Xiaobiaosong);
  fields.markBlue = false;
  fields.barcode = false;
  fields.partyStar = false;
  fields.preprinted = false;
  fields.titleFont = fontNames.xiaobiaosong;
  fields.markSize = "44";
  fields.markScaling = "75";
  fields.titleSize = "22";
  fields.bodyFont = fontNames.fangsong;
  ShowStandardFonts(fields, fontNames);
  NatureDefaults d = DefaultsOf(fields.nature);
  fields.bodySize = d.bodySize;
  fields.top = d.top;
  fields.foot = d.foot;
  fields.left = "28";
  fields.right = "26";
  fields.markWidth = "150";
  fields.thickness = profile::kDefaultThicknessIndex;
  fields.wps = false;
}

// Always switches to the administrative nature but leaves the blue, barcode, star and pre-printed
// switches as they were; an odd name length between 21 and 41 bytes keeps the current scaling.
void NewAuthority(Fields& fields, std::string_view authority, const fonts::StandardFontNames& fontNames) {
  fields.name = std::string(authority);
  fields.markFont = fontNames.xiaobiaosong;
  // A stand-in for 小标宋 sets the mark in its heavy weight.
  fields.markBold = fonts::IsStandInFace(fontNames.xiaobiaosong, fonts::Family::Xiaobiaosong);
  fields.titleFont = fontNames.xiaobiaosong;
  fields.markSize = "55";
  fields.titleSize = "22";
  fields.bodyFont = fontNames.fangsong;
  fields.bodySize = "16";
  fields.top = "37";
  fields.foot = "35";
  fields.left = "28";
  fields.right = "26";
  fields.nature = Nature::Administrative;
  fields.wps = false;
  fields.layout2012 = true;  // new profiles follow the standard
  if (auto scaling = MarkScaling(authority.size())) fields.markScaling = *scaling;
}

const char* LayoutNote(bool layout2012) {
  if (layout2012)
    return "本配置采用 GB/T 9704-2012 版式（新建配置的默认版式）：标志、分隔线、页码和版记按标准定位，"
           "一级、二级标题用黑体、楷体，附件另起页，紧急程度为特急、加急。";
  return "本配置采用模板版式（旧配置沿用）。与 GB/T 9704-2012 的不同：标志、分隔线和页码按模板原位，"
         "版记紧随正文而不在末页下端，标题不换字体，附件以“附件N：名称”接排，紧急程度为急件、特急。";
}

// Lengths are code page 936 bytes, two per Chinese character. Example: 12 characters are 24 bytes,
// index (24 − 20) / 2 = 2, giving "51"; 20 bytes give "60", 42 give "30", and odd counts from 21
// to 41 give nothing.
std::optional<std::string> MarkScaling(size_t bytes) {
  if (bytes < 20) return "63";
  if (bytes > 42) return "30";
  static const char* const kEven[] = {"60", "55", "51", "48", "44", "41", "39", "37", "35", "33", "31", "30"};
  if (bytes % 2 != 0) return std::nullopt;
  return kEven[(bytes - 20) / 2];
}

std::string TrimBlanks(std::string_view name) { return IniFile::StoredName(name); }

std::optional<std::string> AuthorityNameProblem(std::string_view authority) {
  if (!IniFile::IsStorableSectionName(authority))
    return "发文机关名称中含有设置文件无法保存的字符（如“]”），请重新输入！"_cp936;
  if (profile::IsReservedSectionName(authority))
    return "“"_cp936 + std::string(authority) +
           "”是设置文件的保留名称，不能用作发文机关名称，请重新输入！"_cp936;
  return std::nullopt;
}

std::vector<std::string> ProfileNames(const IniFile& ini) {
  std::vector<std::string> names;
  for (auto& section : ini.ReadSections())
    if (section != kMainSection && section != kSerialSection) names.push_back(std::move(section));
  return names;
}

// A missing key and a key holding the window's no-profile text both give an empty box, while
// `section` still receives that text.
std::string OpeningProfile(const IniFile& ini, std::string* section) {
  const std::string none = profile::SettingsWindowNoProfile();
  std::string active = profile::ActiveProfileName(ini, none);
  if (section) *section = active;
  return active == none ? std::string() : active;
}

fonts::StandardFontNames StoredStandardFonts(const IniFile& ini, std::string_view section) {
  fonts::StandardFontNames names;
  names.xiaobiaosong = ini.ReadString(section, "xbszt", "");
  names.heiti = ini.ReadString(section, "htzt", "");
  names.fangsong = ini.ReadString(section, "fszt", "");
  names.kaiti = ini.ReadString(section, "ktzt", "");
  return names;
}

void Load(const IniFile& ini, std::string_view section, LoadKind kind, std::string_view boxText, Fields& f,
          fonts::StandardFontNames& fontNames) {
  auto text = [&](const char* key, std::string_view fallback) { return ini.ReadString(section, key, fallback); };
  f.name = text("name", "");
  f.markSize = text("fontsize", "44");
  // For a choice, a missing key reads "0", and a "0" that is stored or defaulted hands the scaling
  // to the rule on the box text's length; "0" stays when the rule proposes nothing.
  f.markScaling = text("fontbl", kind == LoadKind::Choice ? "0" : "75");
  if (kind == LoadKind::Choice && f.markScaling == "0")
    if (auto scaling = MarkScaling(boxText.size())) f.markScaling = *scaling;
  // The opening keeps the fields' nature; a choice or a delete reads "xz", with a missing key
  // counting as administrative.
  if (kind != LoadKind::Opening)
    SetNature(f, ini.ReadBool(section, "xz", true) ? Nature::Administrative : Nature::Party);
  // These defaults are the session font names from before this load, since the stored standard
  // names are read only further down.
  f.markFont = text("fwzt", fontNames.xiaobiaosong);
  f.markBold = ini.ReadBool(section, "fwbold", false);
  f.markBlue = ini.ReadBool(section, "fwblue", false);
  f.titleFont = text("btzt", fontNames.xiaobiaosong);
  f.titleSize = text("btsize", "22");
  f.bodyFont = text("zwzt", fontNames.fangsong);
  f.bodySize = text("zwsize", "16");
  f.top = text("top", "37");
  f.foot = text("foot", "35");
  f.left = text("left", "28");
  f.right = text("right", "26");
  f.markWidth = text("wtkd", "150");
  // A stored 13 lies past the last index, 12, and becomes -1.
  int thickness = ini.ReadInteger(section, "hxcx", profile::kDefaultThicknessIndex);
  // An index outside the list selects nothing.
  f.thickness = (thickness >= 0 && thickness < profile::kThicknessCount) ? thickness : -1;
  // A stored standard name replaces the session's only where the key exists; otherwise the current
  // session name stays.
  fontNames.xiaobiaosong = text("xbszt", fontNames.xiaobiaosong);
  fontNames.heiti = text("htzt", fontNames.heiti);
  fontNames.fangsong = text("fszt", fontNames.fangsong);
  fontNames.kaiti = text("ktzt", fontNames.kaiti);
  ShowStandardFonts(f, fontNames);
  f.barcode = ini.ReadBool(section, "dytm", false);
  f.layout2012 = profile::UsesStandardLayout(ini, section);
  f.partyStar = ini.ReadBool(section, "wjx", false);
  f.preprinted = ini.ReadBool(section, "tyzd", false);
  f.seal = ini.ReadString(section, seal::kPictureKey, "");
  f.sealDiameter = ini.ReadString(section, seal::kDiameterKey, "");
  // Any value other than "wps", a missing key included, selects Word.
  f.wps = text("wwww", "") == "wps";
}

// The name and the active-profile key come first, so a save stopped by a failed write leaves this
// section active with only its earliest keys.
void Save(IniFile& ini, std::string_view section, const Fields& f, const fonts::StandardFontNames& fontNames) {
  ini.WriteString(section, "name", f.name);
  ini.WriteString(kMainSection, kActiveProfileKey, section);
  ini.WriteString(section, "fontsize", f.markSize);
  ini.WriteString(section, "fontbl", f.markScaling);
  ini.WriteString(section, "fwzt", f.markFont);
  ini.WriteBool(section, "fwbold", f.markBold);
  ini.WriteBool(section, "fwblue", f.markBlue);
  ini.WriteString(section, "btzt", f.xiaobiaosongBox);
  ini.WriteString(section, "btsize", f.titleSize);
  ini.WriteString(section, "zwzt", f.fangsongBox);
  ini.WriteString(section, "zwsize", f.bodySize);
  ini.WriteString(section, "top", f.top);
  ini.WriteString(section, "foot", f.foot);
  ini.WriteString(section, "left", f.left);
  ini.WriteString(section, "right", f.right);
  ini.WriteString(section, "wtkd", f.markWidth);
  ini.WriteInteger(section, "hxcx", f.thickness);
  ini.WriteBool(section, "dytm", f.barcode);
  ini.WriteString(section, "wwww", f.wps ? "wps" : "word");
  ini.WriteString(section, "htzt", fontNames.heiti);
  ini.WriteString(section, "ktzt", fontNames.kaiti);
  ini.WriteString(section, "fszt", fontNames.fangsong);
  ini.WriteString(section, "xbszt", fontNames.xiaobiaosong);
  if (f.layout2012) ini.WriteString(section, profile::kLayoutKey, profile::kStandardLayoutValue);
  else ini.DeleteKey(section, profile::kLayoutKey);
  // Keys only a choice writes: a profile without them reads as off.
  for (const auto& [key, value] : {std::pair{seal::kPictureKey, &f.seal}, std::pair{seal::kDiameterKey, &f.sealDiameter}}) {
    if (!value->empty()) ini.WriteString(section, key, *value);
    else ini.DeleteKey(section, key);
  }
  // Off removes the key instead of writing "0", and ReadBool's false default reads the missing key
  // as off.
  for (const auto& [key, on] : {std::pair{"wjx", f.partyStar}, std::pair{"tyzd", f.preprinted}}) {
    if (on) ini.WriteString(section, key, "1");
    else ini.DeleteKey(section, key);
  }
}

bool SavesOnConfirm(std::string_view boxText) {
  return !boxText.empty() && boxText != "请输入发文机关名称"_cp936;
}

DeleteOutcome Delete(IniFile& ini, std::string_view section, Fields& fields, fonts::StandardFontNames& fontNames) {
  DeleteOutcome outcome;
  const std::string deleted(section);
  ini.EraseSection(deleted);
  outcome.profiles = ProfileNames(ini);
  if (outcome.profiles.empty()) {
    ini.DeleteKey(kMainSection, kActiveProfileKey);
    fields.name.clear();
    return outcome;
  }
  // A surviving active profile stays active and is shown. When the deleted profile was active, the
  // last one in file order takes over: deleting an active B from A, B, C makes C active.
  std::string active = ini.ReadString(kMainSection, kActiveProfileKey, "");
  if (active == deleted) {
    active = outcome.profiles.back();
    ini.WriteString(kMainSection, kActiveProfileKey, active);
  }
  outcome.shown = active;
  // The AfterDelete kind reads a missing fontbl as "75" and runs no scaling rule; the reload also
  // replaces the session's standard font names.
  Load(ini, active, LoadKind::AfterDelete, active, fields, fontNames);
  outcome.loaded = true;
  return outcome;
}

std::string DeleteQuestion(std::string_view profile) {
  return "您确认要删除【"_cp936 + std::string(profile) + "】的配置吗？"_cp936;
}

std::string DeleteCaption() { return "确认删除"_cp936; }

// Example: data folder "/d" gives "/d/dang" for the party nature.
std::string TemplateFolderFor(const std::string& dataFolder, Nature nature) {
  return nature == Nature::Party ? dataFolder + "/dang" : dataFolder;
}

}  // namespace profileform
