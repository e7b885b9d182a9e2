/*
 * Tests the pick-list text format and its file round trip. ParsePickList splits at CR LF, LF or a
 * lone CR. It keeps empty entries between breaks, and a final break adds no entry. Text from a NUL
 * byte onward is dropped. FormatPickList ends every entry with CR LF. The file test loads an LF
 * file and saves it to get CR LF back. A list not yet saved loads as empty, and a folder or an
 * unreachable path throws VmError naming the path.
 */
#include "lists/picklist.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/errors.h"
#include "platform/files.h"

TEST(PickListFormat, SplitsAtEveryLineBreakKeepsEmptyEntries) {
  struct Case { std::string text; PickList entries; };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\r\n\r\n", {"a", ""}},
      {std::string("a\r\nb\0c\r\n", 8), {"a", "b"}},
      {" x \r\nx\r\n", {" x ", "x"}},
  };
  // Streaming the text into the failure message names the case that failed.
  for (const auto& c : cases) EXPECT_EQ(ParsePickList(c.text), c.entries) << c.text;
  EXPECT_EQ(FormatPickList({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(FormatPickList({}), "");
}

TEST(PickListFile, SavesWithCrLfAndReportsFailures) {
  QTemporaryDir dir;
  std::string path = dir.filePath("kvx.ini.jg").toStdString();
  // The file is written with bare LF so that the save below has to turn each break into CR LF.
  ASSERT_EQ(ReplaceFileAtomically(path, "x\ny\n"), 0);
  PickList entries = LoadPickList(path);
  SavePickList(path, entries);
  EXPECT_EQ(ReadFileBytes(path), "x\r\ny\r\n");

  // A list not saved yet is an empty one; a folder in its place is refused.
  EXPECT_EQ(LoadPickList(dir.filePath("kvx.ini.qf").toStdString()), PickList{});
  std::string folder = dir.filePath("kvx.ini.fs").toStdString();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  try {
    LoadPickList(folder);
    FAIL();
  } catch (const VmError& e) {
    // Only the start of the message is compared; whatever follows the path is not checked.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + folder + "\".", 0), 0u) << e.what();
  }
  std::string unwritable = dir.filePath("no/such/folder.jg").toStdString();
  try {
    SavePickList(unwritable, {"a"});
    FAIL();
  } catch (const VmError& e) {
    // The whole message is compared, including the system's text for the missing folder.
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + unwritable + "\". No such file or directory");
  }
}
