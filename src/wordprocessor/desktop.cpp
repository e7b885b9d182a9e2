// The Qt side of the word processor: showing a document on the desktop and
// conversions by LibreOffice (the clipboard's picture: clipboard.cpp).
#include "wordprocessor/desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/datafolder.h"
#include "platform/desktopopen.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "wordprocessor/docstate.h"

namespace wp {
namespace {

std::mutex gMutex;
std::string gShownFolder;
std::string gSoffice = "soffice";
int gTimeLimitSeconds = 120;

QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string U(const QString& s) { return s.toUtf8().toStdString(); }

// A file name made from a title: no folder separators, no characters that
// file systems or desktops refuse, at most 60 characters.
QString FileNameFromTitle(const std::string& titleUtf8) {
  QString title = Q(titleUtf8);
  QString name;
  for (QChar c : title) {
    if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) {
      name += QLatin1Char(' ');
    } else {
      name += c;
    }
  }
  name = name.simplified();
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  if (name.size() > 60) name = name.left(60).trimmed();
  if (name.isEmpty()) name = QStringLiteral("文档");
  return name;
}

}  // namespace

DocumentNotShown::DocumentNotShown(const std::string& pathUtf8)
    : VmError("The document was written to \"" + pathUtf8 + "\", but no word processor could be started to show it."),
      path_(pathUtf8) {}

std::string ShownDocumentsFolder() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gShownFolder.empty()) return gShownFolder;
  return DataFolder() + "/documents";
}

void SetShownDocumentsFolder(const std::string& folderUtf8) {
  std::lock_guard<std::mutex> lock(gMutex);
  gShownFolder = folderUtf8;
}

void SetLibreOfficeProgram(const std::string& program) {
  std::lock_guard<std::mutex> lock(gMutex);
  gSoffice = program.empty() ? "soffice" : program;
}

void SetConversionTimeLimitSeconds(int seconds) {
  std::lock_guard<std::mutex> lock(gMutex);
  gTimeLimitSeconds = seconds > 0 ? seconds : 120;
}

std::string ShowDocumentFile(const std::string& bytes, const std::string& titleUtf8,
                             const DocumentOpener& opener) {
  std::string folder = ShownDocumentsFolder();
  if (!QDir().mkpath(Q(folder))) throw VmError(CannotCreateFileMessage(folder, SystemReason(errno)));
  QString base = FileNameFromTitle(titleUtf8);
  // Written beside the final name and linked to it: the name is taken only
  // when free, so no earlier document is ever overwritten.
  std::string temp = folder + "/.showing-" + std::to_string(::getpid()) + ".tmp";
  int error = ReplaceFileAtomically(temp, bytes);
  if (error) throw VmError(CannotCreateFileMessage(temp, SystemReason(error)));
  std::string path;
  for (int n = 1; n < 10000; ++n) {
    QString name = n == 1 ? base + QStringLiteral(".dotx") : QStringLiteral("%1 (%2).dotx").arg(base).arg(n);
    std::string candidate = folder + "/" + U(name);
    if (::link(temp.c_str(), candidate.c_str()) == 0) {
      path = candidate;
      break;
    }
    if (errno != EEXIST) {
      int e = errno;
      ::unlink(temp.c_str());
      throw VmError(CannotCreateFileMessage(candidate, SystemReason(e)));
    }
  }
  ::unlink(temp.c_str());
  if (path.empty()) throw VmError(CannotCreateFileMessage(folder + "/" + U(base) + ".dotx", SystemReason(EEXIST)));

  bool opened = opener ? opener(path) : OpenWithDesktop(Q(path));
  if (!opened) throw DocumentNotShown(path);
  return path;
}

namespace {

// Conversion folders are named after the process that made them, so that
// a later start can tell the folders of a process that is gone.
const char* const kConversionFolderPrefix = "Vellumark-";

QString ConversionFolderTemplate() {
  return QDir::tempPath() + "/" + kConversionFolderPrefix + QString::number(::getpid()) + "-XXXXXX";
}

// LibreOffice's settings for the conversion's own profile: nothing that a
// document links to is fetched from the network (every address goes to a
// proxy that does not answer: port 9 of this machine), linked sections are
// never updated, and links from untrusted documents are blocked.
#define VM_PROXY(key, value) \
  R"(<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name=")" key R"(" oor:op="fuse"><value>)" value R"(</value></prop></item>)"
const char* const kConversionSettings =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
    VM_PROXY("ooInetProxyType", "1") VM_PROXY("ooInetNoProxy", "")
    VM_PROXY("ooInetHTTPProxyName", "127.0.0.1") VM_PROXY("ooInetHTTPProxyPort", "9")
    VM_PROXY("ooInetHTTPSProxyName", "127.0.0.1") VM_PROXY("ooInetHTTPSProxyPort", "9")
    VM_PROXY("ooInetFTPProxyName", "127.0.0.1") VM_PROXY("ooInetFTPProxyPort", "9")
    R"(<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>)"
    R"(<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>2</value></prop></item>)"
    R"(</oor:items>)";
#undef VM_PROXY

// In the forked child, before LibreOffice starts: a process group of its own
// (a conversion past its time is stopped with everything it started), and a
// watcher in that group that ends the whole group as soon as this program
// is gone, even when it was killed. The watcher waits on a pipe whose only
// writing end this program holds: when the program ends, the read returns.
int gLifelineRead = -1;
int gLifelineWrite = -1;
void StartConversionChild() {
  ::close(gLifelineWrite);
  ::setsid();
  pid_t watcher = ::fork();
  if (watcher == 0) {
    // The watcher holds nothing of the program's but its end of the
    // lifeline: no output channel, no pipe the program waits on.
    int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    if (gLifelineRead > 3) ::close_range(3, static_cast<unsigned>(gLifelineRead) - 1, 0);
    ::close_range(static_cast<unsigned>(gLifelineRead) + 1, ~0U, 0);
    char byte;
    while (::read(gLifelineRead, &byte, 1) < 0 && errno == EINTR) {
    }
    ::kill(0, SIGKILL);
    ::_exit(0);
  }
  ::close(gLifelineRead);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

}  // namespace

void RemoveStaleConversionFolders() {
  QDir temp(QDir::tempPath());
  const QStringList folders =
      temp.entryList({QString(kConversionFolderPrefix) + "*-*"}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QString& name : folders) {
    const QStringList parts = name.mid(static_cast<qsizetype>(std::strlen(kConversionFolderPrefix))).split('-');
    bool isNumber = false;
    const long pid = parts.size() == 2 ? parts[0].toLong(&isNumber) : 0;
    if (!isNumber || pid <= 0) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its process still runs
    struct stat st {};
    if (::lstat(temp.filePath(name).toLocal8Bit().constData(), &st) != 0 || st.st_uid != ::getuid()) continue;
    QDir(temp.filePath(name)).removeRecursively();
  }
}

ConversionResult ConvertWithLibreOffice(const std::vector<std::string>& pathsUtf8, const std::string& target,
                                        const std::function<bool()>& cancelled,
                                        const std::vector<std::string_view>& contents) {
  ConversionResult result;
  std::string program;
  int limit;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    program = gSoffice;
    limit = gTimeLimitSeconds;
  }
  QString executable = QStandardPaths::findExecutable(Q(program));
  if (executable.isEmpty() && QFileInfo(Q(program)).isExecutable()) executable = Q(program);
  if (executable.isEmpty()) {
    result.failure = ConversionFailure::NotInstalled;
    return result;
  }
  QTemporaryDir work(ConversionFolderTemplate());
  if (!work.isValid()) {
    result.failure = ConversionFailure::NoTemporaryFolder;
    return result;
  }
  // Each document is copied under a plain name: a file name can never be
  // taken for an option, and the result's name is known.
  QStringList inputs;
  const auto stem = [&](size_t i) {
    return pathsUtf8.size() == 1 ? QStringLiteral("document") : QStringLiteral("document%1").arg(i);
  };
  for (size_t i = 0; i < pathsUtf8.size(); ++i) {
    QString suffix = QFileInfo(Q(pathsUtf8[i])).suffix().toLower();
    QString input = work.filePath(stem(i) + (suffix.isEmpty() ? QString() : "." + suffix));
    const bool copied = i < contents.size() ? ReplaceFileAtomically(U(input), contents[i]) == 0
                                            : QFile::copy(Q(pathsUtf8[i]), input);
    if (!copied) {
      result.failure = ConversionFailure::Unreadable;
      result.failedPath = pathsUtf8[i];
      return result;
    }
    inputs << input;
  }
  QString profile = work.filePath(QStringLiteral("profile"));
  QDir().mkpath(profile + "/user");
  ReplaceFileAtomically(U(profile + "/user/registrymodifications.xcu"), kConversionSettings);
  QString outdir = work.filePath(QStringLiteral("out"));
  QDir().mkpath(outdir);
  QStringList arguments = {
      QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
      QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
      QStringLiteral("--convert-to"), Q(target),
      QStringLiteral("--outdir"), outdir};
  arguments << inputs;
  int lifeline[2];
  if (::pipe2(lifeline, O_CLOEXEC) != 0) {
    result.failure = ConversionFailure::NotStarted;
    return result;
  }
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // Its own process group, so that a conversion past its time (or cancelled)
  // is stopped with every process LibreOffice started for it; and a watcher
  // that ends that group when this program is gone. The watcher keeps the
  // reading end of the lifeline; this program alone keeps the writing end,
  // until the conversion is over.
  gLifelineRead = lifeline[0];
  gLifelineWrite = lifeline[1];
  process.setChildProcessModifier(StartConversionChild);
  process.start(executable, arguments);
  ::close(lifeline[0]);
  struct LifelineCloser {
    int fd;
    ~LifelineCloser() { ::close(fd); }
  } closer{lifeline[1]};
  if (!process.waitForStarted(30000)) {
    result.failure = ConversionFailure::NotStarted;
    return result;
  }
  QElapsedTimer clock;
  clock.start();
  bool finished = false;
  while (!finished) {
    finished = process.waitForFinished(200);
    if (finished) break;
    const bool stop = cancelled && cancelled();
    if (stop || clock.elapsed() > qint64(limit) * 1000) {
      if (process.processId() > 0) ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
      process.kill();
      process.waitForFinished(5000);
      result.failure = stop ? ConversionFailure::Cancelled : ConversionFailure::TimedOut;
      result.timeLimitSeconds = limit;
      return result;
    }
  }
  const QString extension = Q(target.substr(0, target.find(':')));
  for (size_t i = 0; i < pathsUtf8.size(); ++i) {
    std::string output = U(QDir(outdir).filePath(stem(i) + "." + extension));
    std::optional<std::string> bytes = ReadFileBytes(output);
    if (process.exitStatus() != QProcess::NormalExit || !bytes || bytes->empty()) {
      result.failure = ConversionFailure::Failed;
      result.failedPath = pathsUtf8[i];
      result.outputs.clear();
      return result;
    }
    result.outputs.push_back(std::move(*bytes));
  }
  return result;
}

std::string ConvertWithLibreOffice(const std::string& pathUtf8, std::string_view bytes) {
  ConversionResult r = ConvertWithLibreOffice({pathUtf8}, "docx:MS Word 2007 XML", {}, {bytes});
  switch (r.failure) {
    case ConversionFailure::None:
      return r.outputs.front();
    case ConversionFailure::NotInstalled:
      throw VmError(CannotOpenFileMessage(
          pathUtf8, "Documents of this kind are read through LibreOffice, which is not installed (soffice was not found)."));
    case ConversionFailure::NoTemporaryFolder:
      throw VmError(CannotOpenFileMessage(pathUtf8, "No temporary folder could be made."));
    case ConversionFailure::Unreadable:
      throw VmError(CannotOpenFileMessage(pathUtf8, "The file cannot be read."));
    case ConversionFailure::NotStarted:
      throw VmError(CannotOpenFileMessage(pathUtf8, "LibreOffice (soffice) could not be started."));
    case ConversionFailure::TimedOut:
    case ConversionFailure::Cancelled:
      throw VmError(CannotOpenFileMessage(pathUtf8, "LibreOffice did not finish converting the document within " +
                                                        std::to_string(r.timeLimitSeconds) + " s."));
    case ConversionFailure::Failed:
      break;
  }
  throw VmError(CannotOpenFileMessage(pathUtf8, "LibreOffice could not convert the document."));
}

}  // namespace wp
