#include "generation/attachments.h"

#include <exception>
#include <new>
#include <optional>

#include "lists/picklist.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linetext.h"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"

namespace {

// The lines a text holds, counted as ParsePickList splits them, before any
// line is made.
size_t LineCount(std::string_view text) {
  size_t lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines + (!text.empty() && text.back() != '\n' && text.back() != '\r');
}

}  // namespace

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
      const wp::PackageLimits limits;
      const std::string bytes =
          ReadInputFile(path, kMaxTextAttachmentBytes,
                        CannotOpenFileMessage(path, "The file is larger than " +
                                                        std::to_string(kMaxTextAttachmentBytes >> 20) +
                                                        " MB, more than an attachment's text may be."));
      std::optional<std::string> text = cp936::FromTextFile(bytes);
      if (!text) throw VmError(CannotOpenFileMessage(path, "It is not a text file (UTF-8, UTF-16 or GBK)."));
      if (LineCount(*text) > limits.maxParagraphs) {
        throw VmError(CannotOpenFileMessage(path, "The file holds more than " + std::to_string(limits.maxParagraphs) +
                                                      " lines, more than the word processor opens."));
      }
      result.lines = ParsePickList(*text);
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
  } catch (const std::bad_alloc&) {
    result.lines.clear();
    result.lines.shrink_to_fit();
    result.failure = CannotOpenFileMessage(path, "There is not enough memory to read it.");
  } catch (const std::exception& error) {
    result.failure = error.what();
  }
  return result;
}
