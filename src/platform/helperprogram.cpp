#include "platform/helperprogram.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/modules.h"

namespace {

// An anonymous file of the process; closed when the object goes.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
    if (fd_ < 0) throw VmError(std::string("Cannot create an in-memory file: ") + SystemReason(errno));
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  int Fd() const { return fd_; }

  // Its whole content, at most `most` bytes.
  std::string Content(size_t most) const {
    std::string bytes;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return bytes;
    bytes.resize(std::min(static_cast<size_t>(st.st_size), most));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
  }

 private:
  int fd_;
};

}  // namespace

HelperOutcome RunHelperProgram(const std::string& program, const std::vector<std::string>& arguments,
                               std::string_view input, const HelperLimits& limits) {
  const std::string path = ModulePath(program);
  MemoryFile in("helper-in"), out("helper-out"), err("helper-err");
  if (const int error = WriteAll(in.Fd(), input))
    throw VmError(std::string("Cannot hand the input to ") + program + ": " + SystemReason(error));
  ::lseek(in.Fd(), 0, SEEK_SET);
  // Everything the child needs is made before the fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> args = {path};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds)};
  const rlimit space{limits.addressSpaceBytes, limits.addressSpaceBytes};
  const rlimit size{limits.outputBytes, limits.outputBytes};
  const pid_t pid = ::fork();
  if (pid < 0) throw VmError(std::string("Cannot start ") + path + ": " + SystemReason(errno));
  if (pid == 0) {
    if (::dup2(in.Fd(), 0) < 0 || ::dup2(out.Fd(), 1) < 0 || ::dup2(err.Fd(), 2) < 0) ::_exit(127);
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_AS, &space);
    ::setrlimit(RLIMIT_FSIZE, &size);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  HelperOutcome outcome;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = out.Content(limits.outputBytes);
  outcome.err = err.Content(size_t{64} << 10);
  if (outcome.exitCode == 127 && outcome.out.empty())
    throw VmError(std::string("Cannot start ") + path + ".");
  return outcome;
}
