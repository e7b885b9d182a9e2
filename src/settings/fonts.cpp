#include "settings/fonts.h"

#include <fontconfig/fontconfig.h>

#include <QCollator>
#include <QLocale>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/applicationtitle.h"
#include "platform/codepage.h"
#include "platform/files.h"

using namespace cp936::literals;

namespace fonts {
namespace {

// One row of the table; `preferred` is the text whose presence in the current name ends the
// preference rule, and `standIns` are plain ASCII, so they match code page 936 names without
// conversion.
struct FamilyInfo {
  Family family;
  std::string StandardFontNames::*name;
  const char* shortName;                 // as the prompts name it
  std::array<const char*, 2> candidates;  // UTF-8; empty when unused
  const char* preferred;
  std::array<const char*, 3> standIns;    // in order of preference
};

const std::array<FamilyInfo, 4> kFamilies = {{
    {Family::Xiaobiaosong, &StandardFontNames::xiaobiaosong, "小标宋", {"小标宋", "简标宋"}, "方正小标宋",
     {"Noto Serif CJK SC", "Source Han Serif SC", "Noto Serif CJK TC"}},
    {Family::Heiti, &StandardFontNames::heiti, "黑体", {"黑体", ""}, "方正黑体",
     {"Noto Sans CJK SC", "Source Han Sans SC", "Noto Sans CJK TC"}},
    {Family::Fangsong, &StandardFontNames::fangsong, "仿宋", {"仿宋", ""}, "方正仿宋",
     {"Noto Serif CJK SC", "Source Han Serif SC", "Noto Serif CJK TC"}},
    {Family::Kaiti, &StandardFontNames::kaiti, "楷体", {"楷体", ""}, "方正楷体",
     {"AR PL UKai CN", "AR PL UKai TW", "AR PL UKai HK"}},
}};

const FamilyInfo& Info(Family family) {
  for (const auto& info : kFamilies)
    if (info.family == family) return info;
  return kFamilies[0];
}

bool Contains(std::string_view text, const std::string& part) { return text.find(part) != std::string_view::npos; }

// The name a Chinese desktop shows for one font: its zh-cn family name, else
// its zh family name, else its first family name.
std::string ShownFamilyName(FcPattern* pattern) {
  FcChar8* first = nullptr;
  FcChar8* chinese = nullptr;
  FcChar8* simplified = nullptr;
  // Family names and their FC_FAMILYLANG entries share an index; the loop ends at the first index
  // without a family, and a name without a language tag can still become `first`.
  for (int i = 0;; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, i, &family) != FcResultMatch) break;
    if (!first) first = family;
    FcChar8* lang = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILYLANG, i, &lang) != FcResultMatch) continue;
    std::string l(reinterpret_cast<const char*>(lang));
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
    if (l == "zh-cn" && !simplified) simplified = family;
    if (l == "zh" && !chinese) chinese = family;
  }
  FcChar8* chosen = simplified ? simplified : chinese ? chinese : first;
  return chosen ? std::string(reinterpret_cast<const char*>(chosen)) : std::string();
}

std::vector<std::string> ReadInstalledFontList() {
  std::vector<QString> names;
  std::set<std::string> seen;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      std::string name = ShownFamilyName(set->fonts[i]);
      // A second font with the same shown name is skipped, so each name appears once.
      if (name.empty() || !seen.insert(name).second) continue;
      names.push_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);

  // The names are sorted as QString in the current locale's collation and are converted to code
  // page 936 only afterwards.
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
    int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;  // names equal but for case keep one fixed order
  });
  std::vector<std::string> list;
  list.reserve(names.size());
  for (const auto& name : names) list.push_back(cp936::FromUtf8(name.toUtf8().toStdString()));
  return list;
}

std::optional<std::vector<std::string>>& Cache() {
  static std::optional<std::vector<std::string>> cache;
  return cache;
}

}  // namespace

std::string& StandardFontName(StandardFontNames& names, Family family) { return names.*Info(family).name; }
const std::string& StandardFontName(const StandardFontNames& names, Family family) {
  return names.*Info(family).name;
}

const std::vector<std::string>& InstalledFontList() {
  auto& cache = Cache();
  if (!cache) cache = ReadInstalledFontList();
  return *cache;
}

void ForgetInstalledFontList() { Cache().reset(); }

void TakeInstalledFontChanges() {
  // Returns at once while fontconfig reports the current configuration as up to date, and the
  // cached list is then left as it is.
  if (FcConfigUptoDate(nullptr)) return;
  // The configuration's font folders are scanned again (their caches, made
  // by fc-cache, are read); the fonts the program installed itself stay.
  // FcInitBringUptoDate() would skip this within its rescan interval (30 s)
  // of the last check, which each opening makes.
  FcConfig* config = FcConfigReference(nullptr);
  FcConfigBuildFonts(config);
  FcConfigDestroy(config);
  ForgetInstalledFontList();
}

std::string ApplyPreferenceRule(const std::vector<std::string>& list, Family family, std::string current) {
  const FamilyInfo& info = Info(family);
  const std::string preferred = cp936::FromUtf8(info.preferred);
  // The candidates and the preferred text are converted to code page 936 so that they compare byte
  // for byte with the list's names; empty candidate slots are skipped.
  std::vector<std::string> candidates;
  for (const char* c : info.candidates)
    if (*c) candidates.push_back(cp936::FromUtf8(c));
  // The preferred check runs before each name, so a `current` that already holds the preferred
  // text comes back unchanged; otherwise each matching name overwrites it. For 黑体 and the list
  // {"黑体A", "方正黑体", "黑体B"}, current becomes 黑体A, then 方正黑体, and the loop stops there; with {"黑体A",
  // "黑体B"}, 黑体B wins.
  for (const auto& name : list) {
    if (Contains(current, preferred)) break;  // nothing replaces a preferred name
    if (!name.empty() && name.front() == '@') continue;  // vertical-writing variant
    if (std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) { return Contains(name, c); }))
      current = name;
  }
  return current;
}

void ApplyPreferenceRuleToAll(const std::vector<std::string>& list, StandardFontNames& names) {
  for (const auto& info : kFamilies) names.*info.name = ApplyPreferenceRule(list, info.family, names.*info.name);
}

std::optional<Family> FirstMissingFamily(const StandardFontNames& names) {
  for (Family family : kCheckOrder)
    if (StandardFontName(names, family).empty()) return family;
  return std::nullopt;
}

std::string FamilyName(Family family) { return cp936::FromUtf8(Info(family).shortName); }

std::string StandInFace(const std::vector<std::string>& installed, Family family) {
  for (const char* face : Info(family).standIns)
    if (std::find(installed.begin(), installed.end(), face) != installed.end()) return face;
  return "";
}

bool IsStandInFace(std::string_view face, Family family) {
  const auto& faces = Info(family).standIns;
  return std::find(faces.begin(), faces.end(), face) != faces.end();
}

void ApplyStandIns(const std::vector<std::string>& installed, StandardFontNames& names) {
  for (const auto& info : kFamilies)
    if ((names.*info.name).empty()) names.*info.name = StandInFace(installed, info.family);
}

std::string MissingFontsNotice(const std::vector<Family>& missing, const StandardFontNames& names, PromptKind kind) {
  // The text is built as UTF-8, with each face converted from code page 936, and it is converted
  // back once at the end; the order comes from kCheckOrder, not from `missing`.
  std::string text = kind == PromptKind::RefusedSave ? "保存配置失败：" : "";
  text += "系统中没有安装以下公文字体：\n";
  bool unreplaced = false;
  for (Family family : kCheckOrder) {
    if (std::find(missing.begin(), missing.end(), family) == missing.end()) continue;
    const std::string& face = StandardFontName(names, family);
    text += std::string("    ") + Info(family).shortName + " → ";
    text += face.empty() ? "没有可用的替代字体" : "暂用 " + cp936::ToUtf8(face);
    text += "\n";
    unreplaced = unreplaced || face.empty();
  }
  text += unreplaced ? "请安装缺少的字体，或在“常用字体设置”中为它选择一种已安装的字体。"
                     : "替代字体可以生成公文，但字形与正式公文字体不同。安装正式字体后，重新打开本窗口即可改用。";
  return cp936::FromUtf8(text);
}

std::string MissingFontCaption() { return kApplicationTitle; }
std::string FontFileFilter() { return "字体文件|*.ttf"_cp936; }
std::string FontInstalledMessage() { return "字体成功安装！"_cp936; }
std::string FontInstallFailedMessage() { return "安装字体失败！"_cp936; }
std::string NotAFontMessage() {
  return "所选文件不是可用的字体文件，未安装。请选择TrueType字体文件（*.ttf）！"_cp936;
}

std::string UserFontFolder() {
  return (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/fonts").toStdString();
}

InstallResult InstallFontFile(const std::string& file, const std::string& folder) {
  namespace fs = std::filesystem;
  int faces = 0;
  // The FreeType query on face 0 decides whether the file is a font; the pattern serves only as
  // that test and is freed at once.
  FcPattern* query = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &faces);
  if (!query) return InstallResult::NotAFont;
  FcPatternDestroy(query);

  std::error_code error;
  fs::create_directories(folder, error);
  const std::string target = (fs::path(folder) / fs::path(file).filename()).string();
  // A file chosen inside the font folder is already in place: copying it onto
  // itself would only destroy it.
  if (!fs::equivalent(file, target, error)) {
    // This copy is also reached when no file of that name is in the folder yet, since equivalent()
    // then returns false.
    auto bytes = ReadFileBytes(file);
    if (!bytes || ReplaceFileAtomically(target, *bytes) != 0) return InstallResult::CopyFailed;
  }
  // The copy is added to the current configuration's application fonts, and the dropped cache
  // makes InstalledFontList list it.
  FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(target.c_str()));
  ForgetInstalledFontList();
  return InstallResult::Installed;
}

}  // namespace fonts
