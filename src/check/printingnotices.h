#pragma once
// What LibreOffice lays out differently from the word processor that made a
// document, found in the document before it is printed, and the corrections
// made for the differences whose size is known. The notices head the
// report, in the user's words.
#include <string>
#include <string_view>
#include <vector>

namespace check {

struct PreparedDocument {
  std::string bytes;                 // what is printed: the document, corrected where the difference is known
  std::vector<std::string> notices;  // empty when LibreOffice prints it as its author did
};

// `extension` is the file's, lower case ("docx", "wps", ...).
PreparedDocument PrepareForPrinting(std::string bytes, const std::string& extension);

// Word's character pitch of a "lines and characters" grid in points: the
// font size plus charSpace in 4096ths of a point.
double GridCharacterPitch(double fontSizePt, long charSpace);

}  // namespace check
