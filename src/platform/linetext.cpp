#include "platform/linetext.h"

ControlCharMargins ControlCharMarginsOf(std::string_view line) {
  auto control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  ControlCharMargins margins;
  while (margins.lead < line.size() && control(line[margins.lead])) ++margins.lead;
  while (margins.trail < line.size() - margins.lead && control(line[line.size() - 1 - margins.trail]))
    ++margins.trail;
  return margins;
}

std::string TrimControlChars(std::string_view line) {
  const ControlCharMargins margins = ControlCharMarginsOf(line);
  return std::string(line.substr(margins.lead, line.size() - margins.lead - margins.trail));
}

std::string ParagraphLine(std::string_view paragraph) {
  const ControlCharMargins margins = ControlCharMarginsOf(paragraph);
  std::string_view line = paragraph.substr(margins.lead, paragraph.size() - margins.lead - margins.trail);
  while (line.starts_with(kIdeographicSpace)) line.remove_prefix(kIdeographicSpace.size());
  return std::string(line);
}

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

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

size_t CountLines(std::string_view text) {
  size_t lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines + (!text.empty() && text.back() != '\n' && text.back() != '\r');
}
