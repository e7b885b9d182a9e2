/*
 * Checks the profile form's plain functions without a window. It covers the mark scaling rule read
 * from a name's byte length, the checks on authority names, and the value sets that restoring,
 * choosing a nature and adding an authority put into a Fields. It also covers saving, loading and
 * listing profiles in an IniFile in a temporary folder. Files are written with
 * ReplaceFileAtomically, which returns 0 on success, and read back as bytes converted from code
 * page 936, so expected contents are given in UTF-8 and compared exactly, separators and key order
 * included.
 */
#include "settings/profileform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QTemporaryDir>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "support/gbk.h"

namespace {

using profileform::Fields;
using profileform::Nature;


// Below 20 bytes the rule gives "63" and from 42 bytes on it stays at "30"; each even length
// between has its own value, for example 30 bytes give "41", the value Load uses below.
TEST(MarkScaling, ProposesByByteLength) {
  const std::pair<size_t, const char*> table[] = {
      {0, "63"},  {14, "63"}, {19, "63"}, {20, "60"}, {22, "55"}, {24, "51"}, {26, "48"}, {28, "44"},
      {30, "41"}, {32, "39"}, {34, "37"}, {36, "35"}, {38, "33"}, {40, "31"}, {42, "30"}, {43, "30"}, {90, "30"}};
  for (auto [bytes, scaling] : table) EXPECT_EQ(profileform::MarkScaling(bytes), scaling) << bytes;
  // Every odd length from 21 to 41 has no scaling, so a caller keeps the value it already shows.
  for (size_t odd = 21; odd <= 41; odd += 2) EXPECT_EQ(profileform::MarkScaling(odd), std::nullopt) << odd;
}

// A name with "]" is refused while "=" passes, and the reserved names are refused whatever their
// case ("KVX", "kvx", "Jg").
TEST(AuthorityName, RefusesNamesTheFileCannotHoldOrReserved) {
  EXPECT_EQ(profileform::AuthorityNameProblem(G("某市人民政府")), std::nullopt);
  EXPECT_EQ(profileform::AuthorityNameProblem("A=B"), std::nullopt);
  for (const char* bad : {"a]b", "KVX", "kvx", "Jg"})
    EXPECT_NE(profileform::AuthorityNameProblem(bad), std::nullopt) << bad;
  // Spaces and tabs go from both ends; a name of blanks only becomes empty.
  EXPECT_EQ(profileform::TrimBlanks("  \tname \t"), "name");
  EXPECT_EQ(profileform::TrimBlanks("   "), "");
}

TEST(ValueSets, RestoreFollowsNatureAndNewAuthoritySetsItsValues) {
  const fonts::StandardFontNames names{G("黑体"), G("楷体"), G("仿宋"), G("方正小标宋简体")};
  Fields f = profileform::DesignValues();
  f.markBlue = f.barcode = f.markBold = f.wps = true;
  f.markWidth = "99";
  f.thickness = 2;
  // The party nature brings its own body size and margins: "17", "39" and "33".
  profileform::SetNature(f, Nature::Party);
  EXPECT_EQ(std::tie(f.bodySize, f.top, f.foot), std::make_tuple("17", "39", "33"));
  f.bodySize = f.top = f.foot = "1";
  // Restore keeps the nature, so the party values come back, while the mark options, width, line
  // weight and the fonts taken from the discovered names return to their defaults.
  profileform::Restore(f, names);
  EXPECT_EQ(std::tie(f.bodySize, f.top, f.foot), std::make_tuple("17", "39", "33"));
  EXPECT_FALSE(f.markBlue || f.barcode || f.markBold || f.wps);
  EXPECT_EQ(f.markWidth, "150");
  // The line weight is an index into the window's list of weights; 7 is the entry shown as "1.25".
  EXPECT_EQ(f.thickness, 7);
  EXPECT_EQ(f.markFont, names.xiaobiaosong);
  EXPECT_EQ(f.bodyFont, names.fangsong);
  EXPECT_EQ(f.heitiBox, names.heiti);

  // New: "55" and the scaling rule; blue, barcode, width and line weight stay.
  f.markBlue = f.barcode = true;
  f.markWidth = "120";
  f.thickness = 3;
  f.markScaling = "70";
  // The new name counts 14 bytes, below 20, so the rule gives "63" whatever was shown; the nature
  // goes back to administrative with its own body size and margins.
  profileform::NewAuthority(f, G("某某某某某某某"), names);
  EXPECT_EQ(f.markSize, "55");
  EXPECT_EQ(f.markScaling, "63");
  EXPECT_EQ(f.nature, Nature::Administrative);
  EXPECT_EQ(std::tie(f.bodySize, f.top, f.foot), std::make_tuple("16", "37", "35"));
  EXPECT_TRUE(f.markBlue && f.barcode);
  EXPECT_EQ(f.markWidth, "120");
  EXPECT_EQ(f.thickness, 3);
  EXPECT_EQ(f.name, G("某某某某某某某"));
}

class ProfileFileTest : public ::testing::Test {
 protected:
  // These names differ from the value-set test's, so the saved htzt, ktzt, fszt and xbszt keys
  // show which names were used.
  fonts::StandardFontNames names_{G("黑体"), G("楷体_GB2312"), G("方正仿宋_GBK"), G("方正小标宋简体")};
  QTemporaryDir dir_;
  std::string path_ = dir_.filePath("kvx.ini").toStdString();
  IniFile ini_{path_};
  // Yields "<missing>" when the file cannot be read, so a failed write shows up as a mismatch
  // rather than an error.
  std::string Raw() { return cp936::ToUtf8(ReadFileBytes(path_).value_or("<missing>")); }
};

TEST_F(ProfileFileTest, SaveMakesTheWritesInOrderIntoNewSection) {
  // The old fwjg is rewritten in place and the old section kept; the new section follows, with its
  // keys in Save's fixed order.
  ASSERT_EQ(ReplaceFileAtomically(path_, G("[kvx]\r\nfwjg=旧机关\r\n[旧机关]\r\nname=旧\r\n")), 0);
  Fields f = profileform::DesignValues();
  profileform::ShowStandardFonts(f, names_);
  f.name = G("某市人民政府办公室");
  f.markFont = G("方正小标宋简体");
  f.markBlue = true;
  f.wps = true;
  // A weight of -1 means no entry chosen and is stored as hxcx=-1; no xz key is written for the
  // nature.
  f.thickness = -1;
  profileform::Save(ini_, G("某市人民政府"), f, names_);
  EXPECT_EQ(Raw(),
            "[kvx]\r\nfwjg=某市人民政府\r\n[旧机关]\r\nname=旧\r\n[某市人民政府]\r\n"
            "name=某市人民政府办公室\r\nfontsize=44\r\nfontbl=75\r\nfwzt=方正小标宋简体\r\nfwbold=0\r\nfwblue=1\r\n"
            "btzt=方正小标宋简体\r\nbtsize=22\r\nzwzt=方正仿宋_GBK\r\nzwsize=16\r\ntop=37\r\nfoot=35\r\nleft=28\r\n"
            "right=26\r\nwtkd=150\r\nhxcx=-1\r\ndytm=0\r\nwwww=wps\r\nhtzt=黑体\r\nktzt=楷体_GB2312\r\n"
            "fszt=方正仿宋_GBK\r\nxbszt=方正小标宋简体\r\n");
}

TEST_F(ProfileFileTest, LoadReadsStoredValuesAndDefaultsMissingKeys) {
  // Each key tests one reading rule: a zero scaling, xz=0, hxcx=0x3, fwbold=2, an empty top, a
  // font that is not installed, an upper-case WPS and tyzd=1.
  ASSERT_EQ(ReplaceFileAtomically(path_, G("[p]\r\nfontbl=0\r\nxz=0\r\nhxcx=0x3\r\nfwbold=2\r\ntop=\r\n"
                                           "xbszt=已卸载小标宋\r\nwwww=WPS\r\ntyzd=1\r\n")),
            0);
  Fields f = profileform::DesignValues();
  // For a choice the stored "0" scaling is replaced by the rule for the name's length, 30 bytes
  // here.
  profileform::Load(ini_, "p", profileform::LoadKind::Choice, std::string(30, 'x'), f, names_);
  EXPECT_EQ(f.markScaling, "41");  // "0" replaced by the rule for 30 bytes
  EXPECT_EQ(f.nature, Nature::Party);
  EXPECT_EQ(std::tie(f.bodySize, f.foot), std::make_tuple("16", "35"));  // the profile load overwrites
  EXPECT_EQ(f.top, "");                                                   // stored empty stays empty
  // hxcx=0x3 reads as weight 3 and fwbold=2 as bold.
  EXPECT_EQ(f.thickness, 3);
  EXPECT_TRUE(f.markBold);
  EXPECT_FALSE(f.wps);  // only "wps" means WPS
  EXPECT_TRUE(f.preprinted);
  EXPECT_FALSE(f.partyStar);  // a missing key is off
  // The stored xbszt replaces the name in names_ as well as in the hidden box, though the font is
  // not installed.
  EXPECT_EQ(names_.xiaobiaosong, G("已卸载小标宋"));
  EXPECT_EQ(f.xiaobiaosongBox, G("已卸载小标宋"));
  EXPECT_EQ(f.markFont, G("方正小标宋简体")) << "fwzt defaults to the name before xbszt is read";
  EXPECT_EQ(names_.heiti, G("黑体"));

  // On opening the stored "0" is kept; after a delete, with the section missing, the values fall
  // back to the defaults, scaling "75" and the administrative nature.
  profileform::Load(ini_, "p", profileform::LoadKind::Opening, "p", f, names_);
  EXPECT_EQ(f.markScaling, "0");
  profileform::Load(ini_, "none", profileform::LoadKind::AfterDelete, "none", f, names_);
  EXPECT_EQ(f.markScaling, "75");
  EXPECT_EQ(f.nature, Nature::Administrative);
}

// Only the exact sections kvx and jg are skipped; Jg2 is listed, in file order.
TEST_F(ProfileFileTest, ProfileListSkipsReservedSectionsExactly) {
  ASSERT_EQ(ReplaceFileAtomically(path_, "[A]\r\n[kvx]\r\nfwjg=B\r\n[jg]\r\nx=1\r\n[B]\r\n[Jg2]\r\n"), 0);
  EXPECT_EQ(profileform::ProfileNames(ini_), (std::vector<std::string>{"A", "B", "Jg2"}));
  std::string section;
  // fwjg names a listed profile, so that profile opens.
  EXPECT_EQ(profileform::OpeningProfile(ini_, &section), "B");
  ASSERT_EQ(ReplaceFileAtomically(path_, G("[kvx]\r\nfwjg=请设置发文机关名称\r\n")), 0);
  // When fwjg names no listed section the result is empty, and the stored name still comes back
  // through the pointer.
  EXPECT_EQ(profileform::OpeningProfile(ini_, &section), "");
  EXPECT_EQ(section, G("请设置发文机关名称"));
}

TEST_F(ProfileFileTest, TemplateFolderByNatureAndConfirmGuard) {
  EXPECT_EQ(profileform::TemplateFolderFor("/d/kvx", Nature::Administrative), "/d/kvx");
  EXPECT_EQ(profileform::TemplateFolderFor("/d/kvx", Nature::Party), "/d/kvx/dang");
  // Neither an empty name nor the input box's prompt text counts as a name to save.
  EXPECT_FALSE(profileform::SavesOnConfirm(""));
  EXPECT_FALSE(profileform::SavesOnConfirm(G("请输入发文机关名称")));
  EXPECT_TRUE(profileform::SavesOnConfirm("A"));
}

TEST_F(ProfileFileTest, FailedWriteStopsTheSaveWithTheFileMessage) {
  QTemporaryDir locked;
  // The folder is never created, so the first write fails with ENOENT.
  std::string folder = locked.filePath("ro").toStdString();  // it does not exist
  std::string path = folder + "/kvx.ini";
  IniFile ini(path);
  Fields f = profileform::DesignValues();
  try {
    profileform::Save(ini, "A", f, names_);
    FAIL() << "the save must fail";
  } catch (const VmError& e) {
    // The message names the file, then the folder that could not be reached and the system's text
    // for the error.
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path + ". " + folder + ": " + std::strerror(ENOENT));
  }
}

}  // namespace
