#include "generation/filelines.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linetext.h"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"

void ReadDocument(const std::string& path, const std::function<void(const wp::Document&)>& read) {
  wp::Application reader;
  try {
    read(reader.Documents().Open(path, /*readOnly=*/true, /*visible=*/false));
  } catch (...) {
    reader.Quit(wp::wdDoNotSaveChanges);
    throw;
  }
  reader.Quit(wp::wdDoNotSaveChanges);
}

namespace {

// The paragraph texts of a document (ReadDocument). Each text ends with its
// paragraph mark (CR), which only ever stands at a paragraph's end.
std::vector<std::string> ReadDocumentParagraphs(const std::string& path) {
  // Gathered as one text while the document is open, and cut into
  // paragraphs only once it is closed: a document of many short paragraphs
  // is never held as a list of them beside its own XML.
  std::string texts;
  ReadDocument(path, [&](const wp::Document& document) {
    wp::Paragraphs all = document.Paragraphs();
    const int count = all.Count();
    for (int i = 1; i <= count; ++i) texts += all.Item(i).Range().Text();
  });
  std::vector<std::string> paragraphs;
  paragraphs.reserve(static_cast<size_t>(std::count(texts.begin(), texts.end(), '\r')));
  for (size_t start = 0; start < texts.size();) {
    const size_t mark = texts.find('\r', start);
    const size_t end = mark == std::string::npos ? texts.size() : mark + 1;
    paragraphs.push_back(texts.substr(start, end - start));
    start = end;
  }
  return paragraphs;
}

}  // namespace

std::vector<std::string> TextFileLines(std::string_view bytes, const std::string& path) {
  std::optional<std::string> text = cp936::FromTextFile(bytes);
  if (!text) throw VmError(CannotOpenFileMessage(path, "It is not a text file (UTF-8, UTF-16 or GBK)."));
  // Counted before any line is made: a file of line breaks alone would
  // otherwise make millions of empty strings first.
  const size_t maxLines = wp::PackageLimits().maxParagraphs;
  if (CountLines(*text) > maxLines) {
    throw VmError(CannotOpenFileMessage(
        path, "The file holds more than " + std::to_string(maxLines) + " lines, more than the word processor opens."));
  }
  return SplitLines(*text);
}

std::vector<std::string> DocumentLines(std::vector<std::string> paragraphs) {
  // Made in place: a long document's texts are not held twice.
  for (std::string& paragraph : paragraphs) paragraph = ParagraphLine(paragraph);
  return paragraphs;
}

bool IsTextFileName(const std::string& path) { return LowerFileExtension(path) == ".txt"; }

std::vector<std::string> ReadTextFileLines(const std::string& path) {
  const std::string bytes = ReadInputFile(
      path, kMaxTextFileBytes,
      CannotOpenFileMessage(path, "The file is larger than " + std::to_string(kMaxTextFileBytes >> 20) +
                                      " MB, more than a text read as lines may be."));
  return TextFileLines(bytes, path);
}

std::vector<std::string> ReadFileLines(const std::string& path) {
  if (IsTextFileName(path)) return ReadTextFileLines(path);
  return DocumentLines(ReadDocumentParagraphs(path));
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += separator;
    text += lines[i];
  }
  return text;
}
