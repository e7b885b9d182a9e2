#pragma once
// Conversion between Unicode and the system's code page 936 text.
//
// The system's logic keeps text as byte strings in code page 936 (GBK),
// stored as GB18030 so that every GBK character keeps its two GBK bytes and
// a character outside GBK keeps its four-byte GB18030 form instead of being
// lost. Lengths, slicing and comparisons happen on these bytes. Conversion
// takes place only at the edges: widgets, the word processor's XML and the
// desktop (file names, clipboard, dropped text).
#include <string>
#include <string_view>

namespace cp936 {

// UTF-8 to code page 936 bytes. Invalid UTF-8 sequences become '?'.
std::string FromUtf8(std::string_view utf8);

// Code page 936 bytes to UTF-8. Bytes that cannot be read become U+FFFD.
std::string ToUtf8(std::string_view gbk);

// True when the bytes form valid UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view bytes);

// True when every byte is below 0x80.
bool IsAscii(std::string_view bytes);

// Reads a text file's bytes the way a Linux user's files come: valid UTF-8
// (with or without byte-order mark) is taken as UTF-8, anything else as
// code page 936. The result is code page 936 bytes.
std::string FromFileText(std::string_view bytes);

}  // namespace cp936
