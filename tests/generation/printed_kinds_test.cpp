// The special formats on the printed page, as LibreOffice lays them out and
// poppler reads them back: the letter, the order and the minutes measured
// against GB/T 9704-2012 clause 10 on every document of a sweep of body
// lengths crossing a page, with and without the barcode; the closing
// blocks whole at every page boundary.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <set>

#include "generation/pagelayout.h"
#include "support/generationtesthost.h"
#include "support/printedpdf.h"
#include "support/process.h"

namespace {

constexpr double kMm = 72 / 25.4;
constexpr double kTypeTop = 37, kTypeBottom = 297 - 35, kTypeLeft = 28, kTypeRight = 210 - 26;  // mm
constexpr double kCharacterMm = (kTypeRight - kTypeLeft) / 28;
constexpr double kPitchMm = 579 / 20.0 / kMm;
constexpr double kDpi = 200;

using Line = PrintedLine;

bool IsRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110; }
bool IsDark(QRgb c) { return qRed(c) < 120 && qGreen(c) < 120 && qBlue(c) < 120; }

// A band of pixel rows holding a colour: its top and bottom (mm) and the
// longest run of the colour in it (mm) with that run's left end.
struct Band {
  double top = 0, bottom = 0, run = 0, left = 0;
};
template <typename Is>
std::vector<Band> Bands(const QImage& image, Is&& is, double minRunMm = 0.3) {
  std::vector<Band> bands;
  const double mm = 25.4 / kDpi;
  int lastRow = -10;
  for (int y = 0; y < image.height(); ++y) {
    int run = 0, best = 0, bestEnd = 0;
    for (int x = 0; x < image.width(); ++x) {
      run = is(image.pixel(x, y)) ? run + 1 : 0;
      if (run > best) best = run, bestEnd = x;
    }
    if (best * mm < minRunMm) continue;
    if (y != lastRow + 1) bands.push_back({y * mm, (y + 1) * mm, 0, 0});
    Band& b = bands.back();
    b.bottom = (y + 1) * mm;
    if (best * mm > b.run) b.run = best * mm, b.left = (bestEnd - best + 1) * mm;
    lastRow = y;
  }
  return bands;
}

QImage Render(const QString& pdf, int page) {
  const QString p = QString::number(page), out = pdf + "-p" + p;
  RunProcess("pdftoppm", {"-r", QString::number(kDpi), "-f", p, "-l", p, "-png", "-singlefile", pdf, out});
  return QImage(out + ".png");
}

void UseInstalledFonts(Session& session) {
  session.fontNames.heiti = G("Noto Sans CJK SC");
  session.fontNames.kaiti = G("Noto Serif CJK SC");
  session.fontNames.xiaobiaosong = G("Noto Serif CJK SC");
  session.fontNames.fangsong = G("Noto Serif CJK SC");
}

std::string BodyOfLines(int n) {
  std::string body;
  for (int i = 1; i <= n; ++i) body += (i > 1 ? "\\n" : "") + std::string("正文第") + std::to_string(i) + "段。";
  return body;
}

struct KindCase {
  const char* kind;
  bool barcode;
};

// Every third document has an attachment note, which the closing blocks
// then stand under instead of the body.
bool HasAttachmentNote(int n) { return n % 3 == 0; }

std::string KindRequest(const std::string& kind, int n) {
  const std::string attachment = HasAttachmentNote(n) ? R"("attachmentNames": ["示例清单"], )" : "";
  const std::string common = attachment + R"("body": ")" + BodyOfLines(n) + R"(", "copyRecipients": "市委办公厅", "copies": "30",
      "note": "此件公开发布", "barcodeRecord": {"number": "ZX00)" + std::to_string(10000 + n).substr(1) + R"("}, )";
  if (kind == "letter")
    return R"({"kind": "letter", "agencyCode": "示政函", "numberYear": "2026", "serialNumber": ")" +
           std::to_string(n) + R"(", "secrecyLevel": "秘密", "copyNumber": "12", "title": "关于示例工作的函",
      "mainRecipients": "示例县人民政府", )" + common + R"("dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日"})";
  if (kind == "order")
    return R"({"kind": "order", "orderNumber": ")" + std::to_string(n) + R"(", "signerTitle": "市长",
      "signerName": "张三", )" + common + R"("dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日"})";
  return R"({"kind": "minutes", "meetingName": "示例市人民政府常务会议", )" + common +
         R"("present": "张三、李四、王五、赵六、孙七、周八、吴九、郑十、冯十一、陈十二、褚十三、卫十四、蒋十五",
      "onLeave": "沈十六", "attending": "市政府办公厅、市财政局"})";
}

class PrintedKindSweep : public ::testing::TestWithParam<KindCase>, public GenerationFixture {};

constexpr int kFirstLength = 1, kLastLength = 24;

TEST_P(PrintedKindSweep, MeetsTheStandardsFiguresAndKeepsClosingBlocksWhole) {
  UseInstalledFonts(session);
  const std::string kind = GetParam().kind;
  const QString folder = QString::fromStdString(Path("sweep"));
  ASSERT_TRUE(QDir().mkpath(folder));
  for (int n = kFirstLength; n <= kLastLength; ++n) {
    auto r = Generate(KindRequest(kind, n), GetParam().barcode);
    ASSERT_EQ(r.error, "") << n;
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + QString("/d%1.docx").arg(n, 2, 10, QChar('0'))));
  }
  const ProcessResult converted = ConvertFolderToPdf(folder);
  ASSERT_EQ(converted.exitCode, 0) << converted.err;

  for (int n = kFirstLength; n <= kLastLength; ++n) {
    SCOPED_TRACE(kind + ", body of " + std::to_string(n) + " lines");
    const QString pdf = folder + QString("/d%1.pdf").arg(n, 2, 10, QChar('0'));
    const std::vector<Line> lines = PrintedLinesOf(pdf);
    ASSERT_FALSE(lines.empty());
    const int pages = lines.back().page;
    const Line* lastBody = FindPrintedLine(lines, QString("正文第%1段。").arg(n));
    const Line* copyTo = FindPrintedLine(lines, "抄送：市委办公厅。");
    ASSERT_TRUE(lastBody && copyTo);
    // The line the closing block is measured from: the body's last or the
    // attachment note.
    const Line* aboveClosing = HasAttachmentNote(n) ? FindPrintedLine(lines, "附件：示例清单") : lastBody;
    ASSERT_NE(aboveClosing, nullptr);
    if (HasAttachmentNote(n)) EXPECT_NEAR(aboveClosing->top - lastBody->top, 2 * kPitchMm, 1.5);
    EXPECT_EQ(copyTo->page, pages);
    const QImage first = Render(pdf, 1);
    ASSERT_FALSE(first.isNull());
    const std::vector<Band> red = Bands(first, IsRed);
    ASSERT_FALSE(red.empty());
    const double markInkTop = red.front().top;
    // The page number: none on a letter's first page.
    const Line* pageOne = FindPrintedLine(lines, "—1—");
    std::vector<Band> rules;
    for (const Band& b : red)
      if (b.run > 100) rules.push_back(b);

    if (kind == "letter") {
      EXPECT_NEAR(markInkTop, 30, 1);
      EXPECT_EQ(pageOne, nullptr);
      if (pages > 1) EXPECT_NE(FindPrintedLine(lines, "—2—"), nullptr);
      // Four lines, 170 mm long and centred: thick above thin under the
      // mark, thin above thick with the lower edge 20 mm above the bottom.
      ASSERT_EQ(rules.size(), 4u);
      for (const Band& r : rules) {
        EXPECT_NEAR(r.run, 170, 1);
        EXPECT_NEAR(r.left, 20, 1);
      }
      double markBottom = 0;
      for (const Band& b : red)
        if (b.bottom <= rules.front().top) markBottom = b.bottom;
      EXPECT_NEAR(rules[0].top - markBottom, 4, 0.5);
      EXPECT_GT(rules[0].bottom - rules[0].top, 2 * (rules[1].bottom - rules[1].top) - 0.1);
      EXPECT_GT(rules[3].bottom - rules[3].top, 2 * (rules[2].bottom - rules[2].top) - 0.1);
      EXPECT_NEAR(rules[3].bottom, 297 - 20, 0.3);
      // The copy number flush left and the number flush right, 7/8 of a
      // 三号 character below the double line.
      const std::vector<Band> dark = Bands(first, IsDark);
      double textTop = 0;
      for (const Band& b : dark)
        if (b.top > rules[1].bottom) { textTop = b.top; break; }
      EXPECT_NEAR(textTop - rules[1].bottom, gen::kSevenEighthsOfSanhaoMm, 0.5);
      const Line* copyNumber = FindPrintedLine(lines, "000012", true);
      ASSERT_NE(copyNumber, nullptr);
      EXPECT_NEAR(copyNumber->left, kTypeLeft, 1);
      EXPECT_NEAR(copyNumber->right, kTypeRight, 1);  // the number ends the line
      const Line* title = FindPrintedLine(lines, "关于示例工作的函");
      ASSERT_NE(title, nullptr);
      const Line* secrecy = FindPrintedLine(lines, "秘密", true);
      ASSERT_NE(secrecy, nullptr);
      EXPECT_NEAR(title->top - secrecy->top, 3 * kPitchMm, 2.5);
      std::cout << kind << " n=" << n << " mark " << markInkTop << "-" << markBottom << " rules " << rules[0].top
                << "/" << rules[0].bottom << " " << rules[1].top << "/" << rules[1].bottom << " " << rules[2].top
                << "/" << rules[2].bottom << " " << rules[3].top << "/" << rules[3].bottom << " text " << textTop
                << " title " << title->top << " secrecy " << secrecy->top << "\n";
    } else {
      EXPECT_NEAR(markInkTop - kTypeTop, kind == "order" ? 20 : 35, 1);
      EXPECT_TRUE(rules.empty()) << "a red rule under the mark";
      EXPECT_NE(pageOne, nullptr);
    }
    if (kind == "order") {
      const Line* number = FindPrintedLine(lines, QString("第%1号").arg(n));
      const Line* signer = FindPrintedLine(lines, "市长张三", true);
      const Line* date = FindPrintedLine(lines, "2026年3月5日");
      ASSERT_TRUE(number && signer && date);
      EXPECT_NEAR((number->left + number->right) / 2, (kTypeLeft + kTypeRight) / 2, 1);
      double markBottom = red.back().bottom;
      EXPECT_NEAR(number->top - markBottom, 2 * kPitchMm, 4);
      const Line* body1 = FindPrintedLine(lines, "正文第1段。");
      EXPECT_NEAR(body1->top - number->top, 3 * kPitchMm, 2);
      // Seal (the name in its place) two lines below the body, date one
      // line below it, both four characters from the right edge.
      EXPECT_EQ(signer->page, aboveClosing->page);
      EXPECT_EQ(date->page, signer->page);
      EXPECT_NEAR(signer->top - aboveClosing->top, 3 * kPitchMm, 1.5);
      EXPECT_NEAR(date->top - signer->top, 2 * kPitchMm, 1.5);
      EXPECT_NEAR(signer->right, kTypeRight - 4 * kCharacterMm, 1);
      EXPECT_NEAR(date->right, kTypeRight - 4 * kCharacterMm, 1);
      std::cout << kind << " n=" << n << " mark " << markInkTop << "-" << markBottom << " number " << number->top
                << " body1 " << body1->top << "\n";
    }
    if (kind == "minutes") {
      const Line* present = FindPrintedLine(lines, "出席：", true);
      const Line* onLeave = FindPrintedLine(lines, "请假：沈十六");
      const Line* attending = FindPrintedLine(lines, "列席：", true);
      ASSERT_TRUE(present && onLeave && attending);
      EXPECT_EQ(present->page, aboveClosing->page);
      EXPECT_EQ(attending->page, present->page);
      EXPECT_NEAR(present->top - aboveClosing->top, 2 * kPitchMm, 1.5);
      EXPECT_NEAR(present->left, kTypeLeft + 2 * kCharacterMm, 1);
      EXPECT_NEAR(onLeave->left, kTypeLeft + 2 * kCharacterMm, 1);
      // The wrapped names under the first character after the colon.
      const Line* wrapped = &present[1];
      EXPECT_NEAR(wrapped->left, kTypeLeft + 5 * kCharacterMm, 1);
      EXPECT_NEAR(onLeave->top - wrapped->top, kPitchMm, 1.5);
      const Line* body1 = FindPrintedLine(lines, "正文第1段。");
      std::cout << kind << " n=" << n << " mark " << markInkTop << "-" << red.back().bottom << " body1 "
                << body1->top << "\n";
    }

    // The barcode: on the last page only, below the type area (and the
    // letter's lower double line).
    for (int p = 1; p <= pages; ++p) {
      const QString xml = QString::fromUtf8(RunProcess("pdftohtml", {"-xml", "-stdout", "-q", "-f", QString::number(p), "-l", QString::number(p), pdf}, {.workingDir = folder}).out);
      const bool picture = xml.contains("<image ");
      EXPECT_EQ(picture, GetParam().barcode && p == pages) << "page " << p;
    }
    if (GetParam().barcode) {
      // The symbol's highest dark row, between the page numbers (the
      // symbol is at most 100 mm wide, centred).
      const QImage last = Render(pdf, pages);
      ASSERT_FALSE(last.isNull());
      const double px = kDpi / 25.4;
      double top = 0;
      for (int y = static_cast<int>((kTypeBottom + 0.5) * px); y < last.height() && top == 0; ++y)
        for (int x = static_cast<int>(56 * px); x < static_cast<int>(154 * px); ++x)
          if (IsDark(last.pixel(x, y))) {
            top = y / px;
            break;
          }
      ASSERT_GT(top, 0) << "no symbol below the type area";
      if (kind == "letter") EXPECT_GE(top, 297 - 20 + 0.3);
    }
  }
}

// A letter whose colophon has no line (no copy-to units, no copies) prints
// nothing after its text: wherever the text ends, even on a page's last
// line, no page follows that holds nothing but its number. Every page holds
// text, and the last one the date; a barcode stands on that page.
class PrintedLetterWithoutColophon : public ::testing::Test, public GenerationFixture {};

TEST_F(PrintedLetterWithoutColophon, LeavesNoBlankPageAtAnyLength) {
  UseInstalledFonts(session);
  const QString folder = QString::fromStdString(Path("sweep"));
  ASSERT_TRUE(QDir().mkpath(folder));
  constexpr int kFirst = 8, kLast = 30;  // the date crosses pages 2 and 3
  auto barcode = [](int n) { return n % 2 == 0; };
  for (int n = kFirst; n <= kLast; ++n) {
    const std::string request = R"({"kind": "letter", "agencyCode": "示政函", "numberYear": "2026", "serialNumber": ")" +
                                std::to_string(n) + R"(", "title": "关于示例工作的函", "mainRecipients": "示例县人民政府",
        "body": ")" + BodyOfLines(n) + R"(", "note": "此件公开发布", "barcodeRecord": {"number": "ZX00)" +
                                std::to_string(10000 + n).substr(1) + R"("},
        "dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日"})";
    auto r = Generate(request, barcode(n));
    ASSERT_EQ(r.error, "") << n;
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + QString("/d%1.docx").arg(n, 2, 10, QChar('0'))));
  }
  const ProcessResult converted = ConvertFolderToPdf(folder);
  ASSERT_EQ(converted.exitCode, 0) << converted.err;

  std::set<int> lastPagesSeen;
  for (int n = kFirst; n <= kLast; ++n) {
    SCOPED_TRACE("body of " + std::to_string(n) + " lines");
    const QString pdf = folder + QString("/d%1.pdf").arg(n, 2, 10, QChar('0'));
    const int pages = PdfPageCount(pdf);
    const std::vector<Line> lines = PrintedLinesOf(pdf);
    for (int p = 1; p <= pages; ++p) {
      const QString number = QString("—%1—").arg(p);
      const bool text = std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.page == p && l.text != number; });
      EXPECT_TRUE(text) << "page " << p << " of " << pages << " holds nothing but its number";
    }
    const Line* date = FindPrintedLine(lines, "2026年3月5日");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->page, pages);
    lastPagesSeen.insert(pages);
    for (int p = 1; p <= pages; ++p) {
      const QString xml = QString::fromUtf8(RunProcess("pdftohtml", {"-xml", "-stdout", "-q", "-f", QString::number(p), "-l", QString::number(p), pdf}, {.workingDir = folder}).out);
      EXPECT_EQ(xml.contains("<image "), barcode(n) && p == pages) << "barcode on page " << p;
    }
  }
  // The sweep ended its text on two pages' foot at least.
  EXPECT_GE(lastPagesSeen.size(), 2u);
}

// 红头纸套印 (profile key tyzd): on paper whose head is printed already the
// document leaves out what prints in red, the mark and its lines (and the
// party star), and every
// other word and rule stands where it stands on plain paper.
class PreprintedHeadPaper : public ::testing::Test, public GenerationFixture {};

TEST_F(PreprintedHeadPaper, LeavesOutTheRedPartsAndKeepsTheirSpace) {
  UseInstalledFonts(session);
  const QString folder = QString::fromStdString(Path("preprinted"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::string common = R"("agencyCode": "示政发", "serialNumber": "12", "title": "关于示例工作的通知",
      "mainRecipients": "各区人民政府", "body": "正文第1段。\n正文第2段。", "copyRecipients": "市委办公厅", "copies": "30")";
  const struct {
    const char* name;
    std::string json;
    QString markText;  // the red words on plain paper, joined
    bool partyStar = false;
  } cases[] = {
      {"document", "{" + common + "}", "示例市人民政府文件", true},
      {"joint", R"({"jointAuthorities": ["示例市财政局"], )" + common + "}", "示例市人民政府文件示例市财政局"},  // 文件 read beside the first name
      {"letter", KindRequest("letter", 3), "示例市人民政府"},
  };
  for (const auto& c : cases)
    for (const char* paper : {"plain", "pre"}) {
      SetKey("tyzd", std::string(paper) == "pre" ? "1" : "0");
      SetKey("wjx", c.partyStar ? "1" : "0");
      ASSERT_EQ(Generate(c.json).error, "") << c.name;
      ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + "/" + c.name + "-" + paper + ".docx"));
    }
  const ProcessResult converted = ConvertFolderToPdf(folder);
  ASSERT_EQ(converted.exitCode, 0) << converted.err;

  auto coloured = [](QRgb c) { return IsRed(c) || (qBlue(c) > 150 && qRed(c) < 110); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString plain = folder + "/" + c.name + "-plain.pdf", pre = folder + "/" + c.name + "-pre.pdf";
    ASSERT_EQ(PdfPageCount(pre), PdfPageCount(plain));
    // Every word of the document on head paper where it stands on plain
    // paper; the words left out are the mark's.
    QString leftOut;
    for (int p = 1; p <= PdfPageCount(plain); ++p) {
      const std::vector<PdfWord> before = PdfPageWords(plain, p), after = PdfPageWords(pre, p);
      size_t kept = 0;
      for (const PdfWord& w : before) {
        const bool there = std::any_of(after.begin(), after.end(), [&](const PdfWord& a) {
          return a.text == w.text && std::abs(a.xMin - w.xMin) < 0.2 && std::abs(a.yMin - w.yMin) < 0.2;
        });
        if (there) ++kept;
        else leftOut += w.text;
      }
      EXPECT_EQ(kept, after.size()) << "page " << p << ": a word on head paper that plain paper does not have";
    }
    EXPECT_EQ(leftOut, c.markText);
    // Nothing red on the page; the black rules (the colophon's) as on plain
    // paper.
    for (int p = 1; p <= PdfPageCount(plain); ++p) {
      const QImage before = Render(plain, p), after = Render(pre, p);
      ASSERT_FALSE(before.isNull() || after.isNull());
      if (p == 1) EXPECT_FALSE(Bands(before, coloured).empty());
      EXPECT_TRUE(Bands(after, coloured).empty()) << "page " << p;
      std::vector<double> rulesBefore, rulesAfter;
      for (const Band& b : Bands(before, IsDark, 100)) rulesBefore.push_back(std::round(b.top * 10) / 10);
      for (const Band& b : Bands(after, IsDark, 100)) rulesAfter.push_back(std::round(b.top * 10) / 10);
      EXPECT_EQ(rulesAfter, rulesBefore) << "page " << p;
      if (p == PdfPageCount(plain) && std::string(c.name) != "letter") EXPECT_FALSE(rulesAfter.empty());
    }
  }
}

// 分隔线加五角星 (profile key wjx): a solid red star, 6 mm across, in the
// middle of the separator, centred on the line, which is broken clear of it;
// everything else stands where it stands without the star.
class PartyStarSeparator : public ::testing::Test, public GenerationFixture {};

TEST_F(PartyStarSeparator, AStarInTheLinesMiddleWithTheLineBrokenAroundIt) {
  UseInstalledFonts(session);
  const QString folder = QString::fromStdString(Path("star"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::string request = R"({"agencyCode": "示政发", "serialNumber": "12", "title": "关于示例工作的通知",
      "mainRecipients": "各区人民政府", "body": "正文第1段。", "copyRecipients": "市委办公厅", "copies": "30"})";
  for (const char* star : {"0", "1"}) {
    SetKey("wjx", star);
    ASSERT_EQ(Generate(request).error, "");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + "/star" + star + ".docx"));
  }
  const ProcessResult converted =
      ConvertWithLibreOffice({folder + "/star0.docx", folder + "/star1.docx"}, "pdf", folder);
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  const QString plain = folder + "/star0.pdf", starred = folder + "/star1.pdf";
  for (int p = 1; p <= PdfPageCount(plain); ++p) {
    const std::vector<PdfWord> before = PdfPageWords(plain, p), after = PdfPageWords(starred, p);
    ASSERT_EQ(after.size(), before.size());
    for (size_t w = 0; w < before.size(); ++w) {
      EXPECT_EQ(after[w].text, before[w].text);
      EXPECT_NEAR(after[w].yMin, before[w].yMin, 0.2) << after[w].text.toStdString();
      EXPECT_NEAR(after[w].xMin, before[w].xMin, 0.2) << after[w].text.toStdString();
    }
  }

  const QImage without = Render(plain, 1), with = Render(starred, 1);
  ASSERT_FALSE(without.isNull() || with.isNull());
  const double px = kDpi / 25.4;
  // The plain separator: the red band of a line across the type area.
  std::optional<Band> line;
  for (const Band& b : Bands(without, IsRed))
    if (b.run > 150) line = b;
  ASSERT_TRUE(line);
  const double centre = (line->top + line->bottom) / 2;
  // The red around the line's place with the star: the star's rows.
  std::optional<Band> starred_;
  for (const Band& b : Bands(with, IsRed))
    if (b.top <= centre && b.bottom >= centre) starred_ = b;
  ASSERT_TRUE(starred_);
  // The star's rows at least 0.3 mm wide: its height less the fine tips
  // of its points, which reach its square's sides.
  EXPECT_GT(starred_->bottom - starred_->top, 0.75 * gen::kSeparatorStarMm);
  EXPECT_LT(starred_->bottom - starred_->top, gen::kSeparatorStarMm);
  EXPECT_NEAR((starred_->top + starred_->bottom) / 2, centre, 0.8);
  // The star's width and place from its rows away from the line.
  double starLeft = 1e9, starRight = 0;
  for (int y = static_cast<int>(starred_->top * px); y < static_cast<int>(starred_->bottom * px); ++y) {
    if (y >= static_cast<int>(line->top * px) - 1 && y <= static_cast<int>(line->bottom * px) + 1) continue;
    for (int x = 0; x < with.width(); ++x)
      if (IsRed(with.pixel(x, y))) starLeft = std::min(starLeft, x / px), starRight = std::max(starRight, x / px);
  }
  EXPECT_NEAR(starRight - starLeft, gen::kSeparatorStarMm, 0.7);
  EXPECT_NEAR((starLeft + starRight) / 2, (kTypeLeft + kTypeRight) / 2, 0.5);
  // The line's middle row: the left half, the star, the right half, with
  // white between them; the ends where the plain line's are.
  const int row = static_cast<int>(centre * px);
  std::vector<std::pair<double, double>> runs;
  for (int x = 0; x < with.width(); ++x) {
    if (!IsRed(with.pixel(x, row))) continue;
    if (runs.empty() || x / px - runs.back().second > 1.5 / px) runs.push_back({x / px, x / px});
    runs.back().second = x / px;
  }
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_NEAR(runs.front().first, line->left, 0.3);
  EXPECT_NEAR(runs.back().second, line->left + line->run, 0.3);
  EXPECT_GE(runs[1].first - runs[0].second, gen::kSeparatorStarClearanceMm - 0.2);
  EXPECT_GE(runs[2].first - runs[1].second, gen::kSeparatorStarClearanceMm - 0.2);
  std::cout << "star rows " << starred_->top << "-" << starred_->bottom << " columns " << starLeft << "-" << starRight
            << " line " << line->top << "-" << line->bottom << " runs " << runs[0].first << "-" << runs[0].second
            << " " << runs[1].first << "-" << runs[1].second << " " << runs[2].first << "-" << runs[2].second << "\n";
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrintedKindSweep,
                         ::testing::Values(KindCase{"letter", false}, KindCase{"letter", true}, KindCase{"order", false},
                                           KindCase{"order", true}, KindCase{"minutes", false},
                                           KindCase{"minutes", true}),
                         [](const auto& info) {
                           return std::string(info.param.kind) + (info.param.barcode ? "WithBarcode" : "WithoutBarcode");
                         });

}  // namespace
