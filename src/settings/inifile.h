#pragma once
// The settings file: an INI file in code page 936 with CR LF line ends.
//
// Every operation reads the file afresh and every write is a separate,
// complete update of the file on disk (temporary file, then rename, under an
// advisory lock), so two running copies of the program never lose each
// other's keys and a crash never leaves a half-written file. Section and key
// names match without regard to ASCII case and without the blanks around
// them, the same for the names in the file and the names asked for, and are
// stored without those blanks; the first occurrence counts.
// Names and values are code page 936 bytes; the path is a file-system path.
//
// A file that is missing or cannot be read reads as empty. A file that is
// not text (UTF-16, NUL bytes) is refused by every operation with an error
// that names it. A write never replaces a file that exists but cannot be
// read: it fails, and the file stays as it is.
#include <functional>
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
  // section, or appends the section. Fails with "Unable to write to %s."
  // and the system's reason.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Reads the key's value (`fallback` when missing) and writes what `next`
  // makes of it, in one locked update: no other copy of the program writes
  // between the read and the write. Returns the value written. When `next`
  // throws, nothing is written.
  std::string UpdateString(std::string_view section, std::string_view key, std::string_view fallback,
                           const std::function<std::string(const std::string&)>& next);

  // Section names in file order, as the 16,384-byte list buffer holds them.
  std::vector<std::string> ReadSections() const;
  // Removes the section line and its keys. Fails with "Unable to write to %s".
  void EraseSection(std::string_view section);
  // Removes the key's line; never reports a failure.
  void DeleteKey(std::string_view section, std::string_view key);

  // Removes the temporary files of updates whose process is gone (a copy of
  // the program killed while writing), under the file's lock.
  void RemoveStaleTemporaryFiles();

  // Whether two names are the same in the file: ASCII case and the blanks
  // around them do not count.
  static bool SameName(std::string_view a, std::string_view b);
  // The name as the file stores it: without the blanks around it.
  static std::string StoredName(std::string_view name);

  // Whether a name can be stored as a section or key name without breaking
  // the file's lines; the writers refuse other names with a clear error.
  static bool IsStorableSectionName(std::string_view name);
  static bool IsStorableKeyName(std::string_view name);

 private:
  std::string path_;
};
