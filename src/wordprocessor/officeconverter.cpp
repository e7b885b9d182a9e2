#include "wordprocessor/officeconverter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "wordprocessor/officebridge.h"
#include "wordprocessor/package.h"

extern char** environ;

namespace wp {
namespace {

using Clock = std::chrono::steady_clock;

std::mutex gSettingsMutex;
std::string gFolder;
std::string gProgram = "soffice";
int gTimeLimitSeconds = 0;  // 0: grown with the document
int gRecycleCount = 200;
long gMemoryLimitKilobytes = kDefaultOfficeMemoryLimitKilobytes;

// One conversion at a time in this process; the lock file orders the
// processes.
std::mutex gConversionMutex;

constexpr int kStartLimitSeconds = 90;
// The office's address space: LibreOffice reserves about 1.5 GB at start; a
// document that would make it grow far beyond stops the office, not the
// machine.
constexpr rlim_t kOfficeAddressSpace = rlim_t{6} << 30;

// LibreOffice's settings for the office's own profile: nothing that a
// document links to is fetched from the network (every address goes to a
// proxy that does not answer: port 9 of this machine), linked sections are
// never updated, links from untrusted documents are blocked, and no macro
// runs.
#define VM_ITEM(path, key, value) \
  R"(<item oor:path=")" path R"("><prop oor:name=")" key R"(" oor:op="fuse"><value>)" value R"(</value></prop></item>)"
#define VM_PROXY(key, value) VM_ITEM("/org.openoffice.Inet/Settings", key, value)
const char* const kOfficeSettings =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
    VM_PROXY("ooInetProxyType", "1") VM_PROXY("ooInetNoProxy", "")
    VM_PROXY("ooInetHTTPProxyName", "127.0.0.1") VM_PROXY("ooInetHTTPProxyPort", "9")
    VM_PROXY("ooInetHTTPSProxyName", "127.0.0.1") VM_PROXY("ooInetHTTPSProxyPort", "9")
    VM_PROXY("ooInetFTPProxyName", "127.0.0.1") VM_PROXY("ooInetFTPProxyPort", "9")
    VM_ITEM("/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks", "true")
    VM_ITEM("/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3")
    VM_ITEM("/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "true")
    VM_ITEM("/org.openoffice.Office.Writer/Content/Update", "Link", "2")
    R"(</oor:items>)";
#undef VM_PROXY
#undef VM_ITEM

struct Settings {
  std::string folder, program;
  int timeLimitSeconds, recycleCount;
  long memoryLimitKilobytes;
};

std::string DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::string(runtime) + "/vellumark";
  return "/tmp/vellumark-" + std::to_string(::getuid());
}

Settings CurrentSettings() {
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  return {gFolder.empty() ? DefaultFolder() : gFolder, gProgram, gTimeLimitSeconds, gRecycleCount,
          gMemoryLimitKilobytes};
}

int IdleSeconds() {
  const char* value = std::getenv("VELLUMARK_CONVERTER_IDLE_S");
  if (!value || !*value) return 600;
  char* end = nullptr;
  const long seconds = std::strtol(value, &end, 10);
  return (*end == '\0' && seconds > 0 && seconds < 86400 * 365) ? static_cast<int>(seconds) : 600;
}

std::string ProfilePath(const std::string& folder) { return folder + "/profile"; }
std::string StatePath(const std::string& folder) { return folder + "/office"; }
std::string LockPath(const std::string& folder) { return folder + "/lock"; }
std::string ProfileUrl(const std::string& folder) {
  return QUrl::fromLocalFile(QString::fromStdString(ProfilePath(folder))).toString(QUrl::FullyEncoded).toStdString();
}
std::string FileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

// The folder exists, is a folder of this user (not a link), and only the
// user can enter it.
bool MakePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

// What the converter's folder says of the running office.
struct OfficeState {
  long keeper = 0;  // the process that started the office and stops it when idle
  long office = 0;  // the office's first process, leader of its process group
  long conversions = 0;
  std::string pipe;
};

std::optional<OfficeState> ReadState(const std::string& folder) {
  std::ifstream in(StatePath(folder));
  OfficeState state;
  if (!(in >> state.keeper >> state.office >> state.conversions >> state.pipe)) return std::nullopt;
  if (state.keeper <= 0 || state.office <= 0) return std::nullopt;
  return state;
}

// Rewriting the state also marks the office as used now: the keeper takes
// the file's time as the last use.
void WriteState(const std::string& folder, const OfficeState& state) {
  ReplaceScratchFile(StatePath(folder), std::to_string(state.keeper) + " " + std::to_string(state.office) + " " +
                                               std::to_string(state.conversions) + " " + state.pipe + "\n");
}

// The process runs LibreOffice on this folder's profile: a process number
// taken over by another program is never mistaken for the office.
bool IsOurOffice(long pid, const std::string& folder) {
  if (pid <= 0) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string cmdline((std::istreambuf_iterator<char>(in)), {});
  return cmdline.find("-env:UserInstallation=" + ProfileUrl(folder) + '\0') != std::string::npos;
}

void RemoveFolder(const std::string& path) { QDir(QString::fromStdString(path)).removeRecursively(); }

bool ProcessExists(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH); }

void WaitUntilGone(long pid, int milliseconds) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (ProcessExists(pid) && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The resident memory of the office's process group (the program that
// LibreOffice starts first and soffice.bin under it), in kilobytes.
long OfficeResidentKilobytes(long office) {
  long total = 0;
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), {});
    // After the name in parentheses (which may hold anything): state, parent, group.
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) continue;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string state;
    long parent = 0, group = 0;
    if (!(fields >> state >> parent >> group) || group != office) continue;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string key; status >> key;) {
      if (key == "VmRSS:") {
        long kilobytes = 0;
        if (status >> kilobytes) total += kilobytes;
        break;
      }
      status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
  }
  ::closedir(proc);
  return total;
}

// Kills the office's whole process group; its keeper then ends by itself.
void KillOffice(const std::string& folder, const OfficeState& state) {
  if (IsOurOffice(state.office, folder)) ::kill(-static_cast<pid_t>(state.office), SIGKILL);
  WaitUntilGone(state.keeper, 3000);
  ::unlink(StatePath(folder).c_str());
}

std::string RandomHex(size_t digits) {
  std::random_device random;
  std::string s;
  while (s.size() < digits) s += "0123456789abcdef"[random() % 16];
  return s;
}

// ---- The keeper, in a process forked from this one. ----
// Between fork and exec only async-signal-safe calls are made: everything
// it needs is prepared before the fork.
struct KeeperPlan {
  std::vector<std::string> arguments, environment;
  std::vector<char*> argv, envp;
  std::string statePath, lockPath;
  int idleSeconds = 600;
};

[[noreturn]] void RunKeeper(const KeeperPlan& plan, int reportFd) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGPIPE}) ::sigaction(sig, &dfl, nullptr);
  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  ::sigaction(SIGHUP, &ign, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Nothing of the program that started it: no output channel a caller
  // waits on, no lock it holds.
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
  ::dup2(reportFd, 3);
  ::close_range(4, ~0U, 0);
  ::chdir("/");

  const pid_t office = ::fork();
  if (office == 0) {
    ::setpgid(0, 0);
    ::close(3);
    // Its pipe and files for the user alone.
    ::umask(077);
    const struct rlimit space {kOfficeAddressSpace, kOfficeAddressSpace};
    ::setrlimit(RLIMIT_AS, &space);
    ::execve(plan.argv[0], plan.argv.data(), plan.envp.data());
    ::_exit(127);
  }
  if (office > 0) ::setpgid(office, office);
  const long pids[2] = {static_cast<long>(::getpid()), static_cast<long>(office)};
  ::write(3, pids, sizeof pids);
  ::close(3);
  if (office < 0) ::_exit(1);

  const int lock = ::open(plan.lockPath.c_str(), O_RDWR | O_CLOEXEC);
  struct timespec started {};
  ::clock_gettime(CLOCK_REALTIME, &started);
  for (;;) {
    const struct timespec pause {0, 500'000'000};
    ::nanosleep(&pause, nullptr);
    int status = 0;
    if (::waitpid(office, &status, WNOHANG) == office) {
      ::kill(-office, SIGKILL);  // whatever it left running
      ::_exit(0);
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat st {};
    const time_t lastUse = ::stat(plan.statePath.c_str(), &st) == 0 ? st.st_mtim.tv_sec : started.tv_sec;
    if (now.tv_sec - lastUse < plan.idleSeconds) continue;
    // Idle: stopped only while no conversion holds the office.
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) continue;
    const time_t lastUseNow = ::stat(plan.statePath.c_str(), &st) == 0 ? st.st_mtim.tv_sec : started.tv_sec;
    if (now.tv_sec - lastUseNow >= plan.idleSeconds) {
      // No longer named as the running office before it starts to end.
      ::unlink(plan.statePath.c_str());
      ::kill(-office, SIGTERM);
      for (int i = 0; i < 100 && ::waitpid(office, &status, WNOHANG) != office; ++i) {
        const struct timespec tick {0, 100'000'000};
        ::nanosleep(&tick, nullptr);
      }
      ::kill(-office, SIGKILL);
      ::waitpid(office, &status, 0);
      ::flock(lock, LOCK_UN);
      ::_exit(0);
    }
    ::flock(lock, LOCK_UN);
  }
}

// Starts an office with its keeper; fills `state`. Called under the lock.
ConversionFailure StartOffice(const Settings& settings, const std::string& executable, OfficeState* state,
                              std::string* detail) {
  const std::string& folder = settings.folder;
  const std::string profile = ProfilePath(folder);
  const std::string temp = folder + "/tmp";
  if (!MakePrivateFolder(profile) || !MakePrivateFolder(profile + "/user") || !MakePrivateFolder(temp) ||
      ReplaceFileAtomically(profile + "/user/registrymodifications.xcu", kOfficeSettings) != 0) {
    *detail = "the converter's folder " + folder + " cannot be written";
    return ConversionFailure::NoTemporaryFolder;
  }
  KeeperPlan plan;
  plan.statePath = StatePath(folder);
  plan.lockPath = LockPath(folder);
  plan.idleSeconds = IdleSeconds();
  const std::string pipe = "vellumark-" + RandomHex(24);
  plan.arguments = {executable,
                    "-env:UserInstallation=" + ProfileUrl(folder),
                    "--headless",
                    "--invisible",
                    "--norestore",
                    "--nologo",
                    "--nodefault",
                    "--nolockcheck",
                    "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"};
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) plan.environment.emplace_back(*e);
  }
  plan.environment.push_back("TMPDIR=" + temp);
  for (std::string& a : plan.arguments) plan.argv.push_back(a.data());
  plan.argv.push_back(nullptr);
  for (std::string& e : plan.environment) plan.envp.push_back(e.data());
  plan.envp.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return ConversionFailure::NotStarted;
  const pid_t child = ::fork();
  if (child == 0) {
    // A session of its own, and a second fork: the keeper belongs to no
    // process of the program and outlives it.
    ::close(report[0]);
    ::setsid();
    if (::fork() == 0) RunKeeper(plan, report[1]);
    ::_exit(0);
  }
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    return ConversionFailure::NotStarted;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  long pids[2] = {0, 0};
  ssize_t got = 0;
  while ((got = ::read(report[0], pids, sizeof pids)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got != static_cast<ssize_t>(sizeof pids) || pids[1] <= 0) return ConversionFailure::NotStarted;
  *state = OfficeState{pids[0], pids[1], 0, pipe};
  WriteState(folder, *state);

  const auto connect = reinterpret_cast<OfficeConnectEntry>(ModuleEntry(kOfficeModule, "VellumarkOfficeConnect"));
  const auto deadline = Clock::now() + std::chrono::seconds(kStartLimitSeconds);
  while (Clock::now() < deadline) {
    if (connect(pipe, detail) == OfficeCall::Done) return ConversionFailure::None;
    if (!ProcessExists(state->keeper)) break;  // the office ended before it listened
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  KillOffice(folder, *state);
  return ConversionFailure::NotStarted;
}

// The office named by the state, or a new one. A folder whose office
// cannot start at all gets a fresh profile for a second start: a profile
// left half-written by a killed office must not keep every later start
// from working.
ConversionFailure EnsureOffice(const Settings& settings, const std::string& executable, OfficeState* state,
                               std::string* detail) {
  if (const auto known = ReadState(settings.folder)) {
    if (ProcessExists(known->keeper) && IsOurOffice(known->office, settings.folder)) {
      *state = *known;
      return ConversionFailure::None;
    }
    KillOffice(settings.folder, *known);
  }
  ConversionFailure started = StartOffice(settings, executable, state, detail);
  if (started == ConversionFailure::NotStarted) {
    RemoveFolder(ProfilePath(settings.folder));
    started = StartOffice(settings, executable, state, detail);
  }
  return started;
}

// The lock file, held for one conversion.
class ConverterLock {
 public:
  explicit ConverterLock(const std::string& folder)
      : fd_(::open(LockPath(folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
  ~ConverterLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ConverterLock(const ConverterLock&) = delete;
  ConverterLock& operator=(const ConverterLock&) = delete;
  bool Opened() const { return fd_ >= 0; }
  // Waits for the lock; false when cancelled first.
  bool Take(const std::function<bool()>& cancelled) {
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no locking here: go on alone
      if (cancelled && cancelled()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  int fd_;
};

// A folder for one conversion's files, named after this process, removed
// when done.
class JobFolder {
 public:
  explicit JobFolder(const std::string& folder) {
    std::string pattern = folder + "/job-" + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~JobFolder() {
    if (!path_.empty()) RemoveFolder(path_);
  }
  JobFolder(const JobFolder&) = delete;
  JobFolder& operator=(const JobFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::string ConverterFolder() { return CurrentSettings().folder; }

void SetConverterFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  gFolder = folder;
}

void SetLibreOfficeProgram(const std::string& program) {
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  gProgram = program.empty() ? "soffice" : program;
}

void SetConversionTimeLimitSeconds(int seconds) {
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  gTimeLimitSeconds = seconds > 0 ? seconds : 0;
}

int ConversionTimeLimitSeconds(std::string_view documentBytes) {
  constexpr unsigned long long kStep = 256 * 1024;
  constexpr unsigned long long kBaseSeconds = 120, kSecondsPerStep = 60, kMostSeconds = 30 * 60;
  const unsigned long long content = DeclaredUnpackedSize(documentBytes).value_or(documentBytes.size());
  const unsigned long long steps = content > kStep ? (content - kStep + kStep - 1) / kStep : 0;
  const unsigned long long seconds =
      steps >= (kMostSeconds - kBaseSeconds) / kSecondsPerStep ? kMostSeconds : kBaseSeconds + steps * kSecondsPerStep;
  return static_cast<int>(seconds);
}

void SetOfficeRecycleCount(int conversions) {
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  gRecycleCount = conversions > 0 ? conversions : 200;
}

void SetOfficeMemoryLimitKilobytes(long kilobytes) {
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  gMemoryLimitKilobytes = kilobytes > 0 ? kilobytes : kDefaultOfficeMemoryLimitKilobytes;
}

bool OfficeIsDueForRestart(long conversions, int recycleCount, long residentKilobytes, long memoryLimitKilobytes) {
  return conversions >= recycleCount || residentKilobytes > memoryLimitKilobytes;
}

bool OfficeRunning() { return RunningOfficeProcess() != 0; }

long RunningOfficeProcess() {
  const std::string folder = CurrentSettings().folder;
  const auto state = ReadState(folder);
  return state && ProcessExists(state->keeper) && IsOurOffice(state->office, folder) ? state->office : 0;
}

void StopOffice() {
  std::lock_guard<std::mutex> processLock(gConversionMutex);
  const std::string folder = CurrentSettings().folder;
  ConverterLock lock(folder);
  if (!lock.Opened() || !lock.Take({})) return;
  if (const auto state = ReadState(folder)) {
    if (IsOurOffice(state->office, folder)) {
      try {
        reinterpret_cast<OfficeTerminateEntry>(ModuleEntry(kOfficeModule, "VellumarkOfficeTerminate"))(state->pipe);
      } catch (const VmError&) {
      }
      WaitUntilGone(state->keeper, 10000);
    }
    KillOffice(folder, *state);
  }
}

OfficeResult ConvertInOffice(const OfficeJob& job, const std::function<bool()>& cancelled) {
  OfficeResult result;
  const Settings settings = CurrentSettings();
  result.timeLimitSeconds = settings.timeLimitSeconds > 0 ? settings.timeLimitSeconds : ConversionTimeLimitSeconds(job.bytes);
  QString executable = QStandardPaths::findExecutable(QString::fromStdString(settings.program));
  if (executable.isEmpty() && ::access(settings.program.c_str(), X_OK) == 0 && settings.program.find('/') != std::string::npos)
    executable = QString::fromStdString(settings.program);
  if (executable.isEmpty()) {
    result.failure = ConversionFailure::NotInstalled;
    result.detail = settings.program + " was not found";
    return result;
  }
  OfficeConvertEntry convert = nullptr;
  try {
    convert = reinterpret_cast<OfficeConvertEntry>(ModuleEntry(kOfficeModule, "VellumarkOfficeConvert"));
  } catch (const VmError& error) {
    // The module is there but LibreOffice's UNO libraries are not.
    result.failure = ConversionFailure::NotInstalled;
    result.detail = error.what();
    return result;
  }

  std::lock_guard<std::mutex> processLock(gConversionMutex);
  if (!MakePrivateFolder(settings.folder)) {
    result.failure = ConversionFailure::NoTemporaryFolder;
    result.detail = settings.folder;
    return result;
  }
  ConverterLock lock(settings.folder);
  if (!lock.Opened()) {
    result.failure = ConversionFailure::NoTemporaryFolder;
    result.detail = LockPath(settings.folder);
    return result;
  }
  if (!lock.Take(cancelled)) {
    result.failure = ConversionFailure::Cancelled;
    return result;
  }
  JobFolder work(settings.folder);
  const std::string input = work.Path() + "/document" + (job.extension.empty() ? "" : "." + job.extension);
  const std::string output = work.Path() + "/converted";
  if (work.Path().empty() || ReplaceScratchFile(input, job.bytes) != 0) {
    result.failure = ConversionFailure::NoTemporaryFolder;
    result.detail = settings.folder;
    return result;
  }

  // Two attempts: an office that died (killed, crashed) before or during
  // the conversion is replaced once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    OfficeState state;
    const ConversionFailure ready = EnsureOffice(settings, executable.toStdString(), &state, &result.detail);
    if (ready != ConversionFailure::None) {
      result.failure = ready;
      return result;
    }
    std::string detail;
    auto call = std::async(std::launch::async, [&] {
      return convert(state.pipe, FileUrl(input), FileUrl(output), job.filter, job.titleUtf8, &detail);
    });
    const auto deadline = Clock::now() + std::chrono::seconds(result.timeLimitSeconds);
    bool stopped = false;
    while (call.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      const bool cancel = cancelled && cancelled();
      if (cancel || Clock::now() > deadline) {
        // The office is ended with the document it is stuck on; the call
        // returns as its bridge goes.
        KillOffice(settings.folder, state);
        result.failure = cancel ? ConversionFailure::Cancelled : ConversionFailure::TimedOut;
        stopped = true;
        break;
      }
    }
    const OfficeCall outcome = call.get();
    if (stopped) return result;
    result.detail = detail;
    if (outcome == OfficeCall::NotReached) {
      KillOffice(settings.folder, state);
      result.failure = ConversionFailure::Failed;
      continue;
    }
    ++state.conversions;
    if (OfficeIsDueForRestart(state.conversions, settings.recycleCount, OfficeResidentKilobytes(state.office),
                              settings.memoryLimitKilobytes)) {
      // Started afresh at the next conversion: the office's memory grows
      // with the documents it has seen.
      reinterpret_cast<OfficeTerminateEntry>(ModuleEntry(kOfficeModule, "VellumarkOfficeTerminate"))(state.pipe);
      WaitUntilGone(state.keeper, 10000);
      KillOffice(settings.folder, state);
    } else {
      WriteState(settings.folder, state);
    }
    if (outcome == OfficeCall::DocumentFailed) {
      result.failure = ConversionFailure::Failed;
      return result;
    }
    std::optional<std::string> bytes = ReadFileBytes(output);
    if (!bytes || bytes->empty()) {
      result.failure = ConversionFailure::Failed;
      return result;
    }
    result.failure = ConversionFailure::None;
    result.output = std::move(*bytes);
    return result;
  }
  return result;
}

void RemoveStaleConversionFolders() {
  const std::string folder = CurrentSettings().folder;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind("job-", 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + 4, nullptr, 10);
    if (pid > 0 && !ProcessExists(pid)) stale.push_back(folder + "/" + name);
  }
  ::closedir(dir);
  for (const std::string& path : stale) RemoveFolder(path);
}

}  // namespace wp
