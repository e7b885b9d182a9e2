// Seals on the printed page (GB/T 9704-2012 7.3.5), as LibreOffice lays the
// documents out and poppler reads them back: sweeps of body lengths
// crossing a page, each converted in one soffice call, with the seal's box
// (pdftohtml) measured against the words (pdftotext) and the standard's
// figures: 三号 lines 579 twips apart (22 to the page), 右空四字 four of the
// 28 characters of the 156 mm line, the type area x 28-184 mm, y 37-262 mm.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <iostream>
#include <map>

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

std::string SealedRequest(int n, const std::string& extra = "") {
  std::string body;
  for (int i = 1; i <= n; ++i) body += (i > 1 ? "\\n" : "") + std::string("正文第") + std::to_string(i) + "段。";
  return R"({"seal": true, )" + extra + (HasAttachmentNote(n) ? R"("attachmentNames": ["示例清单"], )" : "") +
         R"("agencyCode": "示政发", "serialNumber": ")" + std::to_string(n) +
         R"(", "title": "关于示例工作的通知", "mainRecipients": "各区人民政府", "body": ")" + body +
         R"(", "note": "此件公开发布", "copyRecipients": "市委办公厅", "copies": "30",
      "dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日"})";
}

struct SealCase {
  const char* name;
  const char* picture;   // "png" or "svg"
  const char* diameter;  // the profile's yzzj; "" leaves it out (42)
  double diameterMm;
  std::vector<int> lengths;
};

std::vector<int> Range(int first, int last) {
  std::vector<int> lengths;
  for (int n = first; n <= last; ++n) lengths.push_back(n);
  return lengths;
}

class PrintedSeals : public ::testing::Test, public GenerationFixture {};

TEST_F(PrintedSeals, SingleAuthoritySealStandsOnNameAndDateWithTheTextAboveIt) {
  UseInstalledFonts(session);
  const QString folder = QString::fromStdString(Path("seals"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(WriteSealPng(QString::fromStdString(Path("seal.png"))));
  ASSERT_TRUE(WriteFileBytes(QString::fromStdString(Path("seal.svg")), SealSvg()));
  const SealCase cases[] = {
      {"png42", "png", "", 42, Range(1, 24)},
      {"svg30", "svg", "30", 30, {1, 11, 17, 18, 19, 20}},
      {"png60", "png", "60", 60, {1, 11, 15, 16, 17, 18}},
  };
  for (const SealCase& c : cases) {
    SetKey(seal::kPictureKey, std::string("seal.") + c.picture);  // a name in the data folder
    SetKey(seal::kDiameterKey, c.diameter);
    for (int n : c.lengths) {
      const auto r = Generate(SealedRequest(n));
      ASSERT_EQ(r.error, "") << c.name << " " << n;
      ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")),
                              folder + QString("/%1-%2.docx").arg(c.name).arg(n, 2, 10, QChar('0'))));
    }
  }
  QStringList documents;
  for (const QString& f : QDir(folder).entryList({"*.docx"}, QDir::Files, QDir::Name)) documents << folder + "/" + f;
  const ProcessResult converted = ConvertWithLibreOffice(documents, "pdf", folder);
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
      const PrintedLine* date = FindPrintedLine(lines, "2026年3月5日");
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

}  // namespace
