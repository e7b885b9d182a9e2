#include "app/bodyimport.h"

#include <cerrno>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linetext.h"

std::string BodyOfTextFile(std::string_view bytes) {
  std::string text = cp936::FromFileText(bytes);
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  std::string body;
  body.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      body.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      body.push_back(text[i]);
    }
  }
  if (!body.empty() && body.back() == '\n') body.pop_back();
  return body;
}

std::string BodyOfParagraphs(const std::vector<std::string>& paragraphs) {
  std::string body;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) body.push_back('\n');
    body += ParagraphLine(paragraphs[i]);
  }
  return body;
}

std::string ReadBodyImport(const std::string& path) {
  if (LowerFileExtension(path) == ".txt") {
    int error = 0;
    std::optional<std::string> bytes = ReadFileBytes(path, &error);
    if (!bytes) throw VmError(CannotOpenFileMessage(path, SystemReason(error)));
    return BodyOfTextFile(*bytes);
  }
  return BodyOfParagraphs(ReadDocumentParagraphs(path));
}
