// The template end to end in a real word processor: LibreOffice renders a
// document made from it to PDF, and the page is checked from the PDF's text
// positions and from its rendered pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/files.h"
#include "wordprocessor/wordprocessor.h"
#include "support/printedpdf.h"
#include "support/wptest.h"

using namespace wptest;

namespace {

constexpr double kMm = 72 / 25.4;

// Lines of text of one page, laid out.
QStringList PageLines(const QString& pdf, int page) {
  QString text = PdfPageText(pdf, page);
  QStringList lines;
  for (const QString& l : text.split('\n')) {
    if (!l.trimmed().isEmpty()) lines << l.trimmed();
  }
  return lines;
}

// Rows (in points, at 72 dpi) where a horizontal run of at least `minLength`
// points of pixels matches `isColour`.
template <typename Fn>
std::vector<int> LineRows(const QImage& page, double minLength, Fn&& isColour) {
  std::vector<int> rows;
  for (int y = 0; y < page.height(); ++y) {
    int run = 0, best = 0;
    for (int x = 0; x < page.width(); ++x) {
      run = isColour(page.pixel(x, y)) ? run + 1 : 0;
      best = std::max(best, run);
    }
    if (best >= minLength) rows.push_back(y);
  }
  return rows;
}

class TemplateRendering : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir();
    if (QStandardPaths::findExecutable("soffice").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty()) {
      return;
    }
    wp::Application app;
    wp::Document doc = app.Documents().Add(WriteTemplate(*dir_));
    // A body of 1,000 characters of 16-point text: page 1 holds its start
    // under the head, page 2 is full of it.
    static const char* const kTen[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    std::string body;
    for (int k = 0; k < 1000; ++k) body += kTen[k % 10];
    doc.Paragraphs().Item(12).Range().InsertBefore(G(body + "\r"));
    doc.Paragraphs().Item(7).Range().InsertBefore(G("示政〔2013〕5号"));
    doc.Paragraphs().Item(7).Range().ParagraphFormat().SetAlignment(wp::wdAlignParagraphCenter);
    doc.Paragraphs().Item(6).Range().InsertBefore("\r");  // the 18-point spacer above the number
    doc.Paragraphs().Item(6).Range().ParagraphFormat().SetLineSpacingRule(wp::wdLineSpaceExactly);
    doc.Paragraphs().Item(6).Range().ParagraphFormat().SetLineSpacing(18);
    doc.Shapes().Item(6).TextFrame().TextRange().SetText(G("示例市人民政府文件"));
    // The document's bytes are the same on every run, so the PDF is kept in
    // the build folder: the test processes that ctest starts one per test
    // share one conversion (each costs LibreOffice's start-up).
    std::string bytes = doc.SaveToBytes();
    QString cache = QString(VELLUMARK_BINARY_DIR) + "/test-cache";
    QDir().mkpath(cache);
    QString cached = cache + QString("/template-%1.pdf").arg(qHash(QByteArray::fromStdString(bytes)), 0, 16);
    {
      FileLock lock((cache + "/render").toStdString());
      if (!QFile::exists(cached)) {
        std::string docx = dir_->filePath("rendered.docx").toStdString();
        WriteFile(docx, bytes);
        ConvertWithLibreOffice({QString::fromStdString(docx)}, "pdf", dir_->path());
        QFile::copy(dir_->filePath("rendered.pdf"), cached + ".part");
        QFile::rename(cached + ".part", cached);
      }
    }
    pdf_ = cached;
    RunProcess("pdftoppm", {"-png", "-r", "72", pdf_, dir_->filePath("page")});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(pdf_.isEmpty()) << "LibreOffice (soffice) or poppler-utils (pdftotext) is not installed; "
                                    "scripts/deps.sh installs them";
    ASSERT_TRUE(QFile::exists(pdf_)) << "LibreOffice did not convert the document";
  }
  static QImage Page(int n) { return QImage(dir_->filePath(QString("page-%1.png").arg(n))); }

  static QTemporaryDir* dir_;
  static QString pdf_;
};
QTemporaryDir* TemplateRendering::dir_ = nullptr;
QString TemplateRendering::pdf_;

bool OnlyBodyCharacters(const QString& line) {
  static const QString kTen = QString::fromUtf8("一二三四五六七八九十");
  for (QChar c : line) {
    if (!kTen.contains(c)) return false;
  }
  return true;
}

TEST_F(TemplateRendering, PagesAreA4WithTwentyTwoLinesOfTwentyEightCharacters) {
  QString info = QString::fromUtf8(RunProcess("pdfinfo", {pdf_}).out);
  EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+595\.\d+ x 841\.\d+ pts \(A4\))"))) << info.toStdString();

  QStringList page2;
  for (const QString& l : PageLines(pdf_, 2)) {
    if (OnlyBodyCharacters(l)) page2 << l;
  }
  EXPECT_EQ(page2.size(), 22) << page2.join('\n').toStdString();
  for (const QString& l : page2) EXPECT_EQ(l.size(), 28) << l.toStdString();

  // The body's first line is indented by two characters.
  QStringList page1;
  for (const QString& l : PageLines(pdf_, 1)) {
    if (OnlyBodyCharacters(l)) page1 << l;
  }
  ASSERT_FALSE(page1.isEmpty());
  EXPECT_EQ(page1.first().size(), 26);
  EXPECT_TRUE(page1.first().startsWith(QString::fromUtf8("一二三")));
  for (int i = 1; i < page1.size(); ++i) EXPECT_EQ(page1[i].size(), 28);
}

TEST_F(TemplateRendering, TextBlockStandsInsideTheMargins) {
  // Left margin 28 mm; the 28 characters fill the type area up to 26 mm from the right.
  for (const PdfWord& w : PdfPageWords(pdf_, 2)) {
    if (!OnlyBodyCharacters(w.text) || w.text.size() != 28) continue;
    EXPECT_NEAR(w.xMin, 28 * kMm, 1.5);
    EXPECT_NEAR(w.xMax, 595.3 - 26 * kMm, 4);
  }
}

TEST_F(TemplateRendering, PageNumberStandsAtTheOuterEdge) {
  for (int page : {1, 2}) {
    SCOPED_TRACE("page " + std::to_string(page));
    std::vector<PdfWord> words = PdfPageWords(pdf_, page);
    auto number = std::find_if(words.begin(), words.end(),
                               [&](const PdfWord& w) { return w.text == QString::number(page); });
    ASSERT_NE(number, words.end());
    // Below the type area (bottom margin 35 mm), em dashes on both sides.
    EXPECT_GT(number->yMin, 841.9 - 35 * kMm);
    int dashes = 0;
    for (const PdfWord& w : words) {
      if (w.text.contains(QChar(0x2014)) && std::abs(w.yMin - number->yMin) < 3) ++dashes;
    }
    EXPECT_EQ(dashes, 2);
    if (page % 2 == 1) {
      EXPECT_GT(number->xMin, 595.3 - 26 * kMm - 60);  // right, one character in from the margin
    } else {
      EXPECT_LT(number->xMax, 28 * kMm + 60);  // left
    }
  }
}

TEST_F(TemplateRendering, MarkAndSeparatorLineStandWhereTheLayoutPutsThem) {
  std::vector<PdfWord> words = PdfPageWords(pdf_, 1);
  auto mark = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == QString::fromUtf8("示"); });
  ASSERT_NE(mark, words.end());
  // The mark text box's top is 65 mm below the page's top; its 44-point text starts there.
  EXPECT_GT(mark->yMin, 65 * kMm - 1);
  EXPECT_LT(mark->yMin, 65 * kMm + 20);
  // The mark is spread over the whole 156 mm width of the type area.
  auto last = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == QString::fromUtf8("件"); });
  ASSERT_NE(last, words.end());
  EXPECT_NEAR(mark->xMin, 28 * kMm, 6);
  EXPECT_NEAR(last->xMax, 28 * kMm + 156 * kMm, 6);

  QImage page = Page(1);
  ASSERT_FALSE(page.isNull());
  std::vector<int> red = LineRows(page, 150 * kMm, [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; });
  ASSERT_FALSE(red.empty()) << "no red separator line";
  // 79.5 mm below the top margin of 37 mm.
  EXPECT_NEAR(red.front(), 2098 / 20.0 + 79.5 * kMm, 2);
  // The document number stands just above it, clear of it.
  auto number = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text.startsWith(QString::fromUtf8("示政")); });
  ASSERT_NE(number, words.end());
  EXPECT_LT(number->yMax, red.front());
  EXPECT_GT(number->yMax, red.front() - 15);
}

TEST_F(TemplateRendering, ColophonLinesAreDrawn) {
  // The colophon follows the body, on the last page.
  const int pages = PdfPageCount(pdf_);
  ASSERT_GE(pages, 2);
  QImage page = Page(pages);
  ASSERT_FALSE(page.isNull());
  std::vector<int> black = LineRows(page, 150 * kMm, [](QRgb p) { return qGray(p) < 100; });
  // Group touching rows into lines: the upper colophon line and the lower one.
  int lines = 0;
  for (size_t i = 0; i < black.size(); ++i) {
    if (i == 0 || black[i] > black[i - 1] + 1) ++lines;
  }
  EXPECT_GE(lines, 2);
}

}  // namespace
