#pragma once
// Whole-file reads and atomic replacement. Paths are the file system's own
// bytes (UTF-8 on Linux).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Writes all of `bytes` to `fd`, again after an interruption; 0 or the
// errno of the failure.
int WriteAll(int fd, std::string_view bytes);

// Reads the whole file. On failure returns nullopt and sets `errnoOut`.
// The file is opened without blocking (a FIFO never holds the read up), and
// only a regular file is read: a folder gives EISDIR, any other kind of file
// (a device such as /dev/zero, a FIFO, a socket) EINVAL, and a file longer
// than `maxBytes` EFBIG, before it is read.
std::optional<std::string> ReadFileBytes(const std::string& path, int* errnoOut = nullptr,
                                         size_t maxBytes = SIZE_MAX - 1);

// Reads a regular file that a step takes in, as ReadFileBytes does, but
// never more than `maxBytes`: a longer file is refused before it is read,
// with `tooLargeMessage`. Other failures give "Cannot open file "%s".
// <reason>".
std::string ReadInputFile(const std::string& path, size_t maxBytes, const std::string& tooLargeMessage);

// Replaces the file's content with `bytes` so that the file on disk is
// always either the old or the new content: writes a temporary file beside
// it, flushes it, and renames it over the old one. Returns 0 or the errno of
// the failure (the old file is then untouched).
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// As ReplaceFileAtomically, without waiting for the disk: for a scratch
// file that nothing needs after a crash of the machine (a conversion's
// input, the converter's state), written where each write counts.
int ReplaceScratchFile(const std::string& path, std::string_view bytes);

// Writes `bytes` to a new temporary file "<path>.tmp<pid>-<random>" beside
// `path`, flushed to disk, with the permissions of the file at `path` when
// there is one. Returns 0 and sets `temporary`, or the errno of the failure
// (nothing is left behind then). The file at `path` is not touched.
int WriteTemporaryFileBeside(const std::string& path, std::string_view bytes, std::string& temporary);

// Whether a file can be written at `path` the way ReplaceFileAtomically
// and WriteTemporaryFileBeside write it: a temporary file is made beside it
// and removed. Returns 0 or the errno (EISDIR when `path` is a folder).
int CheckCanWriteBeside(const std::string& path);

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
