/*
 * Tests the cp936 conversions between UTF-8 and GBK bytes. Characters outside GBK keep their
 * four-byte GB18030 form both ways. Bad input becomes U+FFFD in one direction and a "?" per
 * unreadable byte in the other, never an error. FromTextFile picks the encoding of a file's bytes
 * and returns nullopt for bytes that are not text. Further checks find characters outside GBK, and
 * ASCII characters only where they stand whole. StrToInt, StrToInt64 and StrToIntDef accept
 * decimal and hex and refuse rather than wrap out-of-range values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
  // Each case is checked in both directions, so the conversion must be lossless both ways for
  // these characters.
  for (const auto& c : cases) {
    EXPECT_EQ(cp936::FromUtf8(c.utf8), c.gbk) << c.utf8;
    EXPECT_EQ(cp936::ToUtf8(c.gbk), c.utf8) << c.utf8;
  }
}

TEST(CodePage, BadInputIsReplacedNotFatal) {
  // "\xEF\xBF\xBD" is the UTF-8 form of U+FFFD, the Unicode replacement character.
  EXPECT_EQ(cp936::ToUtf8(std::string("a\xFF" "b")), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(cp936::ToUtf8(std::string("a\xD6")), "a\xEF\xBF\xBD");  // cut-off lead byte
  // In this direction a truncated UTF-8 sequence becomes "?" rather than the replacement
  // character.
  EXPECT_EQ(cp936::FromUtf8(std::string("x\xC3")), "x?");
  // Both bytes of the cut three-byte sequence become "?", and the "y" after them is still read.
  EXPECT_EQ(cp936::FromUtf8(std::string("x\xE4\xB8y")), "x??y");  // each unreadable byte
}

TEST(CodePage, FileTextIsUtf8OnlyWhenValid) {
  // A leading UTF-8 byte-order mark is dropped before the text is converted.
  EXPECT_EQ(cp936::FromFileText("\xEF\xBB\xBF" "中"), "\xD6\xD0");
  EXPECT_EQ(cp936::FromFileText("中"), "\xD6\xD0");
  // Bytes that are not valid UTF-8 are taken as already GB18030 and returned unchanged; plain
  // ASCII is valid both ways.
  EXPECT_EQ(cp936::FromFileText("\xD6\xD0"), "\xD6\xD0");  // GB18030 bytes stay
  EXPECT_EQ(cp936::FromFileText("plain"), "plain");
}

// Attachment text files: what each encoding's bytes read as, and which
// files are not text at all. Byte values from the Unicode and GB 18030
// code tables.
TEST(CodePage, TextFilesByEncodingAndFilesThatAreNotText) {
  // An empty gbk marks bytes that FromTextFile must refuse as not text.
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> gbk;
  };
  const std::string zhong = "\xD6\xD0", wen = "\xCE\xC4";  // 中文 in GBK
  const Case cases[] = {
      {"UTF-16LE with its mark", std::string("\xFF\xFE\x2D\x4E\x87\x65\x0D\x00\x0A\x00" "a\x00", 12),
       zhong + wen + "\r\na"},
      {"UTF-16BE with its mark", std::string("\xFE\xFF\x4E\x2D\x65\x87", 6), zhong + wen},
      {"UTF-16LE emoji (surrogate pair)", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), std::string("\x94\x39\xFC\x36")},
      {"UTF-8 with its mark", "\xEF\xBB\xBF中文", zhong + wen},
      {"UTF-8", "中文\tx", zhong + wen + "\tx"},
      {"GBK", zhong + wen + "\r\n", zhong + wen + "\r\n"},
      {"NUL bytes dropped, the text after them kept", std::string("ab\0cd\0\0\xD6\xD0", 9), "abcd" + zhong},
      {"form feed and vertical tab are text", "a\fb\vc", "a\fb\vc"},
      {"empty", "", ""},
      {"PNG signature", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), std::nullopt},
      {"a program's bytes", std::string("\x7F" "ELF\x02\x01\x01\0", 8), std::nullopt},
      {"escape character", "text\x1B[0m", std::nullopt},
      {"a lone lead byte is no GBK character", "ab\xD6", std::nullopt},
      {"0xFF is no GBK byte", "ab\xFF" "cd", std::nullopt},
      {"UTF-16 with a lone surrogate", std::string("\xFF\xFE\x3D\xD8" "a\x00", 6), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cp936::FromTextFile(c.bytes), c.gbk) << c.what;
}

// Characters outside GBK are found whole, and "^" or "|" only where they
// stand as characters: 癪 (B0 5E) and 皘 (B0 7C) carry them as second bytes.
TEST(CodePage, CharactersOutsideGbkAndAsciiCharactersFoundByCharacter) {
  const std::string outside1 = "\x95\x32\x82\x36", emoji = "\x94\x39\xFC\x36";  // U+20000, U+1F600
  // Results come back as UTF-8, each character once, in order of first appearance: outside1 occurs
  // twice but is listed once.
  EXPECT_EQ(cp936::CharactersOutsideGbk("a" + outside1 + "\xD6\xD0" + emoji + outside1),
            (std::vector<std::string>{"\xF0\xA0\x80\x80", "\xF0\x9F\x98\x80"}));
  // B0 5E is a whole GBK character, so its ASCII-valued second byte counts as no ASCII character.
  EXPECT_TRUE(cp936::CharactersOutsideGbk("\xD6\xD0\xB0\x5E abc").empty());

  struct Case { std::string gbk; bool holds; };
  const Case cases[] = {
      {"a^b", true}, {"a|b", true}, {"\xB0\x5E\xB0\x7C", false}, {"\xB0\x5E^", true},
      {outside1 + "|", true}, {"plain", false}, {"", false},
  };
  // Holds only when "^" or "|" stands as a character of its own; the trailing "^" after B0 5E
  // makes that case true.
  for (const Case& c : cases) EXPECT_EQ(cp936::ContainsAsciiOf(c.gbk, "^|"), c.holds) << cp936::ToUtf8(c.gbk);
}

// "0x" and "$" both mark hex, so "$10" is 16. "2147483648" is 2^31, one past the int maximum, and
// is refused. "0x" with no digits is refused too.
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
  // StrToIntDef returns the default where StrToInt would throw.
  EXPECT_EQ(StrToIntDef("abc", 7), 7);
}

// Texts whose digits would wrap round an unchecked multiplication: 2^64 and
// its multiples land on small numbers, 2^32 + 5 on 5.
TEST(IntegerConversion, OutOfRangeIsRefusedNeverWrapped) {
  // fitsInt64 picks between expecting the value and expecting the refusal message.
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
  // The int minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in
  // an int; one below it is refused.
  EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(StrToIntDef("-2147483649", 7), 7);
}
