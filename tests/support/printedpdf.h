#pragma once
// The printed page as tests read it: documents converted by the real
// LibreOffice, and the PDF read back with Poppler's tools (pdfinfo,
// pdftotext). A missing tool shows as a failed conversion or an empty
// reading, so the test that needs it fails.
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <vector>

#include "support/process.h"

// Converts `documents` with LibreOffice into `format` ("pdf", "doc:MS Word
// 97", "txt:Text (encoded):UTF8", ...) in `outDir`, in one soffice call with
// a private profile, so that tests running at once do not share one.
inline ProcessResult ConvertWithLibreOffice(const QStringList& documents, const QString& format,
                                            const QString& outDir) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) return {-1, "", "LibreOffice (soffice) is not installed; scripts/deps.sh installs it"};
  QTemporaryDir profile;
  QStringList arguments = {"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(), "--headless",
                           "--norestore", "--convert-to", format, "--outdir", outDir};
  arguments << documents;
  return RunProcess(soffice, arguments);
}

// Converts every .docx of `folder` into a PDF beside it, in one soffice
// call.
inline ProcessResult ConvertFolderToPdf(const QString& folder) {
  QStringList documents;
  for (const QString& f : QDir(folder).entryList({"*.docx"}, QDir::Files, QDir::Name)) documents << folder + "/" + f;
  return ConvertWithLibreOffice(documents, "pdf", folder);
}

// The number of pages of a PDF, 0 when it cannot be read.
inline int PdfPageCount(const QString& pdf) {
  const QString info = QString::fromUtf8(RunProcess("pdfinfo", {pdf}).out);
  const QRegularExpressionMatch m = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// A field of pdfinfo's report ("Title", "Page size"), empty when missing.
inline QString PdfInfoField(const QString& pdf, const QString& field) {
  const QString info = QString::fromUtf8(RunProcess("pdfinfo", {pdf}).out);
  const QRegularExpressionMatch m =
      QRegularExpression("^" + QRegularExpression::escape(field) + R"(:\s+(.*)$)", QRegularExpression::MultilineOption)
          .match(info);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The text of one page (1-based), laid out as printed.
inline QString PdfPageText(const QString& pdf, int page) {
  const QString p = QString::number(page);
  return QString::fromUtf8(RunProcess("pdftotext", {"-layout", "-f", p, "-l", p, pdf, "-"}).out);
}

// A word of a page and its box, in points from the page's top left.
struct PdfWord {
  double xMin, yMin, xMax, yMax;
  QString text;
};

// The words of pdftotext -bbox output (one page or several).
inline std::vector<PdfWord> WordsOfBboxText(const QString& bbox) {
  static const QRegularExpression word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  for (auto it = word.globalMatch(bbox); it.hasNext();) {
    const auto m = it.next();
    words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble(), m.captured(5)});
  }
  return words;
}

// The words of one page (1-based).
inline std::vector<PdfWord> PdfPageWords(const QString& pdf, int page) {
  const QString p = QString::number(page);
  return WordsOfBboxText(QString::fromUtf8(RunProcess("pdftotext", {"-bbox", "-f", p, "-l", p, pdf, "-"}).out));
}

// A printed line in millimetres from the page's top left: the words of a
// page sharing a top (within 3 points), joined left to right.
struct PrintedLine {
  int page = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
  QString text;
};

inline std::vector<PrintedLine> PrintedLinesOf(const QString& pdf) {
  constexpr double kMm = 72 / 25.4;
  std::vector<PrintedLine> lines;
  const int pages = PdfPageCount(pdf);
  for (int p = 1; p <= pages; ++p) {
    std::vector<PdfWord> words = PdfPageWords(pdf, p);
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
      return std::abs(a.yMin - b.yMin) > 3 ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    const size_t first = lines.size();
    for (const PdfWord& w : words) {
      if (lines.size() == first || std::abs(lines.back().top * kMm - w.yMin) > 3) {
        lines.push_back({p, w.xMin / kMm, w.yMin / kMm, w.xMax / kMm, w.yMax / kMm, w.text});
        continue;
      }
      PrintedLine& l = lines.back();
      l.left = std::min(l.left, w.xMin / kMm), l.right = std::max(l.right, w.xMax / kMm);
      l.bottom = std::max(l.bottom, w.yMax / kMm);
      l.text += w.text;
    }
  }
  return lines;
}

// The first line that reads `text` (or holds it, when `containing`).
inline const PrintedLine* FindPrintedLine(const std::vector<PrintedLine>& lines, const QString& text,
                                          bool containing = false) {
  for (const PrintedLine& l : lines)
    if (containing ? l.text.contains(text) : l.text == text) return &l;
  return nullptr;
}

// A picture placed on a page, in millimetres from the page's top left, as
// pdftohtml reads the PDF (whole points).
struct PrintedPicture {
  int page = 0;
  double left = 0, top = 0, width = 0, height = 0;
};

// Every picture of the PDF; pdftohtml writes the pictures' files into
// `scratchFolder`.
inline std::vector<PrintedPicture> PrintedPicturesOf(const QString& pdf, const QString& scratchFolder) {
  constexpr double kMm = 72 / 25.4;
  const QString xml = QString::fromUtf8(
      RunProcess("pdftohtml", {"-xml", "-stdout", "-q", "-zoom", "1", pdf}, {.workingDir = scratchFolder}).out);
  static const QRegularExpression tag(
      R"re(<page number="(\d+)"|<image top="(-?[\d.]+)" left="(-?[\d.]+)" width="([\d.]+)" height="([\d.]+)")re");
  std::vector<PrintedPicture> pictures;
  int page = 0;
  for (auto it = tag.globalMatch(xml); it.hasNext();) {
    const auto m = it.next();
    if (!m.captured(1).isEmpty()) {
      page = m.captured(1).toInt();
      continue;
    }
    pictures.push_back({page, m.captured(3).toDouble() / kMm, m.captured(2).toDouble() / kMm,
                        m.captured(4).toDouble() / kMm, m.captured(5).toDouble() / kMm});
  }
  return pictures;
}
