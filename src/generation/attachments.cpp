#include "generation/attachments.h"

#include <exception>

#include "lists/picklist.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linetext.h"
#include "wordprocessor/wordprocessor.h"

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
    if (LowerFileExtension(path) == ".txt") {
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
      result.lines.push_back(ParagraphLine(paragraphs.Item(i).Range().Text()));
    reader.Quit(wp::wdDoNotSaveChanges);
  } catch (const std::exception& error) {
    result.failure = error.what();
  }
  return result;
}
