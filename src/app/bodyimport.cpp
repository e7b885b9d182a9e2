#include "app/bodyimport.h"

#include <cerrno>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"

std::string LowerFileExtension(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string();
  std::string extension(name.substr(dot));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

std::string BodyLineOfParagraph(std::string_view paragraph) {
  auto low = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t begin = 0;
  size_t end = paragraph.size();
  while (begin < end && low(paragraph[begin])) ++begin;
  while (end > begin && low(paragraph[end - 1])) --end;
  std::string_view line = paragraph.substr(begin, end - begin);
  static constexpr std::string_view kIdeographicSpace = "\xA1\xA1";
  while (line.substr(0, 2) == kIdeographicSpace) line.remove_prefix(2);
  return std::string(line);
}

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
    body += BodyLineOfParagraph(paragraphs[i]);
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
