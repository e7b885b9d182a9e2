#pragma once
// The settings file: an INI file in code page 936 with CR LF line ends.
//
// Every operation reads the file afresh and every write is a separate,
// complete update of the file on disk (temporary file, then rename, under an
// advisory lock), so two running copies of the program never lose each
// other's keys and a crash never leaves a half-written file. Section and key
// names match without regard to ASCII case; the first occurrence counts.
// Names and values are code page 936 bytes; the path is a file-system path.
#include <string>
#include <string_view>
#include <vector>

class IniFile {
 public:
  static constexpr size_t kMaxValueBytes = 2047;
  static constexpr size_t kSectionListBufferBytes = 16384;

  explicit IniFile(std::string path) : path_(std::move(path)) {}
  const std::string& FileName() const { return path_; }

  // The value after the first "=", without surrounding blanks, at most 2,047
  // bytes; `fallback` when the file, the section or the key is missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // Decimal, or hexadecimal after "0x"; `fallback` for anything else.
  int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
  // Any integer other than 0 is true; `fallback` when not an integer.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
  bool SectionExists(std::string_view section) const;

  // Replaces the key's value where it stands, or appends the key to its
  // section, or appends the section. Fails with "Unable to write to %s".
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Section names in file order, as the 16,384-byte list buffer holds them.
  std::vector<std::string> ReadSections() const;
  // Removes the section line and its keys. Fails with "Unable to write to %s".
  void EraseSection(std::string_view section);
  // Removes the key's line; never reports a failure.
  void DeleteKey(std::string_view section, std::string_view key);

  // Whether a name can be stored as a section or key name without breaking
  // the file's lines; the writers refuse other names with a clear error.
  static bool IsStorableSectionName(std::string_view name);
  static bool IsStorableKeyName(std::string_view name);

 private:
  std::string path_;
};
