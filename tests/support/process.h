#pragma once
// Running a program from a test: a tool (LibreOffice, pdftotext, ZXingReader)
// or the built vellumark-cli, with its exit code and both outputs.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

struct ProcessResult {
  int exitCode = -1;  // -1 when the program did not start, crashed or ran out of time
  std::string out, err;
};

struct ProcessOptions {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QString workingDir;
  int timeoutMs = 600000;
  // When not 0, the program runs with this much address space at most, so
  // that its memory runs out where a machine's would.
  size_t addressSpaceLimitBytes = 0;
};

inline ProcessResult RunProcess(const QString& program, const QStringList& arguments,
                                const ProcessOptions& options = {}) {
  QProcess process;
  process.setProcessEnvironment(options.environment);
  if (!options.workingDir.isEmpty()) process.setWorkingDirectory(options.workingDir);
  if (const rlim_t limit = options.addressSpaceLimitBytes) {
    process.setChildProcessModifier([limit] {
      const struct rlimit bound {limit, limit};
      ::setrlimit(RLIMIT_AS, &bound);
    });
  }
  process.start(program, arguments);
  ProcessResult result;
  if (!process.waitForStarted(10000)) {
    result.err = "cannot start " + program.toStdString();
    return result;
  }
  if (!process.waitForFinished(options.timeoutMs)) {
    process.kill();
    process.waitForFinished();
    result.err = program.toStdString() + " ran out of time";
    return result;
  }
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  return result;
}

// The vellumark-cli built beside the tests.
inline QString CliProgram() { return QStringLiteral(VELLUMARK_BINARY_DIR "/vellumark-cli"); }

// The environment of a command-line run whose data folder is under
// `dataHome`, on the offscreen platform.
inline QProcessEnvironment CliEnvironment(const QString& dataHome) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", dataHome);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

// The processes whose command line mentions `text`.
inline std::vector<int> ProcessesMentioning(const std::string& text) {
  std::vector<int> found;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isPid = false;
    const int pid = entry.toInt(&isPid);
    if (!isPid) continue;
    // A process may end while its command line is read: the read then
    // fails, and that process is simply not counted.
    const int fd = ::open(("/proc/" + entry.toStdString() + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string cmdline;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) cmdline.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    if (cmdline.find(text) != std::string::npos) found.push_back(pid);
  }
  return found;
}
