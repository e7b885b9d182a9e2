#include "settings/fonts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/codepage.h"
#include "platform/files.h"
#include "support/fontfixture.h"
#include "support/gbk.h"

namespace {

using fonts::Family;


// Applies G to each UTF-8 literal so that a case table can be written as plain text. The order is
// kept because the preference rule depends on where a name stands.
std::vector<std::string> GList(std::initializer_list<const char*> utf8) {
  std::vector<std::string> list;
  for (const char* s : utf8) list.push_back(G(s));
  return list;
}

// Converts each returned name with cp936::ToUtf8 for comparison with UTF-8 literals. The order is
// kept, so checks on list order stay meaningful.
std::vector<std::string> Utf8(const std::vector<std::string>& gbk) {
  std::vector<std::string> out;
  for (const auto& s : gbk) out.push_back(cp936::ToUtf8(s));
  return out;
}

// One row of the preference table. It holds the candidates in the order given and the name already
// chosen before the call (start). It also holds the UTF-8 name expected back, and what, which
// labels a failing row.
struct PreferenceCase {
  const char* what;
  Family family;
  std::initializer_list<const char*> list;
  const char* start;
  const char* expected;
};

// As the rows show, a preferred name wins wherever it stands (e.g. 方正黑体_GBK, or 华文简标宋 for 小标宋),
// and the earlier preferred one stays. Without one, the later matching candidate wins, so
// {"仿宋","仿宋_GB2312","宋体"} gives 仿宋_GB2312. Names beginning with @ are never chosen. A plain start
// is replaced by a candidate but kept when no candidate matches.
TEST(PreferenceRule, PicksPreferredElseLastCandidateNeverVertical) {
  const PreferenceCase cases[] = {
      {"preferred after a plain candidate", Family::Heiti, {"A黑体", "方正黑体_GBK", "黑体X"}, "", "方正黑体_GBK"},
      {"preferred before a plain candidate", Family::Heiti, {"方正黑体_GBK", "黑体"}, "", "方正黑体_GBK"},
      {"no preferred: the later candidate", Family::Fangsong, {"仿宋", "仿宋_GB2312", "宋体"}, "", "仿宋_GB2312"},
      {"only a vertical variant", Family::Fangsong, {"@仿宋_GB2312", "黑体"}, "", ""},
      {"vertical variant after a candidate", Family::Fangsong, {"仿宋", "@仿宋_GB2312"}, "", "仿宋"},
      {"简标宋 counts for 小标宋", Family::Xiaobiaosong, {"华文简标宋", "宋体"}, "", "华文简标宋"},
      {"first preferred stays", Family::Kaiti, {"方正楷体_GBK", "华文楷体"}, "", "方正楷体_GBK"},
      {"second pass keeps the preferred", Family::Kaiti, {"方正楷体_GBK", "华文楷体"}, "方正楷体_GBK", "方正楷体_GBK"},
      {"a plain start is replaced", Family::Xiaobiaosong, {"方正小标宋简体"}, "某小标宋", "方正小标宋简体"},
      {"no candidate keeps the start", Family::Heiti, {"宋体", "楷体"}, "旧黑体", "旧黑体"},
      {"nothing at all", Family::Kaiti, {}, "", ""},
  };
  // The result goes back through ToUtf8, so an expected "" means the rule chose no name at all.
  for (const auto& c : cases) {
    EXPECT_EQ(cp936::ToUtf8(fonts::ApplyPreferenceRule(GList(c.list), c.family, G(c.start))), c.expected) << c.what;
  }
}

// Each role its own stand-in, so that a heading never falls back to the
// body's face.
TEST(StandIns, EachRoleTakesAFaceOfItsOwnKind) {
  // Neither DejaVu Sans nor 宋体 serves any of the four roles here. They only check that unrelated
  // faces are passed over.
  const std::vector<std::string> installed = {"AR PL UKai CN", "AR PL UKai TW", "DejaVu Sans", "Noto Sans CJK SC",
                                              "Noto Serif CJK SC", G("宋体")};
  fonts::StandardFontNames names;
  // 黑体 is absent from the installed list yet stays set after ApplyStandIns, so a role that already
  // has a name is kept and only the empty ones receive a face.
  names.heiti = G("黑体");  // installed: kept
  fonts::ApplyStandIns(installed, names);
  EXPECT_EQ(names.kaiti, "AR PL UKai CN");
  // 仿宋 and 小标宋 share the serif face while 楷体 takes the kai face, so two roles may share a face but
  // 楷体 never borrows the serif one.
  EXPECT_EQ(names.fangsong, "Noto Serif CJK SC");
  EXPECT_EQ(names.xiaobiaosong, "Noto Serif CJK SC");
  EXPECT_EQ(names.heiti, G("黑体"));
  // StandInFace answers for one role without touching a StandardFontNames. For 黑体 it picks the
  // sans face.
  EXPECT_EQ(fonts::StandInFace(installed, Family::Heiti), "Noto Sans CJK SC");
  EXPECT_NE(names.kaiti, names.fangsong);
  // No stand-in installed: the name stays empty.
  fonts::StandardFontNames none;
  // With only DejaVu Sans installed, no role finds a face of its kind, so the field stays empty
  // rather than borrowing an unrelated font.
  fonts::ApplyStandIns({"DejaVu Sans"}, none);
  EXPECT_EQ(none.kaiti, "");
  EXPECT_TRUE(fonts::IsStandInFace("Noto Serif CJK SC", Family::Xiaobiaosong));
  EXPECT_FALSE(fonts::IsStandInFace("Noto Serif CJK SC", Family::Kaiti));
  EXPECT_FALSE(fonts::IsStandInFace(G("方正小标宋简体"), Family::Xiaobiaosong));
}

// The machine's own fonts, as the packages install them: four distinct
// stand-ins, the 楷体 one from fonts-arphic-ukai.
TEST(StandIns, ThePackagedFontsGiveFourRolesThreeFaces) {
  // Drops any cached list so that InstalledFontList reads the system's fonts afresh. Each failure
  // names the package that the expected face comes from.
  fonts::ForgetInstalledFontList();
  const auto& installed = fonts::InstalledFontList();
  EXPECT_EQ(fonts::StandInFace(installed, Family::Kaiti), "AR PL UKai CN") << "package fonts-arphic-ukai";
  EXPECT_EQ(fonts::StandInFace(installed, Family::Heiti), "Noto Sans CJK SC") << "package fonts-noto-cjk";
  EXPECT_EQ(fonts::StandInFace(installed, Family::Fangsong), "Noto Serif CJK SC") << "package fonts-noto-cjk";
}

TEST(MissingFontsNotice, ListsEachMissingFamilyWithItsStandIn) {
  fonts::StandardFontNames names;
  names.kaiti = "AR PL UKai CN";
  names.fangsong = "Noto Serif CJK SC";
  names.heiti = G("黑体");
  // The lines come out as 小标宋, 仿宋, 楷体, not in the order the families were passed. An empty name
  // reads as having no usable substitute, while a filled one is quoted as the face in temporary
  // use.
  EXPECT_EQ(cp936::ToUtf8(fonts::MissingFontsNotice({Family::Kaiti, Family::Fangsong, Family::Xiaobiaosong}, names,
                                                    fonts::PromptKind::Opening)),
            "系统中没有安装以下公文字体：\n"
            "    小标宋 → 没有可用的替代字体\n"
            "    仿宋 → 暂用 Noto Serif CJK SC\n"
            "    楷体 → 暂用 AR PL UKai CN\n"
            "请安装缺少的字体，或在“常用字体设置”中为它选择一种已安装的字体。");
  // Filling 小标宋 has no effect on the second notice because only 楷体 is passed. RefusedSave changes
  // the framing: it adds a save-failure prefix and a different closing line, while the per-family
  // line keeps its form.
  names.xiaobiaosong = "Noto Serif CJK SC";
  EXPECT_EQ(cp936::ToUtf8(fonts::MissingFontsNotice({Family::Kaiti}, names, fonts::PromptKind::RefusedSave)),
            "保存配置失败：系统中没有安装以下公文字体：\n"
            "    楷体 → 暂用 AR PL UKai CN\n"
            "替代字体可以生成公文，但字形与正式公文字体不同。安装正式字体后，重新打开本窗口即可改用。");
  EXPECT_EQ(cp936::ToUtf8(fonts::MissingFontCaption()), "Vellumark");
}

TEST(FirstMissingFamily, FollowsTheCheckOrder) {
  // With 小标宋 and 楷体 set, the missing 仿宋 is reported before the missing 黑体. Once all four names are
  // set, the result is nullopt.
  fonts::StandardFontNames names;
  names.xiaobiaosong = G("方正小标宋简体");
  names.kaiti = G("楷体");
  EXPECT_EQ(fonts::FirstMissingFamily(names), Family::Fangsong);  // 仿宋 is checked before 黑体
  names.fangsong = G("仿宋");
  EXPECT_EQ(fonts::FirstMissingFamily(names), Family::Heiti);
  names.heiti = G("黑体");
  EXPECT_EQ(fonts::FirstMissingFamily(names), std::nullopt);
}

TEST(InstalledFontList, ChineseNamesOncePerFamilySortedWithoutCase) {
  // Six font files are given. Two belong to the family Test Fangsong, and "banana" and "BANANA
  // Bold" are separate families. That yields five entries: the Latin names sorted without case,
  // then the family with a Chinese name listed once, under that name only.
  FixtureFontConfig config({{"banana", ""},
                            {"Test Fangsong", "测试仿宋"},
                            {"Apple", ""},
                            {"cherry", ""},
                            {"Test Fangsong", "测试仿宋"},  // a second file of the same family
                            {"BANANA Bold", ""}});
  const auto& list = fonts::InstalledFontList();
  auto names = Utf8(list);
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"Apple", "banana", "BANANA Bold", "cherry"}));
  EXPECT_EQ(names[4], "测试仿宋");
  // Equal addresses show that the list is cached and returned by reference, so later calls reuse
  // it until something refreshes it.
  EXPECT_EQ(&fonts::InstalledFontList(), &list) << "the list is taken once";
}

TEST(FontInstallation, CopiesIntoUserFontFolderAndListsAtOnce) {
  FixtureFontConfig config(std::vector<FixtureFont>{{"Test Heiti", "测试黑体"}});
  QTemporaryDir data;
  QString folder = data.filePath("fonts/deeper");  // created when missing
  QString font = config.MakeLooseFont("newfs.ttf", {"New Fangsong", "新仿宋"});
  // Fetching the list before the install makes sure a cached list exists. The later call then
  // shows that InstallFontFile refreshes it at once.
  EXPECT_EQ(Utf8(fonts::InstalledFontList()), std::vector<std::string>{"测试黑体"});

  // The folder fonts/deeper does not exist yet. InstallFontFile creates it and copies the file
  // byte for byte.
  EXPECT_EQ(fonts::InstallFontFile(font.toStdString(), folder.toStdString()), fonts::InstallResult::Installed);
  EXPECT_EQ(ReadFileBytes((folder + "/newfs.ttf").toStdString()), ReadFileBytes(font.toStdString()));
  EXPECT_EQ(Utf8(fonts::InstalledFontList()), (std::vector<std::string>{"新仿宋", "测试黑体"}));

  // Choosing the copy that already sits in the folder keeps it whole.
  QString installed = folder + "/newfs.ttf";
  auto before = ReadFileBytes(installed.toStdString());
  // Source and destination are the same path. The call still reports Installed and the bytes stay
  // whole, so the copy never empties the file it is reading from.
  EXPECT_EQ(fonts::InstallFontFile(installed.toStdString(), folder.toStdString()), fonts::InstallResult::Installed);
  EXPECT_EQ(ReadFileBytes(installed.toStdString()), before);
}

TEST(FontInstallation, RefusesNonFontAndReportsFailedCopy) {
  FixtureFontConfig config(std::vector<FixtureFont>{});
  QTemporaryDir data;
  QString folder = data.filePath("fonts");
  QString fake = data.filePath("notes.ttf");
  ASSERT_EQ(ReplaceFileAtomically(fake.toStdString(), "this is not a font"), 0);
  // Content that is not a font gives NotAFont, and nothing is copied into the folder. A path that
  // does not exist gets the same answer.
  EXPECT_EQ(fonts::InstallFontFile(fake.toStdString(), folder.toStdString()), fonts::InstallResult::NotAFont);
  EXPECT_FALSE(QFile::exists(folder + "/notes.ttf"));
  EXPECT_EQ(fonts::InstallFontFile(data.filePath("missing.ttf").toStdString(), folder.toStdString()),
            fonts::InstallResult::NotAFont);

  // The font folder's name is taken by a plain file: nothing can be copied.
  QString font = config.MakeLooseFont("k.ttf", {"Test Kaiti", "测试楷体"});
  QString blocked = data.filePath("blocked");
  ASSERT_EQ(ReplaceFileAtomically(blocked.toStdString(), "x"), 0);
  // The folder path names a plain file, so the copy fails with CopyFailed. The blocking file keeps
  // its one byte, and no font joins the list.
  EXPECT_EQ(fonts::InstallFontFile(font.toStdString(), blocked.toStdString()), fonts::InstallResult::CopyFailed);
  EXPECT_EQ(ReadFileBytes(blocked.toStdString()), std::optional<std::string>("x"));
  EXPECT_TRUE(fonts::InstalledFontList().empty());
}

TEST(FontInstallation, UserFontFolderFollowsXdgDataHome) {
  QTemporaryDir data;
  QByteArray old = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  // The folder is derived from XDG_DATA_HOME with /fonts appended.
  EXPECT_EQ(fonts::UserFontFolder(), (data.path() + "/fonts").toStdString());
  // isNull tells an unset variable from one set to empty, so an originally unset variable is
  // removed again instead of being left empty for later tests.
  if (old.isNull()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", old);
}

}  // namespace
