#pragma once
// Rules on one line of code page 936 text, shared by the main window, the
// body import, the attachment pages and the generation.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// How many characters of code 32 or less (spaces, tabs, CR, other control
// characters) stand at the start and at the end of `line`. These characters
// are all single bytes, so the counts hold for the line's Unicode form too.
struct ControlCharMargins {
  size_t lead = 0, trail = 0;
};
ControlCharMargins ControlCharMarginsOf(std::string_view line);

// The line without the characters of code 32 or less at both ends; the
// ideographic space "　" stays.
std::string TrimControlChars(std::string_view line);

// The ideographic space "　" in code page 936.
inline constexpr std::string_view kIdeographicSpace = "\xA1\xA1";

// A paragraph of a document as a line of text: trimmed as above, then every
// ideographic space at the start removed. The trimming comes first, so an
// ideographic space followed by an ASCII space keeps the ASCII space.
std::string ParagraphLine(std::string_view paragraph);

// The file name's extension from its last full stop, in lower case (".txt");
// empty when the file name has no full stop.
std::string LowerFileExtension(std::string_view path);

// The lines of a text: split at CR LF, at a lone CR and at a lone LF; a
// break at the very end adds no line, an empty line inside is an empty
// line. Nothing is trimmed.
std::vector<std::string> SplitLines(std::string_view text);

// How many lines SplitLines makes of `text`, counted without making them.
size_t CountLines(std::string_view text);
