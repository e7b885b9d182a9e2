/*
 * Reads and writes pick-list files. Loading reads the file's bytes and splits them into entries;
 * saving formats each entry with CR LF and replaces the file in one step. Failures become
 * `VmError`s that carry the system's reason.
 */
#include "lists/picklist.h"

#include <cerrno>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linetext.h"

// When there is no NUL, `find` returns npos and `substr` keeps the whole text.
PickList ParsePickList(std::string_view text) { return SplitLines(text.substr(0, text.find('\0'))); }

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
  // A list never saved yet (the signers' list before its first "…") is
  // an empty list.
  if (!bytes && error == ENOENT) return {};
  if (!bytes) throw VmError(CannotOpenFileMessage(path, SystemReason(error)));
  return ParsePickList(*bytes);
}

void SavePickList(const std::string& path, const PickList& entries) {
  // A nonzero return from `ReplaceFileAtomically` is the error code that is reported.
  if (int error = ReplaceFileAtomically(path, FormatPickList(entries)))
    throw VmError(CannotCreateFileMessage(path, SystemReason(error)));
}
