#include "check/layoutcheck.h"

#include <cerrno>
#include <chrono>
#include <new>

#include "check/checkerror.h"
#include "check/pagefacts.h"
#include "check/pdfpages.h"
#include "check/printingnotices.h"
#include "check/requestedfonts.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "wordprocessor/desktop.h"
#include "wordprocessor/docstate.h"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"

namespace check {
namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return Lower(path.substr(dot + 1));
}

// The file's bytes: a regular file only (a FIFO or a device is refused
// without waiting on it), and no larger than the word processor opens.
std::string ReadOrFail(const std::string& path) {
  const size_t limit = wp::PackageLimits().maxUnpackedBytes;
  int error = 0;
  const auto bytes = ReadFileBytes(path, &error, limit);
  const std::string cannotRead = "无法读取文件“" + path + "”：";
  if (!bytes && error == EFBIG)
    throw CheckError(cannotRead + "文件大于 " + std::to_string(limit >> 20) + " MB，不予检查。");
  if (!bytes && error == EINVAL) throw CheckError(cannotRead + "它不是普通文件（设备、管道或套接字）。");
  if (!bytes) throw CheckError(cannotRead + SystemReason(error) + "。");
  if (bytes->empty()) throw CheckError(cannotRead + "文件是空的。");
  return *bytes;
}

// Converts the bytes read of `path`. Only what is a word-processing document
// by its first bytes goes to LibreOffice, and the bytes converted are the
// ones read and checked, whatever the file holds by then.
std::string ConvertToPdf(const std::string& path, std::string_view bytes, const std::function<bool()>& cancelled) {
  if (wp::KindOfDocument(bytes) == wp::DocumentKind::Unknown)
    throw CheckError("无法检查文件“" + path + "”：它不是文字处理文档（Word 97-2003、RTF、Office Open XML 或 OpenDocument）。");
  // LibreOffice is given no package beyond what the word processor itself
  // would open: a zip bomb or millions of paragraphs stop here.
  try {
    wp::CheckPackageLimits(bytes, path);
  } catch (const std::bad_alloc&) {
    throw CheckError("无法检查文件“" + path + "”：内存不足，无法读取它。");
  } catch (const VmError& error) {
    throw CheckError("无法检查文件“" + path + "”：" + error.what());
  }
  const wp::ConversionResult r = wp::ConvertWithLibreOffice({path}, "pdf", cancelled, {bytes});
  switch (r.failure) {
    case wp::ConversionFailure::None:
      return r.outputs.front();
    case wp::ConversionFailure::NotInstalled:
      throw CheckError("无法转换文件“" + path + "”：未安装 LibreOffice（" + r.detail +
                       "），无法把文档排成页面。请安装 libreoffice-writer-nogui（sudo apt install libreoffice-writer-nogui）。");
    case wp::ConversionFailure::NoTemporaryFolder:
      throw CheckError("无法转换文件“" + path + "”：无法写入转换文件夹 " + r.detail + "。");
    case wp::ConversionFailure::Unreadable:
      throw CheckError("无法读取文件“" + path + "”。");
    case wp::ConversionFailure::NotStarted:
      throw CheckError("无法转换文件“" + path + "”：LibreOffice 无法启动。");
    case wp::ConversionFailure::TimedOut:
      throw CheckError("无法转换文件“" + path + "”：LibreOffice 未能在 " + std::to_string(r.timeLimitSeconds) +
                       " 秒内完成转换。");
    case wp::ConversionFailure::Cancelled:
      throw CheckCancelled();
    case wp::ConversionFailure::Failed:
      break;
  }
  throw CheckError("无法转换文件“" + path + "”：LibreOffice 无法打开这个文档，它可能已损坏或不是文字处理文档。");
}

}  // namespace

std::string PrintToPdf(const std::string& path, const std::function<bool()>& cancelled) {
  return ConvertToPdf(path, ReadOrFail(path), cancelled);
}

CheckReport MeasurePdf(const std::string& pdfBytes, const std::string& shownPath, const CheckOptions& options,
                       const std::vector<RequestedFont>* requestedFonts, const CheckProgress& progress) {
  const auto start = std::chrono::steady_clock::now();
  CheckReport report;
  report.path = shownPath;
  report.document.pages = ReadPdfPages(pdfBytes, shownPath, [&](int done, int total) {
    return !progress || progress("正在读取第 " + std::to_string(done) + " 页，共 " + std::to_string(total) + " 页",
                                 0.5 + 0.45 * done / total);
  });
  for (Page& page : report.document.pages)
    for (Word& word : page.words)
      for (char32_t& c : word.text) c = UnifiedIdeograph(c);
  if (requestedFonts) {
    report.document.requestedFonts = *requestedFonts;
    report.document.requestedFontsKnown = true;
  }
  if (progress && !progress("正在测量", 0.95)) throw CheckCancelled();
  DocumentFacts facts = FindFacts(report.document, options.kind);
  facts.preprinted = options.preprinted;
  report.kind = facts.kind;
  report.kindDetected = facts.kindDetected;
  report.preprinted = options.preprinted;
  report.results = CheckRules(facts, options.layout);
  report.measuringSeconds = SecondsSince(start);
  return report;
}

CheckReport CheckFile(const std::string& path, const CheckOptions& options, const CheckProgress& progress) {
  const std::string bytes = ReadOrFail(path);
  const std::string extension = Extension(path);
  const bool isPdf = bytes.compare(0, 5, "%PDF-") == 0;
  if (isPdf) return MeasurePdf(bytes, path, options, nullptr, progress);
  if (extension == "pdf") throw CheckError("无法读取文件“" + path + "”：它不是可读的 PDF 文件。");
  if (extension != "docx" && extension != "doc" && extension != "dotx" && extension != "odt" && extension != "rtf" &&
      extension != "wps")
    throw CheckError("无法检查文件“" + path + "”：只能检查 .docx、.doc 或 .pdf 文件。");
  if (progress && !progress("正在用 LibreOffice 排版", 0.05)) throw CheckCancelled();
  const auto start = std::chrono::steady_clock::now();
  PreparedDocument prepared = PrepareForPrinting(bytes, extension);
  const std::string pdf =
      ConvertToPdf(path, prepared.bytes, [&] { return progress && !progress("正在用 LibreOffice 排版", 0.25); });
  const double conversion = SecondsSince(start);
  // The fonts asked for are read from any Office Open XML package, also
  // one named .wps or .doc.
  const bool ooxml = wp::KindOfDocument(bytes) == wp::DocumentKind::OfficeOpenXml;
  const std::vector<RequestedFont> fonts = RequestedFontsOfDocx(bytes);
  CheckReport report = MeasurePdf(pdf, path, options, ooxml ? &fonts : nullptr, progress);
  report.conversionSeconds = conversion;
  report.notices = std::move(prepared.notices);
  return report;
}

}  // namespace check
