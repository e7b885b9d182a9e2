#include "app/entryrules.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "generation/composition.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linetext.h"
#include "support/gbk.h"

namespace {
}  // namespace

// The number fields (year, serial, copies, copy number) hold digits only.
TEST(KeyFilter, LetsThroughDigitsAndBackspaceOnly) {
  for (char32_t c : std::u32string_view(U"0123456789\b")) EXPECT_TRUE(KeyFilterAccepts(c)) << int(c);
  for (char32_t c : std::u32string_view(U".aZ -+,\t\r\x01\x16\x7f\u4e2d\uff10\u3000")) EXPECT_FALSE(KeyFilterAccepts(c)) << int(c);
}

TEST(BodyLineTrimming, StripsControlCharactersButNotTheIdeographicSpace) {
  struct Case { std::string line, trimmed; };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"  \tabc \t\r", "abc"},
      {std::string("\x01\x1f x \x7f", 6), "x \x7f"},  // 127 is above 32
      {G("　正文　"), G("　正文　")},
      {G(" 　正文 "), G("　正文")},
      {G("\t二级标题"), G("二级标题")},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimControlChars(c.line), c.trimmed) << c.line;
}

TEST(DateDefaults, PrintingDateIsEighteenBytesAndYearsRunFrom2007ToNextYear) {
  struct Case { int y, m, d; const char* printing; int month, day; };
  const Case cases[] = {
      {2024, 10, 12, "2024年10月12日印发", 9, 11},
      {2024, 3, 12, " 2024年3月12日印发", 2, 11},
      {2024, 10, 5, " 2024年10月5日印发", 9, 4},
      {2024, 3, 5, "  2024年3月5日印发", 2, 4},
      {2026, 12, 31, "2026年12月31日印发", 11, 30},
  };
  for (const auto& c : cases) {
    gen::DateDefaults d = gen::MakeDateDefaults({c.y, c.m, c.d});
    EXPECT_EQ(d.printingDate, G(c.printing));
    EXPECT_EQ(d.printingDate.size(), 18u);
    EXPECT_EQ(d.numberYear, std::to_string(c.y));
    EXPECT_EQ(d.monthIndex, c.month);
    EXPECT_EQ(d.dayIndex, c.day);
    ASSERT_EQ(d.yearItems.size(), static_cast<size_t>(c.y + 1 - 2007 + 1));
    EXPECT_EQ(d.yearItems.front(), G("二○○七年"));
    EXPECT_EQ(d.yearIndex, c.y - 2007);
  }
  gen::DateDefaults d = gen::MakeDateDefaults({2026, 1, 1});
  EXPECT_EQ(d.yearItems[d.yearIndex], G("二○二六年"));
  EXPECT_EQ(d.yearItems.back(), G("二○二七年"));
  // A clock set before 2007 still finds its own year in the box.
  gen::DateDefaults early = gen::MakeDateDefaults({2001, 6, 1});
  EXPECT_EQ(early.yearItems[early.yearIndex], G("二○○一年"));
  EXPECT_EQ(early.yearItems.back(), G("二○○二年"));
  // A request file's year wording finds the same item as the window's box.
  EXPECT_EQ(gen::YearBoxPosition(early.yearText, 2001), early.yearIndex);
}

TEST(SerialNumberProposal, ReadsTheSerialNumberTableAndAddsOne) {
  QTemporaryDir dir;
  std::string ini = dir.filePath("kvx.ini").toStdString();
  EXPECT_EQ(ProposeSerialNumber(ini, G("京政发")), "1");  // no settings file yet
  ASSERT_EQ(ReplaceFileAtomically(ini, G("[jg]\r\n京政发=14\r\n京政办=12.5\r\n大=2147483647\r\n")), 0);
  EXPECT_EQ(ProposeSerialNumber(ini, G("京政发")), "15");
  EXPECT_EQ(ProposeSerialNumber(ini, G("京政")), "1");
  EXPECT_EQ(ProposeSerialNumber(ini, ""), "1");
  EXPECT_EQ(ProposeSerialNumber(ini, G("大")), "2147483648");
  EXPECT_EQ(ProposeSerialNumber(ini, G(" 京政发 ")), "15");  // names match without the blanks around them
}

TEST(SerialNumberProposal, AStoredValueThatIsNoWholeNumberProposesNothingAndRaisesNothing) {
  QTemporaryDir dir;
  std::string ini = dir.filePath("kvx.ini").toStdString();
  ASSERT_EQ(ReplaceFileAtomically(ini, G("[jg]\r\n京政办=12.5\r\n示政发=十三\r\n空=\r\n大=2147483648\r\n")), 0);
  for (const char* code : {"京政办", "示政发", "空", "大"}) {
    std::string proposed = "unset";
    EXPECT_NO_THROW(proposed = ProposeSerialNumber(ini, G(code))) << code;
    EXPECT_EQ(proposed, "") << code;
  }
  // A settings file that is no text at all: nothing proposed, nothing raised
  // (the run and the settings window report it).
  ASSERT_EQ(ReplaceFileAtomically(ini, std::string("\xFF\xFE[\0j\0g\0]\0", 10)), 0);
  EXPECT_EQ(ProposeSerialNumber(ini, G("京政办")), "");
}
