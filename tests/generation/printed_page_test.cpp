// The printed page, as LibreOffice lays it out and poppler reads it back:
// closing blocks kept whole wherever the page boundary falls, the barcode
// clear of every text on the colophon's page and decodable, the padded
// lines standing where their spacing rules put them, and the places that
// GB/T 9704-2012 gives the head block, the page number and the colophon.
//
// Each sweep generates one document per body length, so that the
// signature moves down one line from one document to the next across a
// whole page, and converts them all in one soffice call.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

#include "barcode/barcoderecord.h"
#include "support/generationtesthost.h"
#include "support/printedpdf.h"
#include "support/process.h"

namespace {

constexpr double kMm = 72 / 25.4;

// The page of the default profile: A4, margins 37/35/28/26 mm.
constexpr double kTypeTop = 37 * kMm;
constexpr double kTypeBottom = (297 - 35) * kMm;
constexpr double kTypeLeft = 28 * kMm;
constexpr double kTypeRight = (210 - 26) * kMm;

ProcessResult RunTool(const QString& program, const QStringList& arguments, const QString& workingDir = {}) {
  return RunProcess(program, arguments, {.workingDir = workingDir});
}

struct Box {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  QString text;
  bool Overlaps(const Box& o) const { return xMin < o.xMax && o.xMin < xMax && yMin < o.yMax && o.yMin < yMax; }
};

// A printed line: the words that share a baseline, their text joined
// without the spaces that pdftotext puts between scripts.
struct Line {
  Box box;
};

struct Page {
  double width = 0, height = 0;
  std::vector<Box> words;
  std::vector<Box> pictures;
  std::vector<Line> lines;
};

// The pages of a PDF: word boxes from pdftotext -bbox, picture boxes from
// pdftohtml -xml (scaled from its pixels to points), both in points from
// the page's top-left corner.
std::vector<Page> ReadPdf(const QString& pdf, const QString& scratch) {
  std::vector<Page> pages;
  const QString bbox = QString::fromUtf8(RunTool("pdftotext", {"-bbox", pdf, "-"}).out);
  static const QRegularExpression pageRe(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  for (const QString& chunk : bbox.split("<page ").mid(1)) {
    Page page;
    auto head = pageRe.match("<page " + chunk);
    page.width = head.captured(1).toDouble();
    page.height = head.captured(2).toDouble();
    for (const PdfWord& w : WordsOfBboxText(chunk)) page.words.push_back({w.xMin, w.yMin, w.xMax, w.yMax, w.text});
    // Lines: words whose tops lie within 3 points of each other.
    std::vector<Box> sorted = page.words;
    std::sort(sorted.begin(), sorted.end(), [](const Box& a, const Box& b) {
      return std::abs(a.yMin - b.yMin) > 3 ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    for (const Box& w : sorted) {
      if (page.lines.empty() || std::abs(page.lines.back().box.yMin - w.yMin) > 3) {
        page.lines.push_back({w});
        continue;
      }
      Box& l = page.lines.back().box;
      l.xMin = std::min(l.xMin, w.xMin), l.xMax = std::max(l.xMax, w.xMax);
      l.yMin = std::min(l.yMin, w.yMin), l.yMax = std::max(l.yMax, w.yMax);
      l.text += w.text;
    }
    pages.push_back(page);
  }
  const QString xml = QString::fromUtf8(RunTool("pdftohtml", {"-xml", "-stdout", "-q", pdf}, scratch).out);
  static const QRegularExpression itemRe(
      R"re(<page number="(\d+)"[^>]*height="(\d+)"|<image top="(-?\d+)" left="(-?\d+)" width="(\d+)" height="(\d+)")re");
  int number = 0;
  double scale = 1;
  for (auto it = itemRe.globalMatch(xml); it.hasNext();) {
    auto m = it.next();
    if (!m.captured(1).isEmpty()) {
      number = m.captured(1).toInt();
      if (number >= 1 && number <= static_cast<int>(pages.size()))
        scale = pages[static_cast<size_t>(number - 1)].height / m.captured(2).toDouble();
      continue;
    }
    if (number < 1 || number > static_cast<int>(pages.size())) continue;
    Box b{m.captured(4).toDouble() * scale, m.captured(3).toDouble() * scale, 0, 0, "picture"};
    b.xMax = b.xMin + m.captured(5).toDouble() * scale;
    b.yMax = b.yMin + m.captured(6).toDouble() * scale;
    pages[static_cast<size_t>(number - 1)].pictures.push_back(b);
  }
  return pages;
}

// Where a line stands: its page (from 1) and its box; page 0 when absent.
struct Found {
  int page = 0;
  Box box;
};

template <typename Pred>
Found FindLine(const std::vector<Page>& pages, Pred&& pred) {
  for (size_t p = 0; p < pages.size(); ++p)
    for (const Line& l : pages[p].lines)
      if (pred(l.box.text)) return {static_cast<int>(p) + 1, l.box};
  return {};
}
Found FindExact(const std::vector<Page>& pages, const QString& text) {
  return FindLine(pages, [&](const QString& t) { return t == text; });
}
Found FindContaining(const std::vector<Page>& pages, const QString& text) {
  return FindLine(pages, [&](const QString& t) { return t.contains(text); });
}
// The last line that reads `text` (an authority's signature line, where
// its name opens the mark as well).
Found FindLastExact(const std::vector<Page>& pages, const QString& text) {
  Found last;
  for (size_t p = 0; p < pages.size(); ++p)
    for (const Line& l : pages[p].lines)
      if (l.box.text == text) last = {static_cast<int>(p) + 1, l.box};
  return last;
}

// Converts every .docx in `folder` to PDF in one soffice call.
void ConvertAll(const QString& folder) {
  const ProcessResult r = ConvertFolderToPdf(folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

// A JSON array of the texts.
template <typename Texts>
std::string JsonList(const Texts& items) {
  std::string list;
  for (const auto& item : items) list += std::string(list.empty() ? "" : ", ") + "\"" + std::string(item) + "\"";
  return "[" + list + "]";
}

std::string BodyOfLines(int n) {
  std::string body;
  for (int i = 1; i <= n; ++i) body += (i > 1 ? "\\n" : "") + std::string("正文第") + std::to_string(i) + "段。";
  return body;
}

// A request with a note, copy-to recipients, a printing date and copies.
std::string SweepRequest(int bodyLines) {
  const std::string number = std::to_string(100000 + bodyLines).substr(1);
  return R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": ")" + std::to_string(bodyLines) +
         R"(", "dateYear": "二○二六年",
      "dateMonth": "三月", "dateDay": "五日", "title": "关于示例工作的通知", "mainRecipients": "各区人民政府",
      "copyRecipients": "市委办公厅", "note": "此件公开发布", "printingDate": "  2026年3月5日印发",
      "copies": "30", "barcodeRecord": {"number": "ZX0)" + number + R"("}, "body": ")" +
         BodyOfLines(bodyLines) + R"("})";
}

// Fonts that are installed on the test machine stand for the standard
// fonts; 宋体 (the template's Latin font) is not installed and is
// substituted.
void UseInstalledFonts(Session& session) {
  session.fontNames.heiti = G("Noto Sans CJK SC");
  session.fontNames.kaiti = G("Noto Serif CJK SC");
  session.fontNames.xiaobiaosong = G("Noto Serif CJK SC");
  session.fontNames.fangsong = G("Noto Serif CJK SC");
}

// Rows of a rendered page (in millimetres from the top) holding a
// horizontal run of at least `minMm` of pixels of a colour.
template <typename IsColour>
std::vector<double> RuleRows(const QImage& image, double dpi, double minMm, IsColour&& isColour) {
  std::vector<double> rows;
  const int minRun = static_cast<int>(minMm / 25.4 * dpi);
  for (int y = 0; y < image.height(); ++y) {
    int run = 0, best = 0;
    for (int x = 0; x < image.width(); ++x) {
      run = isColour(image.pixel(x, y)) ? run + 1 : 0;
      best = std::max(best, run);
    }
    if (best >= minRun) rows.push_back(y * 25.4 / dpi);
  }
  return rows;
}

QImage RenderPage(const QString& pdf, int page, double dpi, const QString& out) {
  const QString p = QString::number(page);
  RunTool("pdftoppm", {"-r", QString::number(dpi), "-f", p, "-l", p, "-png", "-singlefile", pdf, out});
  return QImage(out + ".png");
}

bool IsRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100; }
bool IsBlack(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }

struct SweepCase {
  const char* layout;  // the profile's bs value
  bool barcode;
  bool joint = false;       // three authorities sign
  bool attachment = false;  // one attachment, named in the note
};

std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info) {
  return std::string(*info.param.layout ? "Layout2012" : "TemplateLayout") +
         (info.param.barcode ? "WithBarcode" : "WithoutBarcode") + (info.param.joint ? "ThreeAuthorities" : "") +
         (info.param.attachment ? "WithAttachment" : "");
}

class PrintedPageSweep : public ::testing::TestWithParam<SweepCase>, public GenerationFixture {};

// Body lengths 1 to 24: the signature block walks down a whole page and
// the colophon across the boundary after it.
constexpr int kFirstLength = 1, kLastLength = 24;

TEST_P(PrintedPageSweep, ClosingBlocksStayWholeAndTheBarcodeCoversNothing) {
  UseInstalledFonts(session);
  if (*GetParam().layout) SetKey("bs", GetParam().layout);
  const QString folder = QString::fromStdString(Path("sweep"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const char* const others[] = {"示例市财政局", "示例市发展改革委"};
  const bool attachment = GetParam().attachment;
  WriteFile("plan.txt", "实施方案正文第一行\n实施方案正文第二行\n");
  for (int n = kFirstLength; n <= kLastLength; ++n) {
    std::string request = SweepRequest(n);
    if (GetParam().joint)
      request.insert(1, std::string(R"("jointAuthorities": [")") + others[0] + R"(", ")" + others[1] + R"("], )");
    if (attachment) request.insert(1, R"("attachmentNames": ["实施方案"], "attachmentPaths": ["plan.txt"], )");
    auto r = Generate(request, GetParam().barcode);
    ASSERT_EQ(r.error, "") << n;
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + QString("/d%1.docx").arg(n, 2, 10, QChar('0'))));
  }
  ConvertAll(folder);

  const bool bottomColophon = *GetParam().layout != 0;
  const double linePitch = 579 / 20.0;
  for (int n = kFirstLength; n <= kLastLength; ++n) {
    SCOPED_TRACE("body of " + std::to_string(n) + " lines");
    const auto pages = ReadPdf(folder + QString("/d%1.pdf").arg(n, 2, 10, QChar('0')), folder);
    ASSERT_FALSE(pages.empty());
    // The signature's authority: the last line that reads it (the mark's
    // first line reads it too when authorities issue jointly).
    auto findLast = [&](const QString& text) { return FindLastExact(pages, text); };
    const Found authority = findLast("示例市人民政府");
    const Found date = FindExact(pages, "2026年3月5日");
    const Found note = FindExact(pages, "（此件公开发布）");
    const Found lastBody = FindExact(pages, QString("正文第%1段。").arg(n));
    const Found copyTo = FindExact(pages, "抄送：市委办公厅。");
    const Found printing = FindContaining(pages, "日印发");
    const Found copies = FindExact(pages, "（共印30份）");
    for (const Found* f : {&authority, &date, &note, &lastBody, &copyTo, &printing, &copies}) ASSERT_GT(f->page, 0);
    // The line the colophon follows in the text.
    const Found aboveColophon = attachment ? FindExact(pages, "实施方案正文第二行") : note;
    ASSERT_GT(aboveColophon.page, 0);

    // The signature block whole, and the body's last line above it on its page.
    EXPECT_EQ(date.page, authority.page);
    EXPECT_EQ(note.page, authority.page);
    EXPECT_EQ(lastBody.page, authority.page);
    EXPECT_LT(lastBody.box.yMax, authority.box.yMin);
    // Moved to a new page, with the body's last line, only because it did
    // not fit on the page before: that page ends with the body's line
    // before the last one, and below it there is no room for the lines
    // from the last one down to the note.
    if (n > 1 && authority.page > 1) {
      const Found previous = FindExact(pages, QString("正文第%1段。").arg(n - 1));
      ASSERT_GT(previous.page, 0);
      if (previous.page < lastBody.page) {
        EXPECT_GT(previous.box.yMin + linePitch + (note.box.yMax - lastBody.box.yMin), kTypeBottom)
            << "room left below the body: " << (kTypeBottom - previous.box.yMax) / kMm << " mm";
      }
    }
    if (attachment) {
      // One empty line between the body and the attachment note (GB/T
      // 9704-2012 7.3.4), at a page top as well; the template's two empty
      // lines between the note and the signature.
      const Found attachmentNote = FindExact(pages, "附件：实施方案");
      ASSERT_EQ(attachmentNote.page, authority.page);
      EXPECT_NEAR(attachmentNote.box.yMin - lastBody.box.yMin, 2 * linePitch, 2);
      EXPECT_NEAR(authority.box.yMin - attachmentNote.box.yMin, 3 * linePitch, 2);
      // The attachment follows the signature block, in the 2012 layout on
      // a page of its own; a two-line body and the closing blocks fit on
      // page 1, so the document has two pages.
      EXPECT_GT(aboveColophon.page, bottomColophon ? note.page : 0);
      if (bottomColophon && n == 2) EXPECT_EQ(pages.size(), 2u);
    }
    // Joint authorities: one line each, in order, between the first and the date.
    if (GetParam().joint) {
      Found above = authority;
      for (const char* other : others) {
        const Found line = findLast(other);
        ASSERT_EQ(line.page, authority.page) << other;
        EXPECT_NEAR(line.box.yMin - above.box.yMin, linePitch, 2) << other;
        above = line;
      }
      EXPECT_NEAR(date.box.yMin - above.box.yMin, linePitch, 2);
    }

    // The colophon whole, on the last page.
    const int last = static_cast<int>(pages.size());
    EXPECT_EQ(copyTo.page, last);
    EXPECT_EQ(printing.page, last);
    EXPECT_EQ(copies.page, last);
    if (bottomColophon) {
      // Its last line closes the type area, and its last rule, under the
      // copies line, lies on the type area's bottom edge.
      EXPECT_NEAR(copies.box.yMax, kTypeBottom, linePitch) << copies.box.yMax;
      EXPECT_LE(copies.box.yMax, kTypeBottom + 1);
      if (aboveColophon.page == last) EXPECT_LT(aboveColophon.box.yMax, copyTo.box.yMin);
      const QString pdf = folder + QString("/d%1.pdf").arg(n, 2, 10, QChar('0'));
      const auto rules = RuleRows(RenderPage(pdf, last, 150, pdf + "-last"), 150, 150, IsBlack);
      ASSERT_FALSE(rules.empty());
      EXPECT_NEAR(rules.back(), 297 - 35, 1);
      EXPECT_LT(copies.box.yMax / kMm, rules.back());
    } else if (copyTo.page > aboveColophon.page) {
      // Moved on only because it did not fit: its upper rule's line and
      // its own lines need more than was left (the two empty lines above
      // it give way at a page's end); it then opens the new page, its upper
      // rule's line on the type area's first.
      const double needed = linePitch + (copies.box.yMax - copyTo.box.yMin);
      EXPECT_GT(aboveColophon.box.yMax + needed, kTypeBottom)
          << "room left above the colophon: " << (kTypeBottom - aboveColophon.box.yMax) / kMm << " mm";
      EXPECT_NEAR(copyTo.box.yMin, kTypeTop + linePitch, 5 * kMm);
    } else {
      // On the text's page: two empty lines and its upper rule's line
      // between the text and its copy-to line; fewer empty lines only
      // where its last line then stands on the type area's last.
      const double below = copyTo.box.yMin - aboveColophon.box.yMin;
      if (below < 4 * linePitch - 2 * kMm)
        EXPECT_NEAR(copies.box.yMax, kTypeBottom, 2 * kMm) << "the text's line to the copy-to line: " << below / kMm;
      else
        EXPECT_NEAR(below, 4 * linePitch, 2 * kMm);
    }

    // The barcode: on the colophon's page only, inside the page below the
    // type area, over no word (the page number included).
    for (int p = 1; p <= last; ++p) {
      const Page& page = pages[static_cast<size_t>(p - 1)];
      std::vector<Box> symbols;
      for (const Box& b : page.pictures)
        if (b.xMax - b.xMin > 20 && b.yMax - b.yMin > 8) symbols.push_back(b);
      if (!GetParam().barcode || p != last) {
        EXPECT_TRUE(symbols.empty()) << "a picture on page " << p;
        continue;
      }
      ASSERT_EQ(symbols.size(), 1u);
      const Box& s = symbols.front();
      EXPECT_GE(s.xMin, 0);
      EXPECT_GE(s.yMin, kTypeBottom);
      EXPECT_LE(s.xMax, page.width);
      EXPECT_LE(s.yMax, page.height);
      for (const Box& w : page.words) EXPECT_FALSE(s.Overlaps(w)) << "covers \"" << w.text.toStdString() << "\"";
    }

    // The signature over the date as the spacing rule counts it: 33 spaces
    // (46 − 12/2 − 14/2), each half of one of the line's 28 characters.
    const double halfCharacter = (kTypeRight - kTypeLeft) / 28 / 2;
    EXPECT_NEAR(authority.box.xMin, kTypeLeft + 33 * halfCharacter, 1 * kMm);
    // The date four characters in from the right (右空四字); joint
    // authorities centred on the signature's axis.
    EXPECT_NEAR(date.box.xMax, kTypeRight - 8 * halfCharacter, 1 * kMm);
    if (GetParam().joint) {
      for (const char* other : others) {
        const Found line = findLast(other);
        EXPECT_NEAR(line.box.xMin + line.box.xMax, authority.box.xMin + authority.box.xMax, 2 * kMm) << other;
      }
    }
    // The printing date ends at the line's right end (right indent of one
    // 16-point character, 316 twips).
    EXPECT_NEAR(printing.box.xMax, kTypeRight - 316 / 20.0, 1 * kMm);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PrintedPageSweep,
                         ::testing::Values(SweepCase{"", false}, SweepCase{"", true}, SweepCase{"2012", false},
                                           SweepCase{"2012", true}, SweepCase{"", false, true},
                                           SweepCase{"2012", false, true}, SweepCase{"", false, false, true},
                                           SweepCase{"2012", false, false, true}),
                         CaseName);

class PrintedBarcode : public ::testing::Test, public GenerationFixture {};

// The symbol for a short title and for the longest title the barcode
// accepts (one more character makes the text too big): inside the page,
// below the type area, decoding to its payload from a 300 dpi page.
TEST_F(PrintedBarcode, ShortAndLongestTitleStayInsideThePageAndDecode) {
  UseInstalledFonts(session);
  const QString folder = QString::fromStdString(Path("symbols"));
  ASSERT_TRUE(QDir().mkpath(folder));
  auto request = [](int titleCharacters) {
    std::string title;
    for (int i = 0; i < titleCharacters; ++i) title += "关";
    return R"({"title": ")" + title + R"(", "body": "正文。", "barcodeRecord": {"number": "ZX000123"}})";
  };
  // The longest title the barcode accepts, found by halving.
  int accepted = 10, refused = 4000;
  ASSERT_EQ(Generate(request(refused), true).error, "The text is too big");
  while (refused - accepted > 1) {
    const int middle = (accepted + refused) / 2;
    const std::string error = Generate(request(middle), true).error;
    ASSERT_TRUE(error.empty() || error == "The text is too big") << error;
    (error.empty() ? accepted : refused) = middle;
  }
  std::map<QString, std::string> payloads;
  for (int characters : {10, accepted}) {
    auto r = Generate(request(characters), true);
    ASSERT_EQ(r.error, "") << characters;
    const QString name = QString("t%1").arg(characters, 4, 10, QChar('0'));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + "/" + name + ".docx"));
    payloads[name] = BarcodePayload(r.host->ConfirmedRecord());
  }
  ConvertAll(folder);
  for (const auto& [name, payload] : payloads) {
    SCOPED_TRACE(name.toStdString());
    const QString pdf = folder + "/" + name + ".pdf";
    const auto pages = ReadPdf(pdf, folder);
    ASSERT_FALSE(pages.empty());
    const Page& page = pages.back();
    ASSERT_EQ(page.pictures.size(), 1u);
    const Box& s = page.pictures.front();
    EXPECT_GE(s.xMin, 0);
    EXPECT_LE(s.xMax, page.width);
    EXPECT_GE(s.yMin, kTypeBottom);
    EXPECT_LE(s.yMax, page.height);
    for (const Box& w : page.words) EXPECT_FALSE(s.Overlaps(w)) << "covers \"" << w.text.toStdString() << "\"";

    const QString png = folder + "/" + name;
    const QString lastPage = QString::number(pages.size());
    auto rendered = RunTool("pdftoppm", {"-r", "300", "-f", lastPage, "-l", lastPage, "-png", "-singlefile", pdf, png});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    auto decoded = RunTool("ZXingReader", {"-format", "PDF417", "-bytes", png + ".png"});
    EXPECT_EQ(decoded.out, payload) << decoded.err;
  }
}

// The font family pdftohtml names for the first text item that holds `text`.
QString FontOfText(const QString& xml, const QString& text) {
  static const QRegularExpression specRe(R"re(<fontspec id="(\d+)"[^>]*family="([^"]*)")re");
  std::map<QString, QString> families;
  for (auto it = specRe.globalMatch(xml); it.hasNext();) {
    auto m = it.next();
    families[m.captured(1)] = m.captured(2);
  }
  const QRegularExpression textRe(R"re(<text [^>]*font="(\d+)"[^>]*>([^<]*))re");
  for (auto it = textRe.globalMatch(xml); it.hasNext();) {
    auto m = it.next();
    if (m.captured(2).contains(text)) return families[m.captured(1)];
  }
  return {};
}

class Gb2012Page : public ::testing::Test, public GenerationFixture {};

// One document in the GB/T 9704-2012 layout, measured against the
// standard's figures: the top of the mark's characters 35 mm below the
// type area's top, the red separator 4 mm below the document number, the
// top of the page number 7 mm below the type area (±1.5 mm), the
// colophon's last rule on the type area's bottom edge with space above the
// colophon; headings "一、" in 黑体, "（一）" in 楷体, "1." and "（1）" in
// the body font, a sentence after a heading's "。" in the body font, on the
// attachment's page too. ±1 mm unless said.
TEST_F(Gb2012Page, MeetsTheStandardsFigures) {
  UseInstalledFonts(session);
  session.fontNames.kaiti = G("Noto Sans Mono CJK SC");  // told apart from the body and 黑体 faces
  SetKey("bs", "2012");
  WriteFile("rules.txt", "一、附件要求。附件正文照常。\n（一）附件目标\n");
  const QString folder = QString::fromStdString(Path("gb2012"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // One page with every closing block, and one with the four headings.
  const std::string requests[] = {
      R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "3", "title": "关于示例工作的通知",
          "mainRecipients": "各区人民政府", "copyRecipients": "市委办公厅", "note": "此件公开发布",
          "printingDate": "  2026年3月5日印发", "body": "现将有关事项通知如下。"})",
      R"({"title": "关于示例工作的通知", "serialNumber": "4",
          "body": "现将有关事项通知如下。\n一、总体要求\n（一）工作目标\n1.具体措施\n（1）第一项安排\n二、加强领导。各地要高度重视。\n（二）压实责任。层层落实到位。",
          "attachmentNames": ["工作规则"], "attachmentPaths": ["rules.txt"]})"};
  for (int i = 0; i < 2; ++i) {
    auto r = Generate(requests[i]);
    ASSERT_EQ(r.error, "") << i;
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + QString("/d%1.docx").arg(i)));
  }
  ConvertAll(folder);
  const QString pdf = folder + "/d0.pdf";
  const auto pages = ReadPdf(pdf, folder);
  ASSERT_EQ(pages.size(), 1u);
  constexpr double dpi = 150;
  const QImage first = RenderPage(pdf, 1, dpi, folder + "/p1");
  ASSERT_FALSE(first.isNull());

  // The mark: its highest red ink.
  const auto red = RuleRows(first, dpi, 0.5, IsRed);
  ASSERT_FALSE(red.empty());
  EXPECT_NEAR(red.front() - 37, 35, 1);
  // The separator: the red line that spans the type area, under the
  // document number's characters.
  const auto separator = RuleRows(first, dpi, 150, IsRed);
  ASSERT_FALSE(separator.empty());
  const Found number = FindContaining(pages, "〔2026〕");
  ASSERT_EQ(number.page, 1);
  EXPECT_NEAR(separator.front() - number.box.yMax / kMm, 4, 1);
  // The page number, "— 1 —".
  const Found pageNumber = FindLine(pages, [](const QString& t) { return t == "—1—"; });
  ASSERT_EQ(pageNumber.page, 1);
  EXPECT_NEAR(pageNumber.box.yMin / kMm - (297 - 35), 7, 1.5);
  EXPECT_GT(pageNumber.box.xMin, 210 * kMm / 2);  // odd page: outer side is the right
  // The colophon: three rules across the type area, the last on its bottom
  // edge, the copy-to and printing lines between them, below the note.
  const auto rules = RuleRows(first, dpi, 150, IsBlack);
  ASSERT_FALSE(rules.empty());
  EXPECT_NEAR(rules.back(), 297 - 35, 1);
  const Found copyTo = FindExact(pages, "抄送：市委办公厅。");
  const Found printing = FindContaining(pages, "日印发");
  const Found note = FindExact(pages, "（此件公开发布）");
  ASSERT_TRUE(copyTo.page && printing.page && note.page);
  EXPECT_GT(copyTo.box.yMin / kMm, rules.front());
  EXPECT_LT(printing.box.yMax / kMm, rules.back());
  EXPECT_LT(note.box.yMax / kMm, rules.front());
  int colophonRules = 0;
  for (size_t i = 0; i < rules.size(); ++i)
    if (i == 0 || rules[i] - rules[i - 1] > 1) ++colophonRules;
  EXPECT_EQ(colophonRules, 3);

  // The heading faces.
  const QString xml =
      QString::fromUtf8(RunTool("pdftohtml", {"-xml", "-stdout", "-q", "-i", folder + "/d1.pdf"}, folder).out);
  const QString body = FontOfText(xml, "现将有关事项");
  EXPECT_TRUE(body.contains("Serif")) << body.toStdString();
  const QString level1 = FontOfText(xml, "总体要求"), level2 = FontOfText(xml, "工作目标");
  EXPECT_TRUE(level1.contains("Sans")) << level1.toStdString();
  EXPECT_FALSE(level2.isEmpty());
  EXPECT_NE(level2, body) << level2.toStdString();
  EXPECT_NE(level2, level1) << level2.toStdString();
  EXPECT_EQ(FontOfText(xml, "具体措施"), body);
  EXPECT_EQ(FontOfText(xml, "第一项安排"), body);
  // Only the heading, up to its "。", takes the heading's face.
  EXPECT_EQ(FontOfText(xml, "加强领导"), level1);
  EXPECT_EQ(FontOfText(xml, "各地要高度重视"), body);
  EXPECT_EQ(FontOfText(xml, "压实责任"), level2);
  EXPECT_EQ(FontOfText(xml, "层层落实到位"), body);
  // The attachment's own page follows the same rule.
  EXPECT_EQ(FontOfText(xml, "附件要求"), level1);
  EXPECT_EQ(FontOfText(xml, "附件正文照常"), body);
  EXPECT_EQ(FontOfText(xml, "附件目标"), level2);
}

class PrintedTitle : public ::testing::Test, public GenerationFixture {};

// Titles too long for one line of 二号 characters, in both layouts, in one
// soffice call: printed in as few lines as they need, each line centred
// on the type area and inside it, none of one or two characters, the
// lines balanced (the shortest at least half the longest) and each not
// wider than the one above (GB/T 9704-2012 7.3.1); the title still reads
// whole across its lines.
TEST_F(PrintedTitle, LongTitlesPrintInBalancedCentredLines) {
  UseInstalledFonts(session);
  const QString folder = QString::fromStdString(Path("titles"));
  ASSERT_TRUE(QDir().mkpath(folder));
  std::string noBoundaries;
  for (int i = 0; i < 45; ++i) noBoundaries += "关";
  const std::vector<std::pair<std::string, size_t>> titles = {
      {"关于示例工作的通知", 1},
      {"关于做好2027年元旦春节期间有关工作的通知", 2},
      {"关于执行示政发20271234567号文件有关规定的通知", 2},
      {"示例市人民政府办公厅关于印发示例市政务数据共享管理办法的通知", 2},
      {"关于进一步加强和改进全市安全生产监督管理工作的意见", 2},
      {"关于印发《示例市2027年度深化营商环境综合改革优化提升政务服务效能若干措施》的通知", 3},
      {noBoundaries, 3},
  };
  const char* layouts[] = {"", "2012"};
  auto name = [](const char* layout, size_t t) {
    return QString("%1-%2").arg(*layout ? "gb2012" : "template").arg(t);
  };
  for (const char* layout : layouts) {
    SetKey("bs", layout);
    for (size_t t = 0; t < titles.size(); ++t) {
      auto r = Generate(R"({"title": ")" + titles[t].first + R"(", "body": "正文。"})");
      ASSERT_EQ(r.error, "") << titles[t].first;
      ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + "/" + name(layout, t) + ".docx"));
    }
  }
  ConvertAll(folder);
  const double centre = (kTypeLeft + kTypeRight) / 2;
  for (const char* layout : layouts) {
    for (size_t t = 0; t < titles.size(); ++t) {
      const QString title = QString::fromStdString(titles[t].first);
      SCOPED_TRACE(name(layout, t).toStdString() + " " + titles[t].first);
      const auto pages = ReadPdf(folder + "/" + name(layout, t) + ".pdf", folder);
      ASSERT_FALSE(pages.empty());
      // The consecutive lines of page 1 that read the title.
      std::vector<Box> lines;
      const std::vector<Line>& all = pages.front().lines;
      for (size_t first = 0; first < all.size() && lines.empty(); ++first) {
        QString read;
        for (size_t l = first; l < all.size() && title.startsWith(read + all[l].box.text); ++l) {
          read += all[l].box.text;
          if (read == title) {
            for (size_t k = first; k <= l; ++k) lines.push_back(all[k].box);
            break;
          }
        }
      }
      ASSERT_EQ(lines.size(), titles[t].second);
      double longest = 0, shortest = 1e9;
      for (size_t l = 0; l < lines.size(); ++l) {
        const Box& b = lines[l];
        const double width = b.xMax - b.xMin;
        longest = std::max(longest, width), shortest = std::min(shortest, width);
        EXPECT_NEAR((b.xMin + b.xMax) / 2, centre, 2) << b.text.toStdString();
        EXPECT_GE(b.xMin, kTypeLeft - 1) << b.text.toStdString();
        EXPECT_LE(b.xMax, kTypeRight + 1) << b.text.toStdString();
        EXPECT_GE(b.text.size(), 3) << b.text.toStdString();
        if (l > 0) EXPECT_LE(width, lines[l - 1].xMax - lines[l - 1].xMin + 1) << b.text.toStdString();
      }
      EXPECT_GE(shortest, longest / 2);
    }
  }
}


class PrintedHeadings : public ::testing::Test, public GenerationFixture {};

// A heading line keeps with the line after it wherever the page ends: the
// body's lines, then the heading "三、有关要求" and one more line, for
// bodies whose heading passes page 1's end, in both layouts; in the
// template's layout also the heading "附件2：名单" of an attachment that
// follows in the text, passing page 2's end. All in one soffice call.
TEST_F(PrintedHeadings, HeadingLinesKeepWithTheNextLine) {
  UseInstalledFonts(session);
  WriteFile("plan.txt", "实施方案正文\n");
  WriteFile("list.txt", "名单正文\n");
  const QString folder = QString::fromStdString(Path("headings"));
  ASSERT_TRUE(QDir().mkpath(folder));
  struct Sweep { const char* layout; int first, last; };
  const Sweep sweeps[] = {{"", 3, 26}, {"2012", 1, 12}};
  auto name = [](const Sweep& s, int n) { return QString("%1-%2").arg(*s.layout ? "gb2012" : "template").arg(n, 2, 10, QChar('0')); };
  for (const Sweep& sweep : sweeps) {
    SetKey("bs", sweep.layout);
    for (int n = sweep.first; n <= sweep.last; ++n) {
      const std::string request = R"({"title": "关于示例工作的通知", "body": ")" + BodyOfLines(n) +
                                  R"(\n三、有关要求\n正文末段。", "attachmentNames": ["实施方案", "名单"],
          "attachmentPaths": ["plan.txt", "list.txt"]})";
      auto r = Generate(request);
      ASSERT_EQ(r.error, "") << n;
      ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + "/" + name(sweep, n) + ".docx"));
    }
  }
  ConvertAll(folder);
  for (const Sweep& sweep : sweeps) {
    for (int n = sweep.first; n <= sweep.last; ++n) {
      SCOPED_TRACE(name(sweep, n).toStdString());
      const auto pages = ReadPdf(folder + "/" + name(sweep, n) + ".pdf", folder);
      const Found heading = FindExact(pages, "三、有关要求");
      const Found next = FindExact(pages, "正文末段。");
      ASSERT_GT(heading.page, 0);
      EXPECT_EQ(heading.page, next.page);
      if (*sweep.layout) continue;
      const Found attachmentHeading = FindExact(pages, "附件2：名单");
      const Found attachmentText = FindExact(pages, "名单正文");
      ASSERT_GT(attachmentHeading.page, 0);
      EXPECT_EQ(attachmentHeading.page, attachmentText.page);
    }
  }
}

// The head block's optional elements on page 1, in both layouts, all
// documents converted in one soffice call.
class PrintedHeadBlock : public ::testing::Test, public GenerationFixture {
 protected:
  using Requests = std::vector<std::pair<QString, std::string>>;
  // Generates each request in each layout into `folder`, converts them all
  // and returns the pages by document name. `requests2012`, when given,
  // replaces `requests` in the GB/T 9704-2012 layout (same names).
  std::map<QString, std::vector<Page>> Render(const Requests& requests, const Requests& requests2012 = {}) {
    UseInstalledFonts(session);
    const QString folder = QString::fromStdString(Path("head"));
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const char* layout : {"", "2012"}) {
      SetKey("bs", layout);
      for (const auto& [name, json] : *layout && !requests2012.empty() ? requests2012 : requests) {
        auto r = Generate(json);
        EXPECT_EQ(r.error, "") << name.toStdString();
        QFile::copy(QString::fromStdString(Path("out.docx")), folder + "/" + LayoutName(layout) + name + ".docx");
      }
    }
    ConvertAll(folder);
    std::map<QString, std::vector<Page>> pages;
    for (const char* layout : {"", "2012"})
      for (const auto& [name, json] : requests)
        pages[LayoutName(layout) + name] = ReadPdf(folder + "/" + LayoutName(layout) + name + ".pdf", folder);
    return pages;
  }
  static QString LayoutName(const char* layout) { return *layout ? "gb2012-" : "template-"; }
};

TEST_F(PrintedHeadBlock, CopyNumberOnTheFirstLineTopLeftAboveTheMarkings) {
  // Each layout's own urgency words: 急件 in the template's, 加急 in GB/T
  // 9704-2012's.
  struct Case { const char *name, *copyNumber, *level, *urgency, *urgency2012, *printed, *below, *below2012; };
  const Case cases[] = {
      {"secret", "123", "机密", "特急", "特急", "000123", "机密", "机密"},
      {"urgent", "7", "", "急件", "加急", "000007", "急件", "加急"},
  };
  std::vector<std::pair<QString, std::string>> requests, requests2012;
  auto request = [](const Case& c, const char* urgency) {
    return std::string(R"({"copyNumber": ")") + c.copyNumber + R"(", "secrecyLevel": ")" + c.level +
           R"(", "urgency": ")" + urgency + R"(", "body": "正文。"})";
  };
  for (const auto& c : cases) {
    requests.emplace_back(c.name, request(c, c.urgency));
    requests2012.emplace_back(c.name, request(c, c.urgency2012));
  }
  const auto rendered = Render(requests, requests2012);
  const double linePitch = 579 / 20.0;
  for (const auto& [document, pages] : rendered) {
    for (const auto& c : cases) {
      if (!document.endsWith(c.name)) continue;
      SCOPED_TRACE(document.toStdString());
      ASSERT_FALSE(pages.empty());
      const Found number = FindExact(pages, c.printed);
      const Found marking = FindContaining(pages, document.startsWith(LayoutName("2012")) ? c.below2012 : c.below);
      ASSERT_EQ(number.page, 1);
      ASSERT_EQ(marking.page, 1);
      // Flush left in the type area's first line: nothing on the page above it.
      EXPECT_NEAR(number.box.xMin, kTypeLeft, 1 * kMm);
      EXPECT_GE(number.box.yMin, kTypeTop - 2);
      EXPECT_LT(number.box.yMax, kTypeTop + linePitch);
      for (const Box& w : pages[0].words) EXPECT_GE(w.yMin, number.box.yMin - 1) << w.text.toStdString();
      // The marking on the next line, flush left under it.
      EXPECT_NEAR(marking.box.yMin - number.box.yMin, linePitch, 3);
      EXPECT_NEAR(marking.box.xMin, kTypeLeft, 1 * kMm);
    }
  }
}

// The document number with signers: the number at the left, indented one
// character, on the line of the last name; "签发人：" and the names at the
// right, ending one character from the right edge; two names a line, the
// following lines under the first name; the separator 4 mm below the
// number (2012 layout) or as far below it as without signers (template
// layout).
TEST_F(PrintedHeadBlock, SignersRightOfTheDocumentNumber) {
  struct Case { const char* name; std::vector<const char*> signers; };
  const Case cases[] = {{"none", {}}, {"one", {"张三"}}, {"three", {"张三", "李四四", "王五"}}};
  std::vector<std::pair<QString, std::string>> requests;
  for (const Case& c : cases)
    requests.emplace_back(c.name, R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "7",
        "title": "关于示例工作的请示", "body": "正文。", "signers": )" + JsonList(c.signers) + "}");
  const auto rendered = Render(requests);
  const QString folder = QString::fromStdString(Path("head"));
  const double character = (kTypeRight - kTypeLeft) / 28;
  // The red separator's top below the document number's characters, in mm.
  auto separatorGap = [&](const QString& document, const Found& number) {
    const QImage page = RenderPage(folder + "/" + document + ".pdf", 1, 150, folder + "/" + document);
    const auto red = RuleRows(page, 150, 150, IsRed);
    return red.empty() ? -1.0 : red.front() - number.box.yMax / kMm;
  };
  for (const char* layout : {"template-", "gb2012-"}) {
    SCOPED_TRACE(layout);
    const auto& plain = rendered.at(QString(layout) + "none");
    const Found plainNumber = FindExact(plain, "示政〔2026〕7号");
    ASSERT_EQ(plainNumber.page, 1);
    const double plainGap = separatorGap(QString(layout) + "none", plainNumber);
    for (const Case& c : cases) {
      if (c.signers.empty()) continue;
      SCOPED_TRACE(c.name);
      const auto& pages = rendered.at(QString(layout) + c.name);
      const Found label = FindContaining(pages, "签发人：");
      const Found number = FindContaining(pages, "示政〔2026〕7号");
      ASSERT_EQ(label.page, 1);
      ASSERT_EQ(number.page, 1);
      EXPECT_NEAR(number.box.xMin, kTypeLeft + character, 1 * kMm);
      // The first line of names ends one character from the right edge.
      EXPECT_NEAR(label.box.xMax, kTypeRight - character, 1 * kMm);
      // The last name on the number's line, at the right, under the first name.
      const QString last = c.signers.back();
      const QString first = c.signers.front();
      Box firstName, lastName, hao;
      for (const Box& w : pages[0].words) {
        if (w.text.endsWith("号") && std::abs(w.yMin - number.box.yMin) < 1) hao = w;
        if (w.text.endsWith(first)) firstName = w, firstName.xMin = w.xMax - first.size() * character;
        if (w.text == last || w.text.endsWith(last)) lastName = w, lastName.xMin = w.xMax - last.size() * character;
      }
      EXPECT_NEAR(lastName.yMin, number.box.yMin, 1) << "on the number's line";
      EXPECT_GT(lastName.xMin, hao.xMax + 2 * character) << "the number's end";
      EXPECT_NEAR(lastName.xMin, firstName.xMin, 1 * kMm) << "under the first name";
      const int lines = (static_cast<int>(c.signers.size()) + 1) / 2;
      EXPECT_NEAR(number.box.yMin - label.box.yMin, (lines - 1) * 579 / 20.0, 2);
      // The separator under the number, as far as without signers.
      const double gap = separatorGap(QString(layout) + c.name, number);
      EXPECT_NEAR(gap, plainGap, 0.5);
      if (QString(layout) == "gb2012-") EXPECT_NEAR(gap, 4, 1);
    }
  }
}

// Joint issuing: the authorities' names stacked, each spread over the same
// width on one line, "文件" once at their right, vertically between the
// first and the last name; the head block below moves down by as much as
// the mark grew, the separator with it.
TEST_F(PrintedHeadBlock, JointAuthoritiesStackedWithWenjianAtTheirRight) {
  struct Case { const char* name; std::vector<const char*> others; };
  // The last name of "long" is longer than the names' width (the mark's
  // less three characters): it is condensed to stay on its line.
  const Case cases[] = {{"one", {}},
                        {"two", {"示例市财政局"}},
                        {"three", {"示例市财政局", "示例市发展改革委"}},
                        {"long", {"示例市财政局", "示例省发展和改革委员会办公室"}},
                        {"longer", {"示例市财政局", "示例省文化和旅游厅历史文化保护办公室"}}};
  std::vector<std::pair<QString, std::string>> requests;
  for (const Case& c : cases)
    requests.emplace_back(c.name, R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "8",
        "title": "关于示例工作的通知", "body": "正文。", "jointAuthorities": )" + JsonList(c.others) + "}");
  const auto rendered = Render(requests);
  const QString folder = QString::fromStdString(Path("head"));
  // The words of the mark's lines: a spread name reads as single characters.
  auto lineAt = [](const Page& page, double yMin) {
    Box line{1e9, yMin, 0, 0, ""};
    for (const Box& w : page.words)
      if (std::abs(w.yMin - yMin) < 3 && w.text != "文件")
        line.xMin = std::min(line.xMin, w.xMin), line.xMax = std::max(line.xMax, w.xMax), line.yMax = w.yMax;
    return line;
  };
  for (const char* layout : {"template-", "gb2012-"}) {
    SCOPED_TRACE(layout);
    const auto& single = rendered.at(QString(layout) + "one");
    const Found singleNumber = FindExact(single, "示政〔2026〕8号");
    const Found singleMark = FindContaining(single, "文件");
    ASSERT_EQ(singleNumber.page, 1);
    const QImage singlePage = RenderPage(folder + "/" + layout + "one.pdf", 1, 150, folder + "/" + layout + "one");
    const double singleGap = RuleRows(singlePage, 150, 150, IsRed).front() - singleNumber.box.yMax / kMm;
    for (const Case& c : cases) {
      if (c.others.empty()) continue;
      SCOPED_TRACE(c.name);
      const auto& pages = rendered.at(QString(layout) + c.name);
      const Page& page = pages[0];
      Box wenjian;
      for (const Box& w : page.words)
        if (w.text == "文件") wenjian = w;
      ASSERT_GT(wenjian.xMax, 0) << "文件 stands once, on its own";
      const Box first = lineAt(page, singleMark.box.yMin);
      const Found lastFound = FindContaining(pages, QString(c.others.back()));
      ASSERT_EQ(lastFound.page, 1);
      const Box last = lineAt(page, lastFound.box.yMin);
      // The mark's first line where a single authority's mark stands.
      EXPECT_NEAR(first.yMin, singleMark.box.yMin, 1);
      // Each name spread over one width, the mark as wide as a single one.
      EXPECT_NEAR(first.xMin, singleMark.box.xMin, 1);
      EXPECT_NEAR(last.xMin, first.xMin, 1);
      EXPECT_NEAR(last.xMax, first.xMax, 1);
      EXPECT_NEAR(wenjian.xMax, singleMark.box.xMax, 1);
      EXPECT_GT(wenjian.xMin, first.xMax);
      // "文件" between the first and the last name, centred on them.
      EXPECT_GT(wenjian.yMin, first.yMin);
      EXPECT_LT(wenjian.yMin, last.yMin);
      EXPECT_NEAR((wenjian.yMin + wenjian.yMax) / 2, (first.yMin + last.yMax) / 2, 2);
      // Everything below down by as much as the mark grew.
      const Found number = FindExact(pages, "示政〔2026〕8号");
      ASSERT_EQ(number.page, 1);
      EXPECT_NEAR(number.box.yMin - singleNumber.box.yMin, last.yMin - first.yMin, 3);
      const QImage rendered = RenderPage(folder + "/" + layout + c.name + ".pdf", 1, 150, folder + "/" + layout + c.name);
      EXPECT_NEAR(RuleRows(rendered, 150, 150, IsRed).front() - number.box.yMax / kMm, singleGap, 0.5);
      // The signature: every authority on one line of its own, centred on
      // the profile's line, and a character clear of the right edge; a
      // name too long for that condensed, not broken.
      const Found own = FindLastExact(pages, "示例市人民政府");
      ASSERT_GT(own.page, 0);
      for (const char* other : c.others) {
        const Found line = FindLastExact(pages, other);
        ASSERT_EQ(line.page, own.page) << other;
        EXPECT_NEAR((line.box.xMin + line.box.xMax) / 2, (own.box.xMin + own.box.xMax) / 2, 1 * kMm) << other;
        EXPECT_LE(line.box.xMax, kTypeRight - (kTypeRight - kTypeLeft) / 28 + 1) << other;
      }
    }
  }
}

// Attachments in the 2012 layout each open a page of their own: "附件" and
// its number (no number when the note lists one attachment) flush left on
// the type area's first line, the name centred on the third line, the text
// after it indented two characters; the note stays under the date. The
// template's layout keeps its "附件N：name" headings.
TEST_F(PrintedHeadBlock, AttachmentsOnPagesOfTheirOwnIn2012) {
  WriteFile("plan.txt", "实施方案正文第一行\n实施方案正文第二行\n");
  WriteFile("list.txt", "名单正文第一行\n");
  struct Case {
    const char* name;
    std::vector<const char*> names, files, headings, firstLines;
  };
  const Case cases[] = {
      {"two", {"实施方案", "名单"}, {"plan.txt", "list.txt"}, {"附件1", "附件2"}, {"实施方案正文第一行", "名单正文第一行"}},
      {"one", {"实施方案"}, {"plan.txt"}, {"附件"}, {"实施方案正文第一行"}},
  };
  std::vector<std::pair<QString, std::string>> requests;
  for (const Case& c : cases)
    requests.emplace_back(c.name, R"({"title": "关于印发示例方案的通知", "body": "正文。", "note": "此件公开发布",
        "attachmentNames": )" +
                                      JsonList(c.names) + R"(, "attachmentPaths": )" + JsonList(c.files) + "}");
  const auto rendered = Render(requests);
  const double linePitch = 579 / 20.0;
  const double character = (kTypeRight - kTypeLeft) / 28;
  for (const Case& c : cases) {
    const auto& template_ = rendered.at(LayoutName("") + c.name);
    for (size_t k = 0; k < c.names.size(); ++k)
      EXPECT_GT(FindExact(template_, "附件" + QString::number(k + 1) + "：" + c.names[k]).page, 0) << c.name;

    const auto& pages = rendered.at(LayoutName("2012") + c.name);
    const Found signature = FindContaining(pages, "年");
    // The note stays under the date, in front of the attachments.
    EXPECT_EQ(FindExact(pages, "（此件公开发布）").page, signature.page) << c.name;
    int previousPage = 0;
    for (size_t k = 0; k < c.names.size(); ++k) {
      SCOPED_TRACE(std::string(c.name) + " " + c.headings[k]);
      const Found heading = FindExact(pages, c.headings[k]);
      ASSERT_GT(heading.page, std::max(previousPage, signature.page));
      const Page& page = pages[static_cast<size_t>(heading.page - 1)];
      EXPECT_NEAR(heading.box.xMin, kTypeLeft, 1 * kMm);
      EXPECT_GE(heading.box.yMin, kTypeTop - 2);
      EXPECT_LT(heading.box.yMax, kTypeTop + linePitch);
      for (const Box& w : page.words) EXPECT_GE(w.yMin, heading.box.yMin - 1) << w.text.toStdString();

      const Found name = FindExact(pages, c.names[k]);
      ASSERT_EQ(name.page, heading.page);
      EXPECT_NEAR((name.box.xMin + name.box.xMax) / 2, (kTypeLeft + kTypeRight) / 2, 1 * kMm);
      // The name's characters begin on the third line.
      EXPECT_GE(name.box.yMin, kTypeTop + 2 * linePitch);
      EXPECT_LT(name.box.yMin, kTypeTop + 3 * linePitch);

      const Found text = FindExact(pages, c.firstLines[k]);
      ASSERT_EQ(text.page, heading.page);
      EXPECT_NEAR(text.box.xMin, kTypeLeft + 2 * character, 1 * kMm);
      EXPECT_GT(text.box.yMin, name.box.yMax);
      previousPage = heading.page;
    }
  }
}

// The attachment note (GB/T 9704-2012 7.3.4): "附件" two characters in
// from the left, the numbers of the later attachments under "1.", a long
// name's next line under its first character; one, two, three (the second
// a long name) and ten attachments, in both layouts.
TEST_F(PrintedHeadBlock, AttachmentNoteNumbersAndNamesStandUnderOneAnother) {
  const std::string longName = "关于进一步加强和改进示例工作若干具体措施的实施意见及其配套的任务分工方案";
  struct Case { const char* name; std::vector<std::string> attachments; };
  std::vector<std::string> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back("附表" + std::to_string(i));
  const Case cases[] = {{"one", {longName}},
                        {"two", {"示例工作实施方案", "工作联系人名单"}},
                        {"three", {"示例工作实施方案", longName, "工作联系人名单"}},
                        {"ten", ten}};
  std::vector<std::pair<QString, std::string>> requests;
  for (const Case& c : cases)
    requests.emplace_back(c.name, R"({"title": "关于示例工作的通知", "body": "正文。", "attachmentNames": )" +
                                      JsonList(c.attachments) + "}");
  const auto rendered = Render(requests);
  const double character = (kTypeRight - kTypeLeft) / 28;
  for (const auto& [document, pages] : rendered) {
    for (const Case& c : cases) {
      if (!document.endsWith(QString("-") + c.name)) continue;
      SCOPED_TRACE(document.toStdString());
      const Found first = FindContaining(pages, "附件：");
      ASSERT_GT(first.page, 0);
      const Page& page = pages[static_cast<size_t>(first.page - 1)];
      EXPECT_NEAR(first.box.xMin, kTypeLeft + 2 * character, 1 * kMm);
      // "附件：" is three characters, "1." one: where the numbers and the
      // names begin.
      const bool several = c.attachments.size() > 1;
      const double numberAt = first.box.xMin + 3 * character;
      const double nameAt = numberAt + (several ? character : 0);
      // The lines of the note: from its first, every line until the next
      // gap of more than one line.
      std::vector<Box> lines;
      for (const Line& l : page.lines)
        if (l.box.yMin >= first.box.yMin - 1 && (lines.empty() || l.box.yMin - lines.back().yMin < 579 / 20.0 + 3))
          lines.push_back(l.box);
      size_t next = 1;  // the attachment that the next numbered line must carry
      for (size_t i = 1; i < lines.size(); ++i) {
        const QString text = lines[i].text;
        const QString number = QString::number(++next) + ".";
        if (several && text.startsWith(number)) {
          EXPECT_NEAR(lines[i].xMin, numberAt, 1 * kMm) << text.toStdString();
        } else {
          --next;
          EXPECT_NEAR(lines[i].xMin, nameAt, 1 * kMm) << "a long name's next line: " << text.toStdString();
        }
      }
      EXPECT_EQ(next, c.attachments.size()) << "every attachment on a line of its own";
    }
  }
}

}  // namespace
