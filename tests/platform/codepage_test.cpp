#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/errors.h"

TEST(CodePage, KeepsGbkBytesAndCharactersOutsideGbk) {
  struct Case { const char* utf8; std::string gbk; };
  const Case cases[] = {
      {"abc", "abc"},
      {"中文", std::string("\xD6\xD0\xCE\xC4")},
      {"〔2026〕", std::string("\xA1\xB2" "2026" "\xA1\xB3")},
      // U+20000 is outside GBK: it keeps its four-byte GB18030 form.
      {"\xF0\xA0\x80\x80", std::string("\x95\x32\x82\x36", 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp936::FromUtf8(c.utf8), c.gbk) << c.utf8;
    EXPECT_EQ(cp936::ToUtf8(c.gbk), c.utf8) << c.utf8;
  }
}

TEST(CodePage, BadInputIsReplacedNotFatal) {
  EXPECT_EQ(cp936::ToUtf8(std::string("a\xFF" "b")), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(cp936::ToUtf8(std::string("a\xD6")), "a\xEF\xBF\xBD");  // cut-off lead byte
  EXPECT_EQ(cp936::FromUtf8(std::string("x\xC3")), "x?");
  EXPECT_EQ(cp936::FromUtf8(std::string("x\xE4\xB8y")), "x??y");  // each unreadable byte
}

TEST(CodePage, FileTextIsUtf8OnlyWhenValid) {
  EXPECT_EQ(cp936::FromFileText("\xEF\xBB\xBF" "中"), "\xD6\xD0");
  EXPECT_EQ(cp936::FromFileText("中"), "\xD6\xD0");
  EXPECT_EQ(cp936::FromFileText("\xD6\xD0"), "\xD6\xD0");  // GB18030 bytes stay
  EXPECT_EQ(cp936::FromFileText("plain"), "plain");
}

TEST(IntegerConversion, AcceptsDecimalAndHexRejectsRest) {
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_EQ(StrToInt("0x1F"), 31);
  EXPECT_EQ(StrToInt("$10"), 16);
  EXPECT_EQ(StrToInt64("9223372036854775807"), 9223372036854775807LL);
  for (const char* bad : {"", "abc", "12a", "1.5", "2147483648", "0x"}) {
    try {
      StrToInt(bad);
      ADD_FAILURE() << bad;
    } catch (const VmError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(StrToIntDef("abc", 7), 7);
}

// Texts whose digits would wrap round an unchecked multiplication: 2^64 and
// its multiples land on small numbers, 2^32 + 5 on 5.
TEST(IntegerConversion, OutOfRangeIsRefusedNeverWrapped) {
  struct Case { const char* text; bool fitsInt64; long long value; };
  const Case cases[] = {
      {"18446744073709551616", false, 0},    // 2^64
      {"18446744073709551621", false, 0},    // 2^64 + 5
      {"36893488147419103232", false, 0},    // 2^65
      {"0x10000000000000000", false, 0},     // 2^64 in hexadecimal
      {"0x1FFFFFFFFFFFFFFFF", false, 0},
      {"-18446744073709551617", false, 0},
      {"9223372036854775808", false, 0},     // 2^63
      {"-9223372036854775809", false, 0},
      {"-9223372036854775808", true, -9223372036854775807LL - 1},
      {"0x7FFFFFFFFFFFFFFF", true, 9223372036854775807LL},
      {"4294967301", true, 4294967301LL},  // 2^32 + 5
  };
  for (const auto& c : cases) {
    if (c.fitsInt64) {
      EXPECT_EQ(StrToInt64(c.text), c.value) << c.text;
    } else {
      try {
        StrToInt64(c.text);
        ADD_FAILURE() << c.text << " was accepted";
      } catch (const VmError& e) {
        EXPECT_EQ(e.what(), "'" + std::string(c.text) + "' is not a valid integer value");
      }
    }
    // None of them is a 32-bit integer.
    EXPECT_EQ(StrToIntDef(c.text, 7), 7) << c.text;
  }
  EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(StrToIntDef("-2147483649", 7), 7);
}
