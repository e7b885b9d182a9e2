#pragma once
// Whole-file reads and atomic replacement. Paths are the file system's own
// bytes (UTF-8 on Linux).
#include <optional>
#include <string>
#include <string_view>

// Reads the whole file. On failure returns nullopt and sets `errnoOut`.
std::optional<std::string> ReadFileBytes(const std::string& path, int* errnoOut = nullptr);

// Replaces the file's content with `bytes` so that the file on disk is
// always either the old or the new content: writes a temporary file beside
// it, flushes it, and renames it over the old one. Returns 0 or the errno of
// the failure (the old file is then untouched).
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Removes the temporary files "<path>.tmp<pid>-<random>" that
// ReplaceFileAtomically left when its process was killed while writing:
// those whose process no longer exists. Call it under the file's lock.
void RemoveStaleTemporaryFiles(const std::string& path);

// Holds an advisory exclusive lock (flock) on a lock file beside `path` for
// its lifetime, so that the read-modify-write of two running copies of the
// program never interleave.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};
