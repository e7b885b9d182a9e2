#pragma once
// Conversion between Unicode and the system's code page 936 text.
//
// The system's logic keeps text as byte strings in code page 936 (GBK),
// stored as GB18030 so that every GBK character keeps its two GBK bytes and
// a character outside GBK keeps its four-byte GB18030 form instead of being
// lost. Lengths, slicing and comparisons happen on these bytes. Conversion
// takes place only at the edges: widgets, the word processor's XML and the
// desktop (clipboard, dropped text).
//
// File paths are not text in this sense: a path stays the file system's own
// bytes (UTF-8 on Linux) from the file dialog, through the main window's
// lists, the request and the warnings, to the open() call. No path is ever
// converted to or from code page 936.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cp936 {

// UTF-8 to code page 936 bytes. Invalid UTF-8 sequences become '?'.
std::string FromUtf8(std::string_view utf8);

// Code page 936 bytes to UTF-8. Bytes that cannot be read become U+FFFD.
std::string ToUtf8(std::string_view gbk);

// True when the bytes form valid UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view bytes);

// UTF-8 as its characters, for rules that look at one character at a time;
// the way back. Only valid UTF-8 is read exactly (as FromUtf8 and ToUtf8
// give it).
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);
// The first character of UTF-8 text that an XML 1.0 document cannot hold
// (U+FFFE, U+FFFF; control characters are the writers' own concern), as
// "U+FFFF"; nothing when there is none.
std::optional<std::string> CharacterXmlCannotHold(std::string_view utf8);

// True when every byte is below 0x80.
bool IsAscii(std::string_view bytes);

// Reads a text file's bytes the way a Linux user's files come: valid UTF-8
// (with or without byte-order mark) is taken as UTF-8, anything else as
// code page 936. The result is code page 936 bytes.
std::string FromFileText(std::string_view bytes);

// Reads a text file that is to become document text (an attachment):
// UTF-16 with its byte-order mark, UTF-8 (with or without byte-order mark),
// else code page 936 (GB18030). NUL bytes are dropped, the text around them
// kept. Gives nothing when the bytes are not text: a sequence that is no
// character in the file's encoding, or a control character other than tab,
// line feed, vertical tab, form feed and carriage return (as in a picture or
// a program renamed .txt). The result is code page 936 bytes.
std::optional<std::string> FromTextFile(std::string_view bytes);

// The characters of code page 936 text that GBK cannot hold (four-byte
// GB18030 codes, such as U+20000 or emoji), each as UTF-8, in order, each
// once.
std::vector<std::string> CharactersOutsideGbk(std::string_view gbk);

// True when code page 936 text holds one of the ASCII characters `ascii` as
// a character of its own (not as the second byte of a Chinese character).
bool ContainsAsciiOf(std::string_view gbk, std::string_view ascii);

// A string literal's UTF-8 source text, as the template argument of the
// literal operator below.
template <size_t N>
struct Utf8Literal {
  char text[N];
  constexpr Utf8Literal(const char (&literal)[N]) { std::copy_n(literal, N, text); }
};

// The one way logic code writes a code page 936 text: "附件"_cp936, the
// readable UTF-8 source converted once, on first use. A byte literal (such
// as kIdeographicSpace) stands only where the bytes themselves are the
// point.
inline namespace literals {
template <Utf8Literal literal>
const std::string& operator""_cp936() {
  static const std::string text = FromUtf8(std::string_view(literal.text, sizeof literal.text - 1));
  return text;
}
}  // namespace literals

}  // namespace cp936
