#include "generation/attachments.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "generation/composition.h"
#include "lists/picklist.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "wordprocessor/wordprocessor.h"

namespace {

bool IsTextFile(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".txt";
}

}  // namespace

std::string AttachmentLineFromParagraph(std::string_view paragraphText) {
  static const std::string ideographicSpace = cp936::FromUtf8("　");
  std::string line = gen::TrimControlAndBlanks(paragraphText);
  size_t start = 0;
  while (line.compare(start, ideographicSpace.size(), ideographicSpace) == 0) start += ideographicSpace.size();
  return line.substr(start);
}

std::string AttachmentPageText(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

AttachmentText ReadAttachment(const std::string& path) {
  AttachmentText result;
  try {
    if (IsTextFile(path)) {
      int err = 0;
      auto bytes = ReadFileBytes(path, &err);
      if (!bytes) throw VmError(CannotOpenFileMessage(path, SystemReason(err)));
      result.lines = ParsePickList(cp936::FromFileText(*bytes));
      return result;
    }
    // A separate instance, never the one that holds the new document.
    wp::Application reader;
    wp::Document document = reader.Documents().Open(path, /*readOnly=*/true, /*visible=*/false);
    wp::Paragraphs paragraphs = document.Paragraphs();
    const int count = paragraphs.Count();
    result.lines.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i)
      result.lines.push_back(AttachmentLineFromParagraph(paragraphs.Item(i).Range().Text()));
    reader.Quit(wp::wdDoNotSaveChanges);
  } catch (const std::exception& error) {
    result.failure = error.what();
  }
  return result;
}
