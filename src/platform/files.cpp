/*
 * Reads and writes whole files through POSIX calls. Reads go through ReadRegularFile, which caps
 * the size; ReadFileBytes turns its failures into an errno and ReadInputFile into a VmError.
 * Writes go to a uniquely named temporary file in the same folder and are then renamed over the
 * target. RemoveStaleTemporaryFiles deletes temporaries whose process has ended. FileLock
 * serialises updates with an exclusive flock on a separate ".lock" file held for the object's
 * lifetime.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>

#include "platform/errors.h"

// Loops because write may accept fewer bytes than asked. EINTR retries; any other error is
// returned as its errno, and 0 means every byte was written.
int WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

namespace {

enum class ReadFailure { None, System, NotRegular, TooLarge };

// Reads at most `maxBytes` of a regular file; a longer file fails with
// TooLarge after reading one byte past the limit, whatever its size says
// (a file in /proc says 0).
ReadFailure ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, int& error) {
  // O_NONBLOCK keeps open from waiting on a FIFO, which the regular-file test then turns away.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return ReadFailure::System;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return S_ISDIR(st.st_mode) ? ReadFailure::System : ReadFailure::NotRegular;
  }
  // A stated size above the limit fails without reading. Size 0 reads on, since such a file may
  // still give bytes.
  if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return ReadFailure::TooLarge;
  }
  bytes.clear();
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    // Near the limit it asks for one byte more than remains, e.g. with limit 100 and 100 already
    // read it asks for 1, so any extra byte shows up as TooLarge.
    size_t room = maxBytes - bytes.size() < sizeof buffer ? maxBytes - bytes.size() + 1 : sizeof buffer;
    ssize_t n = ::read(fd, buffer, room);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ::close(fd);
      return ReadFailure::System;
    }
    if (static_cast<size_t>(n) > maxBytes - bytes.size()) {
      ::close(fd);
      return ReadFailure::TooLarge;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadFailure::None;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, int* errnoOut, size_t maxBytes) {
  std::string bytes;
  int error = 0;
  ReadFailure failure = ReadRegularFile(path, maxBytes, bytes, error);
  if (failure == ReadFailure::None) return bytes;
  // TooLarge is reported as EFBIG; the other failures pass their own errno through.
  if (errnoOut) *errnoOut = failure == ReadFailure::TooLarge ? EFBIG : error;
  return std::nullopt;
}

std::string ReadInputFile(const std::string& path, size_t maxBytes, const std::string& tooLargeMessage) {
  std::string bytes;
  int error = 0;
  switch (ReadRegularFile(path, maxBytes, bytes, error)) {
    case ReadFailure::None:
      return bytes;
    case ReadFailure::System:
      throw VmError(CannotOpenFileMessage(path, SystemReason(error)));
    case ReadFailure::NotRegular:
      throw VmError(CannotOpenFileMessage(path, "It is not an ordinary file (a device, a pipe or a socket)."));
    case ReadFailure::TooLarge:
      throw VmError(tooLargeMessage);
  }
  return bytes;
}

namespace {

// WriteTemporaryFileBeside, flushed to disk when `durable`.
int WriteTemporaryFile(const std::string& path, std::string_view bytes, std::string& temporary, bool durable) {
  // The name is "<path>.tmp<pid>-<random below 2^20>". O_EXCL below makes a name collision fail
  // rather than reuse another writer's file.
  std::string temp = path + ".tmp" + std::to_string(::getpid()) + "-" +
                     std::to_string(std::random_device{}() & 0xFFFFF);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  // Keep the old file's permissions.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  int error = WriteAll(fd, bytes);
  // fsync runs before the rename, so the new content is on disk before it replaces the old.
  if (!error && durable && ::fsync(fd) != 0) error = errno;
  // close can report a delayed write error, so its failure counts as well.
  if (::close(fd) != 0 && !error) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return error;
  }
  temporary = std::move(temp);
  return 0;
}

int ReplaceFile(const std::string& path, std::string_view bytes, bool durable) {
  std::string temp;
  int error = WriteTemporaryFile(path, bytes, temp, durable);
  if (error) return error;
  // rename replaces the target in one step within a folder. On failure the temporary file is
  // removed and the target is left as it was.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
  }
  return error;
}

}  // namespace

int WriteTemporaryFileBeside(const std::string& path, std::string_view bytes, std::string& temporary) {
  return WriteTemporaryFile(path, bytes, temporary, true);
}

int ReplaceFileAtomically(const std::string& path, std::string_view bytes) { return ReplaceFile(path, bytes, true); }

int ReplaceScratchFile(const std::string& path, std::string_view bytes) { return ReplaceFile(path, bytes, false); }

int CheckCanWriteBeside(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  std::string temp;
  // Creating and then removing an empty temporary file proves that the folder accepts new files.
  const int error = WriteTemporaryFileBeside(path, "", temp);
  if (!error) ::unlink(temp.c_str());
  return error;
}

namespace {

// The process id in a temporary file's name "<file>.tmp<pid>-<random>", or
// 0 when the name is not of that form.
pid_t TemporaryFileOwner(std::string_view name, std::string_view file) {
  const std::string prefix = std::string(file) + ".tmp";
  if (name.substr(0, prefix.size()) != prefix) return 0;
  name.remove_prefix(prefix.size());
  const size_t dash = name.find('-');
  // e.g. "list.fs.tmp1234-56789" for the file "list.fs" gives 1234; an empty part on either side
  // of the dash gives 0.
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return 0;
  const auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
  // Both parts must be all digits, and a process id longer than 9 digits is refused, which keeps
  // std::stol within range.
  if (!digits(name.substr(0, dash)) || !digits(name.substr(dash + 1)) || dash > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

}  // namespace

void RemoveStaleTemporaryFiles(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A path directly under / keeps "/" as its folder; a bare name uses the current folder.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = TemporaryFileOwner(entry->d_name, file);
    if (owner <= 0) continue;
    // A process that still runs may be writing it; only a gone one's file
    // is stale.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

FileLock::FileLock(const std::string& path) {
  fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ >= 0) {
    // Retries only when a signal interrupts the wait. The lock is released when the destructor
    // closes the descriptor.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  // Without a lock file (read-only folder) the update goes on unlocked; the
  // write itself then reports the failure.
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}
