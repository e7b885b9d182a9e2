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
