#include "settings/inifile.h"

#include <functional>
#include <optional>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

// The file as lines, without their line ends.
using Lines = std::vector<std::string>;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The file's text in code page 936: a file that a Linux editor saved as
// UTF-8 (with a byte-order mark, or valid UTF-8 with non-ASCII text) is
// converted; everything else is taken as it is.
Lines ReadLines(const std::string& path) {
  Lines lines;
  auto bytes = ReadFileBytes(path);
  if (!bytes) return lines;  // a missing or unreadable file reads as empty
  std::string text = cp936::FromFileText(*bytes);
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text, start, i - start);
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text, start);
  return lines;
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

std::string ShownName(std::string_view name) { return cp936::ToUtf8(name); }

// One locked read-modify-write of the file. `change` returns false when
// there is nothing to write.
void Update(const std::string& path, const std::function<bool(Lines&)>& change, bool reportFailure = true) {
  FileLock lock(path);
  Lines lines = ReadLines(path);
  if (!change(lines)) return;
  if (ReplaceFileAtomically(path, Join(lines)) != 0 && reportFailure)
    throw VmError(UnableToWriteMessage(path));
}

}  // namespace

bool IniFile::IsStorableSectionName(std::string_view name) {
  return name.find_first_of(std::string_view("\r\n]\0", 4)) == std::string_view::npos;
}

bool IniFile::IsStorableKeyName(std::string_view name) {
  std::string_view trimmed = Trim(name);
  return name.find_first_of(std::string_view("\r\n=\0", 4)) == std::string_view::npos &&
         (trimmed.empty() || (trimmed.front() != '[' && trimmed.front() != ';'));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  Lines lines = ReadLines(path_);
  auto range = FindSection(lines, section);
  if (!range) return std::string(fallback);
  auto at = FindKey(lines, *range, key);
  if (!at) return std::string(fallback);
  std::string_view value = KeyOf(lines[*at])->value;
  return std::string(value.substr(0, kMaxValueBytes));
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
  if (!IsStorableSectionName(section))
    throw VmError("The name \"" + ShownName(section) +
                  "\" cannot be stored in the settings file: it contains \"]\" or a line break.");
  if (!IsStorableKeyName(key))
    throw VmError("The key \"" + ShownName(key) +
                  "\" cannot be stored in the settings file: it contains \"=\" or a line break.");
  // A line break inside a value would start a new line of the file: it is
  // stored as a blank.
  std::string line = std::string(key) + "=";
  for (char c : value) line += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
  Update(path_, [&](Lines& lines) {
    auto range = FindSection(lines, section);
    if (!range) {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(line);
      return true;
    }
    if (auto at = FindKey(lines, *range, key)) {
      lines[*at] = line;
      return true;
    }
    // After the section's last non-blank line.
    size_t insert = range->end;
    while (insert > range->header + 1 && Trim(lines[insert - 1]).empty()) --insert;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), line);
    return true;
  });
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
  Update(
      path_,
      [&](Lines& lines) {
        auto range = FindSection(lines, section);
        if (!range) return false;
        auto at = FindKey(lines, *range, key);
        if (!at) return false;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
        return true;
      },
      /*reportFailure=*/false);
}
