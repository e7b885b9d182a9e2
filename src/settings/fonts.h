#pragma once
// The four standard fonts of official documents (小标宋, 黑体, 仿宋, 楷体):
// the installed font list, the rule that picks the installed face name that
// stands for each family, the missing-font texts and the installation of a
// font file into the user's font folder.
//
// Face names and message texts are code page 936 bytes; paths are UTF-8.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fonts {

enum class Family { Xiaobiaosong, Heiti, Fangsong, Kaiti };

// The order in which missing families are reported and checked.
inline constexpr std::array<Family, 4> kCheckOrder = {Family::Xiaobiaosong, Family::Fangsong, Family::Kaiti,
                                                      Family::Heiti};

// The installed face names that stand for the four families; empty when no
// suitable font is known.
struct StandardFontNames {
  std::string heiti, kaiti, fangsong, xiaobiaosong;
};

// The face name in `names` that stands for the family.
std::string& StandardFontName(StandardFontNames& names, Family family);
const std::string& StandardFontName(const StandardFontNames& names, Family family);

// Installed font families, each once, under its Simplified Chinese family
// name when the font has one (else its Chinese name, else its first family
// name), sorted without regard to case in the user's collation order. Taken
// from fontconfig at the first use and kept until ForgetInstalledFontList().
const std::vector<std::string>& InstalledFontList();
// The next InstalledFontList() takes the list afresh (after an installation,
// or when the font configuration was replaced).
void ForgetInstalledFontList();
// Fonts copied into a font folder by hand (and `fc-cache`) while the
// program runs: when the font configuration's folders or files changed since
// it was read, it is read again and the kept list is forgotten.
void TakeInstalledFontChanges();

// The preference rule: walks `list` in order from `current`; a name that
// contains one of the family's candidate texts and does not begin with "@"
// is taken while the name taken so far lacks the family's preferred text.
std::string ApplyPreferenceRule(const std::vector<std::string>& list, Family family, std::string current);
// Applies the rule to the four names.
void ApplyPreferenceRuleToAll(const std::vector<std::string>& list, StandardFontNames& names);

// The first family, in check order, whose name is empty.
std::optional<Family> FirstMissingFamily(const StandardFontNames& names);

// The family's short name as the texts give it ("小标宋"), code page 936.
std::string FamilyName(Family family);

// Stand-ins: where no font of a family is installed, a face of the same kind
// that the program's packages install takes its place, each role its own so
// that headings keep their face: 楷体 → AR PL UKai (fonts-arphic-ukai),
// 黑体 → Noto Sans CJK, 仿宋 and 小标宋 → Noto Serif CJK (the mark then
// in its heavy weight). The first installed face of the family's list;
// empty when none is installed.
std::string StandInFace(const std::vector<std::string>& installed, Family family);
// Whether `face` is one of the family's stand-ins.
bool IsStandInFace(std::string_view face, Family family);
// Gives each family whose name is empty its stand-in, where one is
// installed.
void ApplyStandIns(const std::vector<std::string>& installed, StandardFontNames& names);

// The one notice of missing fonts: each missing family (in check order) and
// the face that stands in for it in `names`, or that none is installed.
// A refused save says so first.
enum class PromptKind { Opening, RefusedSave };
std::string MissingFontsNotice(const std::vector<Family>& missing, const StandardFontNames& names, PromptKind kind);
// Its caption (the application title) and its answers.
std::string MissingFontCaption();
inline constexpr const char* kInstallFontAnswer = "安装字体…";
inline constexpr const char* kShowHelpAnswer = "查看说明";
inline constexpr const char* kUseStandInsAnswer = "使用替代字体";
inline constexpr const char* kDontAskAgain = "不再提示";
// Path of the help page on installing fonts, opened after the prompt.
inline constexpr std::string_view kInstallFontsHelpPath = "/help/installfonts.html";

// Texts of the font installation.
std::string FontFileFilter();         // "字体文件|*.ttf"
std::string FontInstalledMessage();   // "字体成功安装！"
std::string FontInstallFailedMessage();  // "安装字体失败！"
std::string NotAFontMessage();        // the refusal of a file that is not a font

// The user's font folder: $XDG_DATA_HOME/fonts (normally ~/.local/share/fonts).
std::string UserFontFolder();

enum class InstallResult { Installed, NotAFont, CopyFailed };
// Copies the font file into `folder` (created when missing) under its own
// file name, replacing a file of that name, and registers the copy with
// fontconfig so that the next installed font list shows it. A file that is
// not a font is refused and nothing is copied; a failed copy leaves the
// folder as it was.
InstallResult InstallFontFile(const std::string& file, const std::string& folder);

}  // namespace fonts
