#pragma once
// Reading the attachment files for the attachment pages. A text file
// (".txt", in any letter case) is read directly: valid UTF-8 as UTF-8, any
// other bytes as GB18030. Any other file goes through a separate, unseen
// word-processor instance (Documents.Open), one paragraph a line, stripped
// of blanks and control characters at both ends and of leading ideographic
// spaces. Reading never stops the run: a failure leaves the lines read until
// then and names its reason, for the warning after the run.
#include <cstddef>
#include <string>
#include <vector>

// The longest text file read as an attachment.
inline constexpr size_t kMaxTextAttachmentBytes = size_t{16} << 20;

struct AttachmentText {
  std::vector<std::string> lines;  // code page 936
  std::string failure;             // UTF-8; empty when the file was read
};

AttachmentText ReadAttachment(const std::string& pathUtf8);

// The scratch editor's whole text: the lines separated by CR LF.
std::string AttachmentPageText(const std::vector<std::string>& lines);
