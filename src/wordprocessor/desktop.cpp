// The Qt side of the word processor: showing a document on the desktop and
// conversions by LibreOffice (the clipboard's picture: clipboard.cpp).
#include "wordprocessor/desktop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The export filter for a target: named after the colon, or the usual one
// of the extension.
std::string FilterOfTarget(const std::string& target) {
  const size_t colon = target.find(':');
  if (colon != std::string::npos) return target.substr(colon + 1, target.find(':', colon + 1) - colon - 1);
  if (target == "pdf") return "writer_pdf_Export";
  if (target == "docx") return "MS Word 2007 XML";
  if (target == "doc") return "MS Word 97";
  if (target == "odt") return "writer8";
  if (target == "txt") return "Text";
  return target;
}

}  // namespace

ConversionResult ConvertWithLibreOffice(const std::vector<std::string>& pathsUtf8, const std::string& target,
                                        const std::function<bool()>& cancelled,
                                        const std::vector<std::string_view>& contents) {
  ConversionResult result;
  const std::string filter = FilterOfTarget(target);
  for (size_t i = 0; i < pathsUtf8.size(); ++i) {
    std::optional<std::string> read;
    if (i >= contents.size()) read = ReadFileBytes(pathsUtf8[i]);
    if (i >= contents.size() && !read) {
      result.failure = ConversionFailure::Unreadable;
      result.failedPath = pathsUtf8[i];
      result.outputs.clear();
      return result;
    }
    const std::string_view bytes = i < contents.size() ? contents[i] : std::string_view(*read);
    OfficeResult converted =
        ConvertInOffice({bytes, U(QFileInfo(Q(pathsUtf8[i])).suffix().toLower()), filter, {}}, cancelled);
    result.timeLimitSeconds = converted.timeLimitSeconds;
    if (converted.failure != ConversionFailure::None) {
      result.failure = converted.failure;
      result.failedPath = pathsUtf8[i];
      result.detail = converted.detail;
      result.outputs.clear();
      return result;
    }
    result.outputs.push_back(std::move(converted.output));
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
          pathUtf8, "Documents of this kind are read through LibreOffice, which is not installed (" + r.detail +
                        "). Install it: sudo apt install libreoffice-writer-nogui"));
    case ConversionFailure::NoTemporaryFolder:
      throw VmError(CannotOpenFileMessage(pathUtf8, "The converter's folder cannot be written (" + r.detail + ")."));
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
  throw VmError(CannotOpenFileMessage(
      pathUtf8, "LibreOffice could not convert the document." + (r.detail.empty() ? "" : " (" + r.detail + ")")));
}

std::string PdfFailureMessage(const OfficeResult& result) {
  const std::string detail = result.detail.empty() ? "" : "（" + result.detail + "）";
  switch (result.failure) {
    case ConversionFailure::None:
      return {};
    case ConversionFailure::NotInstalled:
      return "未安装 LibreOffice" + detail + "，无法生成 PDF。请安装 libreoffice-writer-nogui（sudo apt install libreoffice-writer-nogui）。";
    case ConversionFailure::NoTemporaryFolder:
      return "无法写入转换文件夹" + detail + "，无法生成 PDF。";
    case ConversionFailure::Unreadable:
      return "无法读取要转换的文档。";
    case ConversionFailure::NotStarted:
      return "LibreOffice 无法启动，无法生成 PDF。";
    case ConversionFailure::TimedOut:
      return "LibreOffice 未能在 " + std::to_string(result.timeLimitSeconds) + " 秒内生成 PDF。";
    case ConversionFailure::Cancelled:
      return "PDF 的生成已取消。";
    case ConversionFailure::Failed:
      break;
  }
  return "LibreOffice 无法把文档转换为 PDF" + detail + "。";
}

std::string PrintReadyPdf(std::string_view docxBytes, const std::string& titleUtf8,
                          const std::function<bool()>& cancelled) {
  OfficeResult result = ConvertInOffice({docxBytes, "docx", "writer_pdf_Export", titleUtf8}, cancelled);
  if (result.failure != ConversionFailure::None) throw VmError(PdfFailureMessage(result));
  return std::move(result.output);
}

bool IsPdfPath(const std::string& pathUtf8) { return QFileInfo(Q(pathUtf8)).suffix().toLower() == "pdf"; }

}  // namespace wp
