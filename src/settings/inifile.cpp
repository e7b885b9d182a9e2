#include "settings/inifile.h"

#include <cerrno>
#include <functional>
#include <optional>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linetext.h"

namespace {

// The file as lines, without their line ends.
using Lines = std::vector<std::string>;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) { return IniFile::SameName(a, b); }

std::string ShownName(std::string_view name) { return cp936::ToUtf8(name); }

// A file whose bytes are no INI text in code page 936 or UTF-8: UTF-16 or
// UTF-32 (byte-order mark, NUL bytes) or binary data. Its lines would be
// garbage, and writing them back would destroy it.
bool IsText(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return false;
  return bytes.find('\0') == std::string_view::npos;
}

[[noreturn]] void RefuseNonText(const std::string& path) {
  throw VmError("设置文件“" + path +
                "”不是程序能读的文本文件（UTF-16 编码或含有零字节），程序不会读取或改写它。"
                "请用文本编辑器将它另存为 UTF-8 或 GBK 编码的文本后重试。");
}

// The reason of a failed write in the system's words. A missing folder is
// named itself: the settings file's own absence is no fault.
std::string WriteFailureReason(const std::string& path, int error) {
  if (error == ENOENT) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return folder + ": " + SystemReason(error);
  }
  return SystemReason(error);
}

// The file's text in code page 936, as lines: a file that a Linux editor
// saved as UTF-8 (with a byte-order mark, or valid UTF-8 with non-ASCII
// text) is converted; everything else is taken as it is.
Lines TextLines(std::string_view bytes) { return SplitLines(cp936::FromFileText(bytes)); }

// The lines for a read: a missing or unreadable file reads as empty; a file
// that is not text is refused.
Lines ReadLines(const std::string& path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return {};
  if (!IsText(*bytes)) RefuseNonText(path);
  return TextLines(*bytes);
}

// The lines for an update: only a missing file starts empty. A file that
// exists and cannot be read, or is not text, fails the update and is left
// as it is.
Lines ReadLinesForUpdate(const std::string& path) {
  int error = 0;
  auto bytes = ReadFileBytes(path, &error);
  if (!bytes) {
    if (error == ENOENT) return {};
    throw VmError(UnableToWriteMessage(path, WriteFailureReason(path, error)));
  }
  if (!IsText(*bytes)) RefuseNonText(path);
  return TextLines(*bytes);
}

// Name of the section that the line opens, if it is a section line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key, value;
};

std::optional<KeyLine> KeyOf(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view key = Trim(line.substr(0, eq));
  if (!key.empty() && key.front() == ';') return std::nullopt;  // a comment line
  return KeyLine{key, Trim(line.substr(eq + 1))};
}

// Line range of a section: the section line and the lines up to the next
// section line.
struct SectionRange {
  size_t header, end;
};

std::optional<SectionRange> FindSection(const Lines& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    auto name = SectionOf(lines[i]);
    if (!name || !SameName(*name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !SectionOf(lines[end])) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const Lines& lines, const SectionRange& range, std::string_view key) {
  for (size_t i = range.header + 1; i < range.end; ++i) {
    auto kv = KeyOf(lines[i]);
    if (kv && SameName(kv->key, key)) return i;
  }
  return std::nullopt;
}

std::string Join(const Lines& lines) {
  std::string text;
  size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// One locked read-modify-write of the file. `change` returns false when
// there is nothing to write. Temporary files that a killed copy of the
// program left behind are removed while the lock is held.
void Update(const std::string& path, const std::function<bool(Lines&)>& change) {
  FileLock lock(path);
  RemoveStaleTemporaryFiles(path);
  Lines lines = ReadLinesForUpdate(path);
  if (!change(lines)) return;
  if (int error = ReplaceFileAtomically(path, Join(lines)))
    throw VmError(UnableToWriteMessage(path, WriteFailureReason(path, error)));
}

// The line that stores `value` under `key`. A line break inside a value
// would start a new line of the file: it is stored as a blank.
std::string KeyLineText(std::string_view key, std::string_view value) {
  std::string line = std::string(key) + "=";
  for (char c : value) line += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
  return line;
}

void CheckStorable(std::string_view section, std::string_view key) {
  if (!IniFile::IsStorableSectionName(section))
    throw VmError("The name \"" + ShownName(section) +
                  "\" cannot be stored in the settings file: it contains \"]\" or a line break.");
  if (!IniFile::IsStorableKeyName(key))
    throw VmError("The key \"" + ShownName(key) +
                  "\" cannot be stored in the settings file: it contains \"=\" or a line break.");
}

// Sets the key line in `lines`: in place, else after the section's last
// non-blank line, else in a new section at the end.
void SetKeyLine(Lines& lines, std::string_view section, std::string_view key, const std::string& line) {
  auto range = FindSection(lines, section);
  if (!range) {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(line);
    return;
  }
  if (auto at = FindKey(lines, *range, key)) {
    lines[*at] = line;
    return;
  }
  size_t insert = range->end;
  while (insert > range->header + 1 && Trim(lines[insert - 1]).empty()) --insert;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), line);
}

std::optional<std::string> ValueIn(const Lines& lines, std::string_view section, std::string_view key) {
  auto range = FindSection(lines, section);
  if (!range) return std::nullopt;
  auto at = FindKey(lines, *range, key);
  if (!at) return std::nullopt;
  return std::string(KeyOf(lines[*at])->value.substr(0, IniFile::kMaxValueBytes));
}

}  // namespace

bool IniFile::SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string IniFile::StoredName(std::string_view name) { return std::string(Trim(name)); }

bool IniFile::IsStorableSectionName(std::string_view name) {
  return name.find_first_of(std::string_view("\r\n]\0", 4)) == std::string_view::npos;
}

bool IniFile::IsStorableKeyName(std::string_view name) {
  std::string_view trimmed = Trim(name);
  return name.find_first_of(std::string_view("\r\n=\0", 4)) == std::string_view::npos &&
         (trimmed.empty() || (trimmed.front() != '[' && trimmed.front() != ';'));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  return ValueIn(ReadLines(path_), section, key).value_or(std::string(fallback));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  std::string text = ReadString(section, key, "");
  if (text.empty()) return fallback;
  return StrToIntDef(text, fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const {
  return FindSection(ReadLines(path_), section).has_value();
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  CheckStorable(section, key);
  const std::string line = KeyLineText(key, value);
  Update(path_, [&](Lines& lines) {
    SetKeyLine(lines, section, key, line);
    return true;
  });
}

std::string IniFile::UpdateString(std::string_view section, std::string_view key, std::string_view fallback,
                                  const std::function<std::string(const std::string&)>& next) {
  section = Trim(section);
  key = Trim(key);
  CheckStorable(section, key);
  std::string written;
  Update(path_, [&](Lines& lines) {
    written = next(ValueIn(lines, section, key).value_or(std::string(fallback)));
    SetKeyLine(lines, section, key, KeyLineText(key, written));
    return true;
  });
  return written;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  // The list buffer holds each name and a zero byte, then a final zero.
  size_t room = kSectionListBufferBytes - 1;
  for (const auto& line : ReadLines(path_)) {
    auto name = SectionOf(line);
    if (!name) continue;
    bool seen = false;
    for (const auto& n : names) seen = seen || SameName(n, *name);
    if (seen) continue;
    if (name->size() + 1 <= room) {
      names.emplace_back(*name);
      room -= name->size() + 1;
    } else {
      if (room > 1) names.emplace_back(name->substr(0, room - 1));
      break;
    }
  }
  return names;
}

void IniFile::EraseSection(std::string_view section) {
  Update(path_, [&](Lines& lines) {
    bool changed = false;
    while (auto range = FindSection(lines, section)) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                  lines.begin() + static_cast<std::ptrdiff_t>(range->end));
      changed = true;
    }
    return changed;
  });
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  try {
    Update(path_, [&](Lines& lines) {
      auto range = FindSection(lines, section);
      if (!range) return false;
      auto at = FindKey(lines, *range, key);
      if (!at) return false;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
      return true;
    });
  } catch (const VmError&) {
    // Deleting a key never reports a failure; the file stays as it was.
  }
}

void IniFile::RemoveStaleTemporaryFiles() {
  FileLock lock(path_);
  ::RemoveStaleTemporaryFiles(path_);
}
