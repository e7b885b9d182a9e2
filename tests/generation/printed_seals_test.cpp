// Seals on the printed page (GB/T 9704-2012 7.3.5), as LibreOffice lays the
// documents out and poppler reads them back: sweeps of body lengths
// crossing a page, each converted in one soffice call, with the seal's box
// (pdftohtml) measured against the words (pdftotext) and the standard's
// figures: 三号 lines 579 twips apart (22 to the page), 右空四字 four of the
// 28 characters of the 156 mm line, the type area x 28-184 mm, y 37-262 mm.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "support/generationtesthost.h"
#include "support/printedpdf.h"
#include "settings/sealpicture.h"
#include "support/sealpictures.h"

namespace {

constexpr double kTypeLeft = 28, kTypeRight = 184, kPageHeight = 297;  // mm
constexpr double kCharacterMm = (kTypeRight - kTypeLeft) / 28;
constexpr double kPitchMm = 579 / 20.0 * 25.4 / 72;

void UseInstalledFonts(Session& session) {
  session.fontNames.heiti = G("Noto Sans CJK SC");
  session.fontNames.kaiti = G("Noto Serif CJK SC");
  session.fontNames.xiaobiaosong = G("Noto Serif CJK SC");
  session.fontNames.fangsong = G("Noto Serif CJK SC");
}

bool HasAttachmentNote(int n) { return n % 3 == 0; }

// The dates a signature is printed with: two-digit months and days print
// wider than single ones, and the seal is centred on the printed date.
struct SignatureDate {
  const char* month;
  const char* day;
  const char* printed;
};
const SignatureDate kMarch5{"三月", "五日", "2026年3月5日"};

std::string SealedRequest(int n, const std::string& extra = "", const SignatureDate& date = kMarch5) {
  std::string body;
  for (int i = 1; i <= n; ++i) body += (i > 1 ? "\\n" : "") + std::string("正文第") + std::to_string(i) + "段。";
  return R"({"seal": true, )" + extra + (HasAttachmentNote(n) ? R"("attachmentNames": ["示例清单"], )" : "") +
         R"("agencyCode": "示政发", "serialNumber": ")" + std::to_string(n) +
         R"(", "title": "关于示例工作的通知", "mainRecipients": "各区人民政府", "body": ")" + body +
         R"(", "note": "此件公开发布", "copyRecipients": "市委办公厅", "copies": "30",
      "dateYear": "二○二六年", "dateMonth": ")" + date.month + R"(", "dateDay": ")" + date.day + R"("})";
}

struct SealCase {
  const char* name;
  const char* picture;   // "png" or "svg"
  const char* diameter;  // the profile's yzzj; "" leaves it out (42)
  double diameterMm;
  std::vector<int> lengths;
  SignatureDate date = kMarch5;
};

std::vector<int> Range(int first, int last) {
  std::vector<int> lengths;
  for (int n = first; n <= last; ++n) lengths.push_back(n);
  return lengths;
}

class PrintedSeals : public ::testing::Test, public GenerationFixture {
 protected:
  // A sweep of seals: the installed fonts, an empty folder `name` for its
  // documents and their PDFs, and the pictures seal.png and seal.svg in the
  // data folder.
  void PrepareSealSweep(const char* name, QString& folder) {
    UseInstalledFonts(session);
    folder = QString::fromStdString(Path(name));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteSealPng(QString::fromStdString(Path("seal.png"))));
    ASSERT_TRUE(WriteFileBytes(QString::fromStdString(Path("seal.svg")), SealSvg()));
  }
};

TEST_F(PrintedSeals, SingleAuthoritySealStandsOnNameAndDateWithTheTextAboveIt) {
  QString folder;
  ASSERT_NO_FATAL_FAILURE(PrepareSealSweep("seals", folder));
  const SealCase cases[] = {
      {"png42", "png", "", 42, Range(1, 24)},
      {"svg30", "svg", "30", 30, {1, 11, 17, 18, 19, 20}, {"十二月", "十六日", "2026年12月16日"}},
      {"png60", "png", "60", 60, {1, 11, 15, 16, 17, 18}, {"十月", "八日", "2026年10月8日"}},
  };
  for (const SealCase& c : cases) {
    SetKey(seal::kPictureKey, std::string("seal.") + c.picture);  // a name in the data folder
    SetKey(seal::kDiameterKey, c.diameter);
    for (int n : c.lengths) {
      const auto r = Generate(SealedRequest(n, "", c.date));
      ASSERT_EQ(r.error, "") << c.name << " " << n;
      ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")),
                              folder + QString("/%1-%2.docx").arg(c.name).arg(n, 2, 10, QChar('0'))));
    }
  }
  const ProcessResult converted = ConvertFolderToPdf(folder);
  ASSERT_EQ(converted.exitCode, 0) << converted.err;

  for (const SealCase& c : cases) {
    std::map<int, int> signaturePages;  // body length → page of the signature
    for (int n : c.lengths) {
      SCOPED_TRACE(std::string(c.name) + ", body of " + std::to_string(n) + " lines");
      const QString pdf = folder + QString("/%1-%2.pdf").arg(c.name).arg(n, 2, 10, QChar('0'));
      const std::vector<PrintedLine> lines = PrintedLinesOf(pdf);
      const std::vector<PrintedPicture> pictures = PrintedPicturesOf(pdf, folder);
      ASSERT_EQ(pictures.size(), 1u) << "one seal in the document";
      const PrintedPicture& seal = pictures.front();
      const PrintedLine* name = FindPrintedLine(lines, "示例市人民政府");
      const PrintedLine* date = FindPrintedLine(lines, c.date.printed);
      const PrintedLine* lastBody = FindPrintedLine(lines, QString("正文第%1段。").arg(n));
      const PrintedLine* above = HasAttachmentNote(n) ? FindPrintedLine(lines, "附件：示例清单") : lastBody;
      ASSERT_TRUE(name && date && lastBody && above);
      signaturePages[n] = name->page;

      // With its block and the text above it, on one page.
      EXPECT_EQ(seal.page, name->page);
      EXPECT_EQ(date->page, name->page);
      EXPECT_EQ(above->page, name->page);
      EXPECT_EQ(lastBody->page, name->page);
      // Its size, and its top within one line of the text above.
      EXPECT_NEAR(seal.width, c.diameterMm, 0.5);
      EXPECT_NEAR(seal.height, c.diameterMm, 0.5);
      const double gap = seal.top - above->bottom;
      EXPECT_GE(gap, 0);
      EXPECT_LE(gap, kPitchMm);
      // The date 右空四字, the name centred on it, the seal centred on both.
      const double dateMiddle = (date->left + date->right) / 2, nameMiddle = (name->left + name->right) / 2;
      const double sealCentreX = seal.left + seal.width / 2, sealCentreY = seal.top + seal.height / 2;
      EXPECT_NEAR(date->right, kTypeRight - 4 * kCharacterMm, 1);
      EXPECT_NEAR(nameMiddle, dateMiddle, 1);
      EXPECT_NEAR(sealCentreX, dateMiddle, 1);
      // Name and date below the seal's centre, the seal pressing on both.
      const double nameMiddleY = (name->top + name->bottom) / 2, dateMiddleY = (date->top + date->bottom) / 2;
      EXPECT_GT(nameMiddleY, sealCentreY);
      EXPECT_GT(dateMiddleY, nameMiddleY);
      EXPECT_LT(dateMiddleY, seal.top + seal.height);
      // Inside the type area's width, on the page.
      EXPECT_GE(seal.left, kTypeLeft);
      EXPECT_LE(seal.left + seal.width, kTypeRight);
      EXPECT_LE(seal.top + seal.height, kPageHeight);
      std::cout << c.name << " n=" << n << " page " << seal.page << " seal centre - date middle x "
                << sealCentreX - dateMiddle << " mm, name middle - seal centre y " << nameMiddleY - sealCentreY
                << " mm, date middle - seal centre y " << dateMiddleY - sealCentreY << " mm, gap to text above "
                << gap << " mm\n";
    }
    // The sweep carries the signature, and its seal, over a page boundary.
    if (c.lengths.size() > 1) EXPECT_NE(signaturePages.begin()->second, signaturePages.rbegin()->second) << c.name;
  }
}

// Joint issuing (7.3.5.1): the names in order, one seal on each, the seals
// in a row (a second row when the type area holds three), their centres
// the diameter and 3 mm apart, aligned, never touching, inside the type
// area; the last seal on the last name and the date; the first row's top
// within one line of the text above.
TEST_F(PrintedSeals, JointSealsStandInRowsOnTheirNames) {
  QString folder;
  ASSERT_NO_FATAL_FAILURE(PrepareSealSweep("joint", folder));
  SetKey(seal::kPictureKey, "seal.png");
  SetKey(seal::kDiameterKey, "");
  const QStringList others = {"示例市财政局", "示例市教育局", "示例市发展和改革委员会"};
  const struct {
    const char* name;
    int joint;  // authorities besides the profile's
    std::vector<int> lengths;
  } cases[] = {{"two", 1, Range(1, 14)}, {"four", 3, {1, 12, 14, 16, 18, 20}}};
  for (const auto& c : cases)
    for (int n : c.lengths) {
      std::string names, pictures;
      for (int j = 0; j < c.joint; ++j) {
        names += std::string(j ? ", " : "") + "\"" + others[j].toStdString() + "\"";
        pictures += std::string(j ? ", " : "") + (j % 2 ? "\"seal.svg\"" : "\"seal.png\"");
      }
      const auto r = Generate(SealedRequest(n, R"("jointAuthorities": [)" + names + R"(], "jointSeals": [)" + pictures + "], "));
      ASSERT_EQ(r.error, "") << c.name << " " << n;
      ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")),
                              folder + QString("/%1-%2.docx").arg(c.name).arg(n, 2, 10, QChar('0'))));
    }
  const ProcessResult converted = ConvertFolderToPdf(folder);
  ASSERT_EQ(converted.exitCode, 0) << converted.err;

  constexpr double kMm = 72 / 25.4;
  for (const auto& c : cases) {
    std::set<int> signaturePages;
    for (int n : c.lengths) {
      SCOPED_TRACE(std::string(c.name) + ", body of " + std::to_string(n) + " lines");
      const QString pdf = folder + QString("/%1-%2.pdf").arg(c.name).arg(n, 2, 10, QChar('0'));
      const std::vector<PrintedLine> lines = PrintedLinesOf(pdf);
      std::vector<PrintedPicture> seals = PrintedPicturesOf(pdf, folder);
      ASSERT_EQ(seals.size(), static_cast<size_t>(c.joint + 1));
      const PrintedLine* date = FindPrintedLine(lines, "2026年3月5日");
      const PrintedLine* lastBody = FindPrintedLine(lines, QString("正文第%1段。").arg(n));
      const PrintedLine* above = HasAttachmentNote(n) ? FindPrintedLine(lines, "附件：示例清单") : lastBody;
      ASSERT_TRUE(date && lastBody && above);
      signaturePages.insert(date->page);
      // The names as words of the date's page, below the text above, in order.
      QStringList wanted = {"示例市人民政府"};
      for (int j = 0; j < c.joint; ++j) wanted << others[j];
      std::vector<PdfWord> names;
      for (const QString& name : wanted) {
        std::optional<PdfWord> found;
        for (const PdfWord& w : PdfPageWords(pdf, date->page))
          if (w.text == name && w.yMin / kMm > above->bottom && w.yMin / kMm < date->top) found = w;
        ASSERT_TRUE(found) << name.toStdString();
        names.push_back(*found);
      }
      // Seals in reading order: by row, then left to right.
      std::sort(seals.begin(), seals.end(), [](const PrintedPicture& a, const PrintedPicture& b) {
        return std::abs(a.top - b.top) > 1 ? a.top < b.top : a.left < b.left;
      });
      const double firstTop = seals.front().top;
      EXPECT_GE(firstTop - above->bottom, 0);
      EXPECT_LE(firstTop - above->bottom, kPitchMm);
      for (size_t i = 0; i < seals.size(); ++i) {
        const PrintedPicture& s = seals[i];
        const double centreX = s.left + s.width / 2, centreY = s.top + s.height / 2;
        EXPECT_EQ(s.page, date->page);
        EXPECT_NEAR(s.width, 42, 0.5);
        // Inside the type area's width.
        EXPECT_GE(s.left, kTypeLeft);
        EXPECT_LE(s.left + s.width, kTypeRight);
        // Its name centred under it, a little below its centre.
        const PdfWord& name = names[i];
        EXPECT_NEAR((name.xMin + name.xMax) / 2 / kMm, centreX, 1) << name.text.toStdString();
        EXPECT_GT((name.yMin + name.yMax) / 2 / kMm, centreY) << name.text.toStdString();
        EXPECT_LT((name.yMin + name.yMax) / 2 / kMm, s.top + s.height) << name.text.toStdString();
        // Clear of every other seal: centres at least a diameter apart,
        // aligned in rows and columns.
        for (size_t j = 0; j < i; ++j) {
          const PrintedPicture& t = seals[j];
          const double dx = centreX - (t.left + t.width / 2), dy = centreY - (t.top + t.height / 2);
          EXPECT_GT(std::hypot(dx, dy), 42 + 1) << i << " and " << j;
          EXPECT_TRUE(std::abs(dx) < 1 || std::abs(dx - std::round(dx / 45) * 45) < 1) << dx;
          EXPECT_TRUE(std::abs(dy) < 1 || dy > 42) << dy;
        }
      }
      // The last seal on the last name and the date, the date 右空四字.
      const PrintedPicture& last = seals.back();
      EXPECT_NEAR(last.left + last.width / 2, (date->left + date->right) / 2, 1);
      EXPECT_NEAR(date->right, kTypeRight - 4 * kCharacterMm, 1);
      EXPECT_GT((date->top + date->bottom) / 2, last.top + last.height / 2);
      EXPECT_LT((date->top + date->bottom) / 2, last.top + last.height);
      if (c.joint == 3) EXPECT_GT(seals.back().top - seals.front().top, 42) << "a second row";
      std::cout << c.name << " n=" << n << " page " << date->page << " first row gap to text above "
                << firstTop - above->bottom << " mm, last seal centre - date middle x "
                << last.left + last.width / 2 - (date->left + date->right) / 2 << " mm";
      for (size_t i = 0; i < seals.size(); ++i)
        std::cout << " | seal " << i + 1 << " at " << seals[i].left + seals[i].width / 2 << "," << seals[i].top + seals[i].height / 2
                  << " name middle - centre x " << (names[i].xMin + names[i].xMax) / 2 / kMm - (seals[i].left + seals[i].width / 2);
      std::cout << "\n";
    }
    EXPECT_GT(signaturePages.size(), 1u) << c.name << ": the sweep crosses a page";
  }
}

// An order signed with the signer's signature seal (7.3.5.3): the seal two
// lines below the body (or the attachment note), 右空四字; the signer's
// title two characters to its left, on its middle; the date one line below
// it, 右空四字; all on one page with the text above.
TEST_F(PrintedSeals, OrderSignatureSealWithTitleAndDate) {
  UseInstalledFonts(session);
  const QString folder = QString::fromStdString(Path("order"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(WriteSealPng(QString::fromStdString(Path("signature.png"))));
  SetKey(seal::kDiameterKey, "30");
  const std::vector<int> lengths = Range(1, 20);
  for (int n : lengths) {
    std::string body;
    for (int i = 1; i <= n; ++i) body += (i > 1 ? "\\n" : "") + std::string("正文第") + std::to_string(i) + "段。";
    const auto r = Generate(R"({"kind": "order", "orderNumber": ")" + std::to_string(n) +
                            R"(", "signerTitle": "市长", "signerName": "张三", "signatureSeal": "signature.png", )" +
                            (HasAttachmentNote(n) ? R"("attachmentNames": ["示例清单"], )" : "") + R"("body": ")" + body +
                            R"(", "note": "此件公开发布", "dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日"})");
    ASSERT_EQ(r.error, "") << n;
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + QString("/o%1.docx").arg(n, 2, 10, QChar('0'))));
  }
  const ProcessResult converted = ConvertFolderToPdf(folder);
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  std::set<int> pages;
  for (int n : lengths) {
    SCOPED_TRACE("body of " + std::to_string(n) + " lines");
    const QString pdf = folder + QString("/o%1.pdf").arg(n, 2, 10, QChar('0'));
    const std::vector<PrintedLine> lines = PrintedLinesOf(pdf);
    const std::vector<PrintedPicture> pictures = PrintedPicturesOf(pdf, folder);
    ASSERT_EQ(pictures.size(), 1u);
    const PrintedPicture& seal = pictures.front();
    const PrintedLine* title = FindPrintedLine(lines, "市长");
    const PrintedLine* date = FindPrintedLine(lines, "2026年3月5日");
    const PrintedLine* lastBody = FindPrintedLine(lines, QString("正文第%1段。").arg(n));
    const PrintedLine* above = HasAttachmentNote(n) ? FindPrintedLine(lines, "附件：示例清单") : lastBody;
    ASSERT_TRUE(title && date && lastBody && above);
    EXPECT_EQ(FindPrintedLine(lines, "张三", true), nullptr) << "the seal signs, not the name";
    pages.insert(seal.page);
    EXPECT_EQ(seal.page, above->page);
    EXPECT_EQ(title->page, seal.page);
    EXPECT_EQ(date->page, seal.page);
    EXPECT_NEAR(seal.width, 30, 0.5);
    const double sealBottom = seal.top + seal.height, centreY = seal.top + seal.height / 2;
    // Two empty lines between the text above and the seal's top.
    EXPECT_NEAR(seal.top - above->bottom, 2 * kPitchMm, 1.5);
    EXPECT_NEAR(seal.left + seal.width, kTypeRight - 4 * kCharacterMm, 1);
    EXPECT_NEAR(title->right, seal.left - 2 * kCharacterMm, 1);
    EXPECT_NEAR((title->top + title->bottom) / 2, centreY, 1);
    // The date on the second line below the seal, 右空四字.
    EXPECT_GE(date->top - sealBottom, kPitchMm);
    EXPECT_LE(date->top - sealBottom, 1.5 * kPitchMm);
    EXPECT_NEAR(date->right, kTypeRight - 4 * kCharacterMm, 1);
    std::cout << "order n=" << n << " page " << seal.page << " seal top - text above " << seal.top - above->bottom
              << " mm, seal right " << seal.left + seal.width << " mm, title right to seal " << seal.left - title->right
              << " mm, title middle - seal centre y " << (title->top + title->bottom) / 2 - centreY
              << " mm, date top - seal bottom " << date->top - sealBottom << " mm\n";
  }
  EXPECT_GT(pages.size(), 1u) << "the sweep crosses a page";
}

}  // namespace
