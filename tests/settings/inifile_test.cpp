#include "settings/inifile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "generation/composition.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "settings/profile.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  std::string path_ = dir_.filePath("kvx.ini").toStdString();
  IniFile ini_{path_};

  void WriteRaw(std::string_view bytes) { ASSERT_EQ(ReplaceFileAtomically(path_, bytes), 0); }
  std::string Raw() { return ReadFileBytes(path_).value_or("<missing>"); }
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesDefaultButEmptyValueIsEmpty) {
  EXPECT_EQ(ini_.ReadString("kvx", "fwjg", "dflt"), "dflt");
  WriteRaw("[kvx]\r\nfwjg=\r\n[p]\r\ntop=  12 \r\n");
  EXPECT_EQ(ini_.ReadString("kvx", "fwjg", "dflt"), "");
  EXPECT_EQ(ini_.ReadString("p", "top", "37"), "12");
  EXPECT_EQ(ini_.ReadString("p", "foot", "35"), "35");
  EXPECT_EQ(ini_.ReadString("q", "top", "37"), "37");
}

TEST_F(IniFileTest, NamesMatchWithoutAsciiCaseAndFirstOccurrenceWins) {
  WriteRaw("[KVX]\r\nFWJG=first\r\nfwjg=second\r\n[kvx]\r\nfwjg=third\r\n");
  EXPECT_EQ(ini_.ReadString("kvx", "fwjg", ""), "first");
  EXPECT_EQ(ini_.ReadSections(), std::vector<std::string>{"KVX"});
  ini_.WriteString("Kvx", "fWjg", "new");
  EXPECT_EQ(Raw(), "[KVX]\r\nfWjg=new\r\nfwjg=second\r\n[kvx]\r\nfwjg=third\r\n");
}

TEST_F(IniFileTest, LongValueIsCutTo2047Bytes) {
  ini_.WriteString("p", "name", std::string(3000, 'x'));
  EXPECT_EQ(ini_.ReadString("p", "name", ""), std::string(2047, 'x'));
}

TEST_F(IniFileTest, IntegerAndBooleanForms) {
  WriteRaw("[p]\r\nhex=0x3\r\nHEX2=0X1f\r\nbad=abc\r\nneg=-4\r\nb2=2\r\nbyes=yes\r\nb0=0\r\nempty=\r\n");
  EXPECT_EQ(ini_.ReadInteger("p", "hex", 7), 3);
  EXPECT_EQ(ini_.ReadInteger("p", "hex2", 7), 31);
  EXPECT_EQ(ini_.ReadInteger("p", "bad", 7), 7);
  EXPECT_EQ(ini_.ReadInteger("p", "neg", 7), -4);
  EXPECT_EQ(ini_.ReadInteger("p", "empty", 7), 7);
  EXPECT_TRUE(ini_.ReadBool("p", "b2", false));
  EXPECT_FALSE(ini_.ReadBool("p", "byes", false));
  EXPECT_TRUE(ini_.ReadBool("p", "byes", true));
  EXPECT_FALSE(ini_.ReadBool("p", "b0", true));
  ini_.WriteBool("p", "w", true);
  ini_.WriteInteger("p", "i", -12);
  EXPECT_EQ(ini_.ReadString("p", "w", ""), "1");
  EXPECT_EQ(ini_.ReadString("p", "i", ""), "-12");
}

TEST_F(IniFileTest, WritesReplaceInPlaceAppendKeysToSectionAndSectionsToFile) {
  WriteRaw("; comment\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
  ini_.WriteString("a", "x", "9");
  ini_.WriteString("a", "z", "3");
  ini_.WriteString("c", "k", "v");
  EXPECT_EQ(Raw(), "; comment\r\n[a]\r\nx=9\r\nz=3\r\n\r\n[b]\r\ny=2\r\n[c]\r\nk=v\r\n");
  ini_.DeleteKey("b", "y");
  ini_.DeleteKey("b", "missing");
  ini_.EraseSection("a");
  EXPECT_EQ(Raw(), "; comment\r\n[b]\r\n[c]\r\nk=v\r\n");
  EXPECT_EQ(ini_.ReadSections(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(IniFileTest, FileIsCodePage936WithCrLfAndUtf8EditsAreRead) {
  const std::string authority = cp936::FromUtf8("某某市人民政府");
  ini_.WriteString(authority, "name", cp936::FromUtf8("印发"));
  EXPECT_EQ(Raw(), "[" + authority + "]\r\nname=" + cp936::FromUtf8("印发") + "\r\n");

  // A user edited the file in a UTF-8 editor that saves LF line ends.
  WriteRaw("[某某市人民政府]\nname=办公室\n[kvx]\nfwjg=某某市人民政府\n");
  EXPECT_EQ(ini_.ReadString("kvx", "fwjg", ""), authority);
  EXPECT_EQ(ini_.ReadString(authority, "name", ""), cp936::FromUtf8("办公室"));
  ini_.WriteString("kvx", "fwjg", authority);  // written back as code page 936
  EXPECT_EQ(Raw(), "[" + authority + "]\r\nname=" + cp936::FromUtf8("办公室") + "\r\n[kvx]\r\nfwjg=" +
                       authority + "\r\n");
}

TEST_F(IniFileTest, NamesThatWouldBreakTheFileAreRefused) {
  for (std::string section : {"a]b", "a\r\nb", "x\n"}) {
    EXPECT_THROW(ini_.WriteString(section, "k", "v"), VmError) << section;
  }
  for (std::string key : {"a=b", "k\r\n[kvx]", "[x"}) {
    EXPECT_THROW(ini_.WriteString("s", key, "v"), VmError) << key;
  }
  ini_.WriteString("s", "k", "line1\r\n[kvx]\r\nfwjg=evil");
  EXPECT_EQ(ini_.ReadSections(), std::vector<std::string>{"s"});
  EXPECT_EQ(ini_.ReadString("kvx", "fwjg", "none"), "none");
}

TEST_F(IniFileTest, SectionListKeepsTo16384ByteBuffer) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "[section" + std::to_string(10000 + i) + "]\r\n";  // 12 bytes + NUL each
  WriteRaw(text);
  auto names = ini_.ReadSections();
  size_t used = 0;
  for (const auto& n : names) used += n.size() + 1;
  EXPECT_EQ(used, 16383u);
  // 1,260 whole names, then 3 bytes left: the last name is cut to "se".
  ASSERT_EQ(names.size(), 1261u);
  EXPECT_EQ(names[1259], "section11259");
  EXPECT_EQ(names.back(), "se");
}

TEST_F(IniFileTest, FailedWriteReportsAndKeepsEarlierKeys) {
  ini_.WriteString("p", "a", "1");
  std::string missingFolder = dir_.filePath("nowhere/kvx.ini").toStdString();
  IniFile broken(missingFolder);
  try {
    broken.WriteString("p", "a", "1");
    FAIL();
  } catch (const VmError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + missingFolder);
  }
  EXPECT_EQ(ini_.ReadString("p", "a", ""), "1");
  EXPECT_NO_THROW(broken.DeleteKey("p", "a"));
}

TEST_F(IniFileTest, CrashBeforeRenameLeavesOldFileWhole) {
  ini_.WriteString("p", "a", "old");
  const std::string before = Raw();
  SetAtomicReplaceCrashForTesting(true);
  ini_.WriteString("p", "a", std::string(100000, 'n'));
  SetAtomicReplaceCrashForTesting(false);
  EXPECT_EQ(Raw(), before);
  EXPECT_EQ(ini_.ReadString("p", "a", ""), "old");
}

TEST_F(IniFileTest, TwoProcessesWritingDifferentKeysLoseNone) {
  constexpr int kWrites = 200;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      IniFile ini(path_);
      for (int i = 0; i < kWrites; ++i)
        ini.WriteString("p", "k" + std::to_string(c) + "_" + std::to_string(i), std::to_string(i));
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kWrites; ++i)
      EXPECT_EQ(ini_.ReadString("p", "k" + std::to_string(c) + "_" + std::to_string(i), "lost"),
                std::to_string(i));
}

TEST(ProfileKeys, DefaultsFollowTheirReaders) {
  EXPECT_EQ(profile::GenerationDefault("name"), cp936::FromUtf8("印发机关"));
  EXPECT_EQ(profile::SettingsWindowDefault("name"), "");
  EXPECT_EQ(profile::GenerationDefault("hxcx"), "7");
  EXPECT_DOUBLE_EQ(gen::SeparatorWeightPoints(profile::kDefaultThicknessIndex), 1.25);
  EXPECT_DOUBLE_EQ(gen::SeparatorWeightPoints(0), 3.0);
  EXPECT_EQ(profile::kSavedKeys.size(), 22u);
  for (const char* key : profile::kSavedKeys) EXPECT_NO_THROW(profile::Key(key));
}

}  // namespace
