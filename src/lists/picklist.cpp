#include "lists/picklist.h"

#include "platform/errors.h"
#include "platform/files.h"

PickList ParsePickList(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  PickList entries;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      entries.emplace_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) entries.emplace_back(text.substr(start));
  return entries;
}

std::string FormatPickList(const PickList& entries) {
  std::string text;
  for (const auto& entry : entries) {
    text += entry;
    text += "\r\n";
  }
  return text;
}

PickList LoadPickList(const std::string& path) {
  int error = 0;
  auto bytes = ReadFileBytes(path, &error);
  if (!bytes) throw VmError(CannotOpenFileMessage(path, SystemReason(error)));
  return ParsePickList(*bytes);
}

void SavePickList(const std::string& path, const PickList& entries) {
  if (int error = ReplaceFileAtomically(path, FormatPickList(entries)))
    throw VmError(CannotCreateFileMessage(path, SystemReason(error)));
}
