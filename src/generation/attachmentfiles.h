#pragma once
// Reading the attachment files for the attachment pages, each as lines
// (ReadFileLines). Reading never stops the run: a failure leaves no lines
// and names its reason, for the warning after the run.
#include <string>
#include <vector>

struct AttachmentText {
  std::vector<std::string> lines;  // code page 936
  std::string failure;             // UTF-8; empty when the file was read
};

AttachmentText ReadAttachment(const std::string& pathUtf8);

// The scratch editor's whole text: the lines separated by CR LF.
std::string AttachmentPageText(const std::vector<std::string>& lines);
