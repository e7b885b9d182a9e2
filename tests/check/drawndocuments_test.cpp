// The layout check on documents that other programs made: each page drawn
// here with QPdfWriter at exact millimetre positions in the installed faces
// (Noto Serif CJK for the body, Noto Sans CJK for 黑体, AR PL UKai for 楷体),
// the way word processors and typesetters other than Vellumark print them,
// and read back with Poppler like any PDF a clerk checks. Each case states
// the verdicts that GB/T 9704-2012 gives the drawn page.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "check/layoutcheck.h"

namespace {

using check::Layout;
using check::Verdict;

const QString kSerif = QStringLiteral("Noto Serif CJK SC");
const QString kSans = QStringLiteral("Noto Sans CJK SC");
const QString kKai = QStringLiteral("AR PL UKai CN");
const QString kLatin = QStringLiteral("Liberation Serif");

// GB/T 9704-2012: A4, type area 156 mm × 225 mm at 37 mm from the top and
// 28 mm from the left; 22 lines of 28 characters in 3号 (16 pt).
constexpr double kTop = 37, kLeft = 28, kWidth = 156, kHeight = 225;
constexpr double kPitch = kHeight / 22, kCharacter = kWidth / 28;
constexpr double kRight = kLeft + kWidth, kBottom = kTop + kHeight;
constexpr double kCentre = kLeft + kWidth / 2;

double Em(double pt) { return pt * 25.4 / 72; }

struct Text {
  double x = kLeft;         // left end of the run (the pen), mm
  double baseline = 0;      // mm
  QString text;
  QString family = kSerif;
  double pt = 16;
  QColor colour = Qt::black;
  double advance = 0;       // > 0: one character every `advance` mm, as a grid sets them
  bool bold = false;
};

struct Stroke {
  double x0, x1, y, width = 0.35;
  QColor colour = Qt::black;
  double rise = 0;  // how much lower the right end stands, mm
};

struct DrawnPage {
  std::vector<Text> texts;
  std::vector<Stroke> strokes;
};

QFont FontOf(const Text& t) {
  QFont font(t.family);
  font.setPointSizeF(t.pt);
  font.setBold(t.bold);
  font.setKerning(false);
  return font;
}

// Units of the drawing: a thousandth of a millimetre.
constexpr double kUnitsPerMm = 1000;
QPointF At(double xMm, double yMm) { return QPointF(xMm * kUnitsPerMm, yMm * kUnitsPerMm); }

// The width of a run as drawn, mm.
double WidthOf(const Text& t, QPaintDevice* device) {
  if (t.advance > 0) return t.advance * t.text.size();
  return QFontMetricsF(FontOf(t), device).horizontalAdvance(t.text) / kUnitsPerMm;
}

std::string DrawPdf(const std::vector<DrawnPage>& pages, double widthMm = 210, double heightMm = 297) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(static_cast<int>(25.4 * kUnitsPerMm));
  writer.setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&writer);
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p) writer.newPage();
    for (const Stroke& s : pages[p].strokes) {
      painter.setPen(QPen(s.colour, s.width * kUnitsPerMm, Qt::SolidLine, Qt::FlatCap));
      painter.drawLine(At(s.x0, s.y), At(s.x1, s.y + s.rise));
    }
    for (const Text& t : pages[p].texts) {
      painter.setFont(FontOf(t));
      painter.setPen(t.colour);
      if (t.advance <= 0) {
        painter.drawText(At(t.x, t.baseline), t.text);
        continue;
      }
      for (int i = 0; i < t.text.size(); ++i) painter.drawText(At(t.x + i * t.advance, t.baseline), t.text.mid(i, 1));
    }
  }
  painter.end();
  return bytes.toStdString();
}

// Metrics of a face measured by Qt's own font engine, mm.
struct Metrics {
  double ascent, descent, inkTop, inkLeft, inkRight, inkBottom;
};
Metrics MetricsOf(const Text& t) {
  QPdfWriter probe(new QBuffer);
  probe.setResolution(static_cast<int>(25.4 * kUnitsPerMm));
  const QFontMetricsF m(FontOf(t), &probe);
  const QRectF ink = m.tightBoundingRect(t.text);
  return {m.ascent() / kUnitsPerMm, m.descent() / kUnitsPerMm, ink.top() / kUnitsPerMm, ink.left() / kUnitsPerMm,
          ink.right() / kUnitsPerMm, ink.bottom() / kUnitsPerMm};
}

// The baseline of line `n` (from 0) of the type area's grid: the glyph
// box of a 3号 line sits one millimetre under the line's top.
double LineBaseline(int n, double pitch = kPitch, double top = kTop) {
  return top + n * pitch + 1.0 + MetricsOf(Text{.text = "国"}).ascent;
}

// A body line set on the grid: 28 characters reach the right edge.
Text GridLine(int line, const QString& text, double indentChars = 0, double left = kLeft, double pitch = kPitch,
              double top = kTop) {
  return Text{.x = left + indentChars * kCharacter, .baseline = LineBaseline(line, pitch, top), .text = text,
              .advance = kCharacter};
}

Text Centred(double baseline, const QString& text, double pt, QString family = kSerif, QColor colour = Qt::black,
             double centre = kCentre) {
  Text t{.baseline = baseline, .text = text, .family = family, .pt = pt, .colour = colour};
  QPdfWriter probe(new QBuffer);
  probe.setResolution(static_cast<int>(25.4 * kUnitsPerMm));
  t.x = centre - WidthOf(t, &probe) / 2;
  return t;
}

// A run whose right end stands at `right`.
Text RightAt(double right, double baseline, const QString& text, double pt = 16, QString family = kSerif) {
  Text t{.baseline = baseline, .text = text, .family = family, .pt = pt};
  QPdfWriter probe(new QBuffer);
  probe.setResolution(static_cast<int>(25.4 * kUnitsPerMm));
  t.x = right - WidthOf(t, &probe);
  return t;
}

// The baseline that puts the top of a text's ink at `y`.
double BaselineForInkTop(const Text& t, double y) { return y - MetricsOf(t).inkTop; }

// A page number "— N —" in 4号, one character in from the outer edge, its
// top 7 mm under the type area, the outer edge of the page's own type area.
Text PageNumber(int page, double left = kLeft, double right = kRight, double top = kBottom + 7) {
  const QString text = QStringLiteral("— %1 —").arg(page);
  Text t{.text = text, .pt = 14};
  t.baseline = BaselineForInkTop(t, top);
  QPdfWriter probe(new QBuffer);
  probe.setResolution(static_cast<int>(25.4 * kUnitsPerMm));
  t.x = page % 2 ? right - Em(14) - WidthOf(t, &probe) : left + Em(14);
  return t;
}

// Lines of 28 characters.
const QString kFull1 = QStringLiteral("为切实做好冬季安全生产工作保障人民群众生命财产安全现就有");
const QString kFull2 = QStringLiteral("区各部门要高度重视认真落实安全生产责任制度加强隐患排查治");

// A conforming first page of a notice in the national layout, lines
// counted on the type area's grid: mark, number, separator, title,
// recipients, headings and body.
DrawnPage FirstPage(int markPt = 26) {
  DrawnPage page;
  Text mark = Centred(0, QStringLiteral("示例市人民政府文件"), markPt, kSerif, QColor(230, 0, 0));
  mark.bold = true;
  mark.baseline = BaselineForInkTop(mark, kTop + 35);
  page.texts.push_back(mark);
  const double numberBaseline = LineBaseline(7);
  page.texts.push_back(Centred(numberBaseline, QStringLiteral("示政〔2026〕12号"), 16));
  const double numberBottom = numberBaseline + MetricsOf(Text{.text = "国"}).descent;
  page.strokes.push_back(Stroke{kLeft, kRight, numberBottom + 4, 0.5, QColor(230, 0, 0)});
  page.texts.push_back(Centred(LineBaseline(9) + 1, QStringLiteral("关于做好冬季安全生产工作的通知"), 22));
  page.texts.push_back(GridLine(11, QStringLiteral("各区人民政府，市政府各部门：")));
  page.texts.push_back(GridLine(12, kFull1.left(26), 2));
  page.texts.push_back(GridLine(13, kFull2));
  page.texts.push_back(GridLine(14, QStringLiteral("位。")));
  page.texts.push_back(Text{.x = kLeft + 2 * kCharacter, .baseline = LineBaseline(15), .text = "一、总体要求",
                            .family = kSans});
  page.texts.push_back(Text{.x = kLeft + 2 * kCharacter, .baseline = LineBaseline(16), .text = "（一）工作目标",
                            .family = kKai});
  page.texts.push_back(GridLine(17, kFull1.left(26), 2));
  page.texts.push_back(GridLine(18, kFull2));
  page.texts.push_back(GridLine(19, kFull1));
  page.texts.push_back(GridLine(20, kFull2));
  page.texts.push_back(GridLine(21, kFull1));
  page.texts.push_back(PageNumber(1));
  return page;
}

// A later page of body text, filled to the type area's last line, in the
// type area that starts at `left`.
DrawnPage BodyPage(int number, double left = kLeft, double pitch = kPitch, int lines = 22, double top = kTop) {
  DrawnPage page;
  static const QString numbers = QStringLiteral("一二三四五六七八九");
  page.texts.push_back(Text{.x = left + 2 * kCharacter, .baseline = LineBaseline(0, pitch, top),
                            .text = "（" + numbers.mid(number - 1, 1) + "）工作措施", .family = kKai});
  page.texts.push_back(GridLine(1, kFull1.left(26), 2, left, pitch, top));
  for (int line = 2; line < lines; ++line)
    page.texts.push_back(GridLine(line, line % 2 ? kFull2 : kFull1, 0, left, pitch, top));
  page.texts.push_back(PageNumber(number, left, left + kWidth));
  return page;
}

// The last page: the end of the body, signature and date (右空四字), the
// note, and the colophon on the type area's bottom edge.
DrawnPage LastPage(int number, double left = kLeft) {
  DrawnPage page;
  const double right = left + kWidth;
  page.texts.push_back(GridLine(0, kFull2, 0, left));
  page.texts.push_back(GridLine(1, QStringLiteral("特此通知。"), 2, left));
  const Text date = RightAt(right - 4 * kCharacter, LineBaseline(4), QStringLiteral("2026年3月5日"));
  QPdfWriter probe(new QBuffer);
  probe.setResolution(static_cast<int>(25.4 * kUnitsPerMm));
  page.texts.push_back(
      Centred(LineBaseline(3), QStringLiteral("示例市人民政府"), 16, kSerif, Qt::black, date.x + WidthOf(date, &probe) / 2));
  page.texts.push_back(date);
  page.texts.push_back(GridLine(5, QStringLiteral("（此件公开发布）"), 2, left));
  const double first = kBottom - 2 * kPitch;
  page.strokes.push_back(Stroke{left, right, first, 0.35});
  page.strokes.push_back(Stroke{left, right, kBottom - kPitch, 0.25});
  page.strokes.push_back(Stroke{left, right, kBottom, 0.35});
  page.texts.push_back(GridLine(20, QStringLiteral("抄送：市委办公厅，市人大常委会办公厅。"), 1, left));
  page.texts.push_back(Text{.x = left + kCharacter, .baseline = LineBaseline(21) - 0.5, .text = "示例市人民政府办公厅",
                            .pt = 14});
  page.texts.push_back(RightAt(right - kCharacter, LineBaseline(21) - 0.5, QStringLiteral("2026年3月5日印发"), 14));
  page.texts.push_back(PageNumber(number, left, right));
  return page;
}

std::vector<DrawnPage> ConformingDocument() { return {FirstPage(), BodyPage(2), LastPage(3)}; }

// Helpers that spoil or vary a drawn page.
void Remove(DrawnPage& page, const QString& text) {
  std::erase_if(page.texts, [&](const Text& t) { return t.text == text; });
}
Text& Find(DrawnPage& page, const QString& start) {
  for (Text& t : page.texts)
    if (t.text.startsWith(start)) return t;
  ADD_FAILURE() << "no text " << start.toStdString();
  return page.texts.front();
}

// The markings above the mark, at the type area's left edge from `top`.
void AddMarkings(DrawnPage& page, const std::vector<QString>& markings, double top) {
  for (size_t i = 0; i < markings.size(); ++i)
    page.texts.push_back(Text{.baseline = top + i * kPitch + MetricsOf(Text{.text = "国"}).ascent,
                              .text = markings[i], .family = kSans});
}

// The attachment note of two attachments after the body, and the signature
// without a date (a seal carries it).
std::vector<DrawnPage> NoteBeforeSignatureWithoutDate() {
  auto pages = ConformingDocument();
  DrawnPage& last = pages.back();
  Remove(last, "2026年3月5日");
  Remove(last, "（此件公开发布）");
  Find(last, "示例市人民政府").baseline = LineBaseline(6);
  last.texts.push_back(GridLine(3, QStringLiteral("附件：1.示例工作方案"), 2));
  Text second = GridLine(4, QStringLiteral("2.工作联系人名单"), 5);
  last.texts.push_back(second);
  return pages;
}

// A report's title page: title, byline and date on page 1; the body from
// page 2 with an unindented chapter heading.
std::vector<DrawnPage> TitlePage() {
  DrawnPage cover;
  cover.texts.push_back(Centred(LineBaseline(6), QStringLiteral("示例市安全生产工作报告"), 22));
  cover.texts.push_back(Centred(LineBaseline(9), QStringLiteral("示例市人民政府"), 16));
  cover.texts.push_back(Centred(LineBaseline(10), QStringLiteral("2026年3月5日"), 16));
  DrawnPage body = BodyPage(2);
  Find(body, "（二）").text = "一、第一章总则";
  Find(body, "一、").x = kLeft;
  Find(body, "一、").family = kSans;
  return {cover, body, BodyPage(3)};
}

// The last page holds a table of three rules (one cell says 已印发) and the
// signature and date under it: no colophon.
std::vector<DrawnPage> TableOnLastPage() {
  auto pages = ConformingDocument();
  DrawnPage& last = pages.back();
  last.strokes.clear();
  Remove(last, "抄送：市委办公厅，市人大常委会办公厅。");
  Remove(last, "示例市人民政府办公厅");
  Remove(last, "2026年3月5日印发");
  for (int line : {7, 8, 9}) last.strokes.push_back(Stroke{kLeft, kRight, kTop + line * kPitch, 0.35});
  last.texts.push_back(GridLine(7, QStringLiteral("文件名称"), 1));
  last.texts.push_back(GridLine(7, QStringLiteral("已印发"), 16));
  last.texts.push_back(GridLine(8, QStringLiteral("示例工作方案"), 1));
  last.texts.push_back(GridLine(8, QStringLiteral("待印发"), 16));
  for (Text& t : last.texts)
    if (t.text == "示例市人民政府" || t.text == "2026年3月5日") t.baseline += 8 * kPitch;
  return pages;
}

// Every page number in `form` ("－%1－").
std::vector<DrawnPage> PageNumbersAs(const std::vector<QString>& forms) {
  auto pages = ConformingDocument();
  for (size_t p = 0; p < pages.size(); ++p) {
    Text& number = pages[p].texts.back();
    const double right = number.x + MetricsOf(number).inkRight;
    number.text = forms[p].arg(p + 1);
    QPdfWriter probe(new QBuffer);
    probe.setResolution(static_cast<int>(25.4 * kUnitsPerMm));
    if (p % 2 == 0) number.x = right - WidthOf(number, &probe);
  }
  return pages;
}

// ---- The cases ----------------------------------------------------------

struct Expected {
  const char* rule;
  Verdict verdict;
  const char* measuredHas = nullptr;  // text of the element that must have been judged
};

struct DrawnCase {
  const char* name;
  std::function<std::vector<DrawnPage>()> draw;
  std::vector<Expected> expected;
  std::vector<check::RequestedFont> requestedFonts = {};  // as a .docx would ask for them
};

const std::vector<DrawnCase>& Cases() {
  static const std::vector<DrawnCase> cases = {
      {"conforming", ConformingDocument,
       {{"margin.top", Verdict::Pass}, {"margin.bottom", Verdict::Pass},
        {"margin.left", Verdict::Pass}, {"margin.right", Verdict::Pass}, {"block.size", Verdict::Pass},
        {"grid.lines", Verdict::Pass}, {"grid.chars", Verdict::Pass}, {"head.mark.position", Verdict::Pass},
        {"head.number", Verdict::Pass}, {"head.separator", Verdict::Pass}, {"main.title", Verdict::Pass},
        {"main.recipients", Verdict::Pass}, {"main.headings", Verdict::Pass}, {"main.headings.fonts", Verdict::Pass},
        {"main.date", Verdict::Pass}, {"main.signature", Verdict::Pass}, {"main.note", Verdict::Pass},
        {"main.indents", Verdict::Pass}, {"main.signature.place", Verdict::Pass},
        {"main.attachments.pages", Verdict::NotFound},
        {"colophon.rules", Verdict::Pass}, {"colophon.position", Verdict::Pass}, {"colophon.copyto", Verdict::Pass},
        {"colophon.printing", Verdict::Pass}, {"pagenumber.form", Verdict::Pass}, {"pagenumber.side", Verdict::Pass},
        {"pagenumber.gap", Verdict::Pass}}},
      // Printed on both sides: even pages' type area 26 mm from the left.
      {"mirrored",
       [] { return std::vector<DrawnPage>{FirstPage(), BodyPage(2, 26), BodyPage(3), LastPage(4, 26)}; },
       {{"margin.left", Verdict::Pass}, {"margin.right", Verdict::Pass}, {"block.size", Verdict::Pass},
        {"grid.chars", Verdict::Pass}, {"colophon.rules", Verdict::Pass}, {"pagenumber.side", Verdict::Pass},
        {"main.headings", Verdict::Pass, "（二）工 （三）工"}}},
      // One page's type area 3 mm off: not a mirror.
      {"shifted-page",
       [] { return std::vector<DrawnPage>{FirstPage(), BodyPage(2, 31), LastPage(3)}; },
       {{"margin.left", Verdict::Fail}}},
      // A line-initial opening quote whose box starts 3 mm left of its ink,
      // the ink on the type area's edge.
      {"opening-quote",
       [] {
         auto pages = ConformingDocument();
         Text& line = pages[1].texts[3];
         line.text = "“" + line.text.mid(1);
         line.advance = 0;
         line.x = kLeft - MetricsOf(Text{.text = "“"}).inkLeft;
         return pages;
       },
       {{"margin.left", Verdict::Pass}}},
      // The last line's box reaches 1.3 mm under the type area; its ink does not.
      {"descent-below-area",
       [] {
         auto pages = ConformingDocument();
         Text& line = pages[1].texts[21];
         line.baseline = kBottom + 1.3 - MetricsOf(line).descent;
         return pages;
       },
       {{"margin.bottom", Verdict::Pass}}},
      {"ink-below-area",
       [] {
         auto pages = ConformingDocument();
         Text& line = pages[1].texts[21];
         line.baseline = kBottom + 1.5;
         return pages;
       },
       {{"margin.bottom", Verdict::Fail}}},
      // 22 lines at a 10.27 mm pitch, the first box at 36.1 mm.
      {"lines-22-wide-pitch",
       [] { return std::vector<DrawnPage>{FirstPage(), BodyPage(2, kLeft, 10.27, 22, 35.1), LastPage(3)}; },
       {{"grid.lines", Verdict::Pass, "22 行"}, {"block.size", Verdict::Pass}}},
      // The same 22 lines placed by a writer that rounds each line's place
      // to 0.1 mm: steps of 10.2 and 10.3 mm, the commonest 10.3.
      {"lines-22-rounded-places",
       [] {
         std::vector<DrawnPage> pages{FirstPage(), BodyPage(2, kLeft, 10.267, 22, 35.1),
                                      BodyPage(3, kLeft, 10.267, 22, 35.1), LastPage(4)};
         for (DrawnPage* page : {&pages[1], &pages[2]})
           for (Text& t : page->texts)
             if (t.baseline < kBottom) t.baseline = std::round(t.baseline * 10) / 10;
         return pages;
       },
       {{"grid.lines", Verdict::Pass, "22 行"}, {"block.size", Verdict::Pass}}},
      {"lines-21",
       [] { return std::vector<DrawnPage>{FirstPage(), BodyPage(2, kLeft, 10.7, 21), LastPage(3)}; },
       {{"grid.lines", Verdict::Fail, "21 行"}}},
      // Every line that reaches the type area's right edge ends there with
      // a stop or a comma, none hanging in the margin.
      {"final-stop-inside",
       [] {
         auto pages = ConformingDocument();
         for (DrawnPage& page : pages)
           for (Text& t : page.texts)
             if (t.advance > 0 && (t.x - kLeft) / kCharacter + t.text.size() > 27.5)
               t.text = t.text.left(t.text.size() - 1) + (t.text.startsWith(kFull1.left(20)) ? "，" : "。");
         return pages;
       },
       {{"margin.right", Verdict::Pass}, {"grid.chars", Verdict::Pass}}},
      // A 22 pt mark: found, and judged where it stands.
      {"mark-22pt", [] { return std::vector<DrawnPage>{FirstPage(22), BodyPage(2), LastPage(3)}; },
       {{"head.mark.position", Verdict::Pass}, {"head.mark.colour", Verdict::Pass}}},
      {"mark-22pt-at-top",
       [] {
         auto pages = std::vector<DrawnPage>{FirstPage(22), BodyPage(2), LastPage(3)};
         pages[0].texts[0].baseline = BaselineForInkTop(pages[0].texts[0], kTop);
         return pages;
       },
       {{"head.mark.position", Verdict::Fail}}},
      {"mark-22pt-20mm",
       [] {
         auto pages = std::vector<DrawnPage>{FirstPage(22), BodyPage(2), LastPage(3)};
         pages[0].texts[0].baseline = BaselineForInkTop(pages[0].texts[0], kTop + 20);
         return pages;
       },
       {{"head.mark.position", Verdict::Fail}}},
      // Page numbers inside the type area, at 255 mm, under a shorter body.
      {"pagenumber-inside-area",
       [] {
         std::vector<DrawnPage> pages{FirstPage(), BodyPage(2, kLeft, kPitch, 20), LastPage(3)};
         Remove(pages[0], kFull1);
         Remove(pages[0], kFull2);
         for (size_t p = 0; p < pages.size(); ++p) {
           Text& number = pages[p].texts.back();
           number.baseline = BaselineForInkTop(number, 255);
         }
         return pages;
       },
       {{"pagenumber.gap", Verdict::Fail}, {"pagenumber.form", Verdict::Pass}}},
      // Dashes that look like "—": fullwidth hyphen-minus, two en dashes.
      {"pagenumber-dashes", [] { return PageNumbersAs({"－%1－", "––%1––", "－ %1 －"}); },
       {{"pagenumber.form", Verdict::Pass}, {"pagenumber.side", Verdict::Pass}}},
      // Copy number, secrecy and urgency above the type area.
      {"markings-above-area",
       [] {
         auto pages = ConformingDocument();
         AddMarkings(pages[0], {"000123", "机密★1年", "特急"}, 13.8);
         return pages;
       },
       {{"head.markings", Verdict::Fail}}},
      {"markings-1999-urgency",
       [] {
         auto pages = ConformingDocument();
         AddMarkings(pages[0], {"秘密★1年", "急件"}, kTop + 1);
         return pages;
       },
       {{"head.markings", Verdict::Pass}}},
      // A page of its own: its markings are its first text. Without a copy
      // number the secrecy marking stands on the type area's second line.
      {"one-page-markings-second-line",
       [] {
         std::vector<DrawnPage> pages{FirstPage()};
         AddMarkings(pages[0], {"秘密", "特急"}, kTop + kPitch + 1);
         return pages;
       },
       {{"margin.top", Verdict::Pass}, {"head.markings", Verdict::Pass}}},
      {"one-page-markings-third-line",
       [] {
         std::vector<DrawnPage> pages{FirstPage()};
         AddMarkings(pages[0], {"特急"}, kTop + 2 * kPitch + 1);
         return pages;
       },
       {{"margin.top", Verdict::Fail}, {"head.markings", Verdict::Fail}}},
      {"markings-reversed",
       [] {
         auto pages = ConformingDocument();
         AddMarkings(pages[0], {"特急", "秘密"}, kTop + 1);
         return pages;
       },
       {{"head.markings", Verdict::Fail}}},
      // The document number under the separator.
      {"number-below-separator",
       [] {
         auto pages = ConformingDocument();
         Find(pages[0], "示政〔").baseline = pages[0].strokes.front().y + 2 + MetricsOf(Text{.text = "国"}).ascent;
         return pages;
       },
       {{"head.number", Verdict::Fail}}},
      {"note-before-signature", NoteBeforeSignatureWithoutDate,
       {{"main.attachments", Verdict::Pass, "工作联系人名单"}}},
      // The note right under the body, without the empty line.
      {"note-without-empty-line",
       [] {
         auto pages = NoteBeforeSignatureWithoutDate();
         for (Text& t : pages.back().texts)
           if (t.text.startsWith("附件：") || t.text.startsWith("2.")) t.baseline -= kPitch;
         return pages;
       },
       {{"main.attachments", Verdict::Fail}}},
      // Without a seal: the signature two characters from the right, the
      // date's first character two characters right of the signature's.
      {"signature-without-seal",
       [] {
         auto pages = ConformingDocument();
         Text& signature = Find(pages.back(), "示例市人民政府");
         Text& date = Find(pages.back(), "2026年3月5日");
         signature.x = RightAt(kRight - 2 * kCharacter, 0, signature.text).x;
         date.x = signature.x + 2 * kCharacter;
         return pages;
       },
       {{"main.signature.place", Verdict::Pass}}},
      {"date-one-character-in",
       [] {
         auto pages = ConformingDocument();
         Find(pages.back(), "2026年3月5日").x += 3 * kCharacter;
         Find(pages.back(), "示例市人民政府").x += 3 * kCharacter;
         return pages;
       },
       {{"main.signature.place", Verdict::Fail}}},
      // A paragraph at the left edge after a line that ended short.
      {"paragraph-without-indent",
       [] {
         auto pages = ConformingDocument();
         Remove(pages[0], "一、总体要求");
         pages[0].texts.push_back(GridLine(15, kFull2));
         return pages;
       },
       {{"main.indents", Verdict::Fail}, {"margin.left", Verdict::Pass}}},
      {"note-two-lines-under-date",
       [] {
         auto pages = ConformingDocument();
         Find(pages.back(), "（此件公开发布）").baseline += kPitch;
         return pages;
       },
       {{"main.note", Verdict::Fail}}},
      // An attachment after the date on the same page, and one on a page
      // of its own before the colophon.
      {"attachment-on-date-page",
       [] {
         auto pages = ConformingDocument();
         pages.back().texts.push_back(Text{.baseline = LineBaseline(7), .text = "附件1", .family = kSans});
         pages.back().texts.push_back(Centred(LineBaseline(8), QStringLiteral("示例工作方案"), 22));
         return pages;
       },
       {{"main.attachments.pages", Verdict::Fail}}},
      {"attachment-own-page",
       [] {
         auto pages = ConformingDocument();
         DrawnPage attachment;
         attachment.texts.push_back(Text{.baseline = LineBaseline(0), .text = "附件1", .family = kSans});
         attachment.texts.push_back(Centred(LineBaseline(1) + 1, QStringLiteral("示例工作方案"), 22));
         attachment.texts.push_back(GridLine(3, kFull1.left(26), 2));
         DrawnPage& last = pages.back();
         for (const QString& text : {QStringLiteral("抄送：市委办公厅，市人大常委会办公厅。"), QStringLiteral("示例市人民政府办公厅"),
                                     QStringLiteral("2026年3月5日印发")})
           attachment.texts.push_back(Find(last, text)), Remove(last, text);
         attachment.strokes = last.strokes;
         last.strokes.clear();
         attachment.texts.push_back(PageNumber(4));
         pages.push_back(attachment);
         return pages;
       },
       {{"main.attachments.pages", Verdict::Pass, "附件1"}, {"colophon.position", Verdict::Pass}}},
      // No recipients: the body opens with an unindented heading.
      {"heading-at-left",
       [] {
         auto pages = ConformingDocument();
         Text& recipients = Find(pages[0], "各区人民政府");
         recipients.text = "一、总则";
         recipients.advance = 0;
         recipients.family = kSans;
         return pages;
       },
       {{"main.recipients", Verdict::NotFound}}},
      {"title-page", TitlePage, {{"main.signature", Verdict::NotFound}, {"main.note", Verdict::NotFound}}},
      // No mark: a right-aligned 22 pt secrecy line above the title.
      {"secrecy-at-right",
       [] {
         auto pages = ConformingDocument();
         DrawnPage& first = pages[0];
         first.texts.erase(first.texts.begin());
         first.strokes.clear();
         Remove(first, "示政〔2026〕12号");
         first.texts.push_back(RightAt(kRight, LineBaseline(1), QStringLiteral("密级：秘密"), 22));
         return pages;
       },
       {{"main.title", Verdict::Pass, "偏离中线 -0.0 mm"}}},
      {"table-on-last-page", TableOnLastPage,
       {{"colophon.rules", Verdict::NotFound}, {"colophon.position", Verdict::NotFound}}},
      // "1." in a Latin face before a heading in the body's face.
      {"heading-latin-number",
       [] {
         auto pages = ConformingDocument();
         DrawnPage& first = pages[0];
         Text& line = first.texts[first.texts.size() - 5];  // line 17
         line.text = "具体措施如下";
         line.advance = 0;
         line.x = kLeft + 2 * kCharacter + MetricsOf(Text{.text = "1.", .family = kLatin}).inkRight + 0.6;
         first.texts.push_back(Text{.x = kLeft + 2 * kCharacter, .baseline = line.baseline, .text = "1.",
                                    .family = kLatin});
         return pages;
       },
       {{"main.headings.fonts", Verdict::Pass}}},
      // 楷体 asked for and not installed: the heading came out in a sans face.
      {"kai-replaced",
       [] {
         auto pages = ConformingDocument();
         Find(pages[0], "（一）").family = kSans;
         Find(pages[0], "一、").family = kSans;
         Find(pages[1], "（二）").family = kSans;
         return pages;
       },
       {{"main.headings.fonts", Verdict::Warn}, {"fonts", Verdict::Warn}},
       {{"黑体", U"一、总体要求"}, {"楷体_GB2312", U"（一）工作目标"}}},
      // Colophon rules 0.1 mm thick, each on the border of two pixel rows
      // of the render.
      // Colophon rules drawn a little aslant, as lines placed by hand in a
      // word processor: each falls (or rises) across pixel rows of the
      // render, the middle one 0.25 mm thick.
      {"aslant-colophon-rules",
       [] {
         auto pages = ConformingDocument();
         const double rises[] = {0.6, 0.254, -0.3};
         for (size_t i = 0; i < pages.back().strokes.size(); ++i) pages.back().strokes[i].rise = rises[i];
         return pages;
       },
       {{"colophon.rules", Verdict::Pass, "156.2 mm、156.0 mm、156.2 mm"}, {"colophon.position", Verdict::Pass}}},
      {"thin-colophon-rules",
       [] {
         auto pages = ConformingDocument();
         for (Stroke& s : pages.back().strokes) s.width = 0.1, s.y = std::round(s.y / 0.254) * 0.254;
         return pages;
       },
       {{"colophon.rules", Verdict::Pass, "156.0 mm、156.0 mm、156.0 mm"}}},
  };
  return cases;
}

const char* Name(Verdict v) { return check::VerdictKey(v); }

}  // namespace

// Every case's verdicts, counted as the clerk would: right, a false alarm
// (a conforming element fails), a miss (a breach passes), the wrong
// element judged, or an element that is there not found.
TEST(DrawnDocuments, EachVerdictMatchesThePrintedPage) {
  std::map<std::string, int> counts;
  for (const DrawnCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string pdf = DrawPdf(c.draw());
    if (const char* keep = std::getenv("VELLUMARK_KEEP_DRAWN")) {
      FILE* out = std::fopen((std::string(keep) + "/" + c.name + ".pdf").c_str(), "wb");
      if (out) std::fwrite(pdf.data(), 1, pdf.size(), out), std::fclose(out);
    }
    const check::CheckReport report = check::MeasurePdf(pdf, std::string(c.name) + ".pdf", Layout::Standard2012,
                                                        c.requestedFonts.empty() ? nullptr : &c.requestedFonts);
    std::map<std::string, check::RuleResult> byId;
    for (const auto& r : report.results) byId[r.id] = r;
    for (const Expected& e : c.expected) {
      const check::RuleResult& got = byId.at(e.rule);
      std::string kind = "right";
      if (got.verdict != e.verdict) {
        if (e.verdict == Verdict::NotFound) kind = "wrong element";
        else if (got.verdict == Verdict::NotFound) kind = "not found";
        else if (e.verdict == Verdict::Fail || e.verdict == Verdict::NotRequired) kind = "miss";
        else kind = got.verdict == Verdict::Fail ? "false alarm" : "miss";
      } else if (e.measuredHas && got.measured.find(e.measuredHas) == std::string::npos) {
        kind = "wrong element";
      }
      ++counts[kind];
      EXPECT_EQ(kind, "right") << e.rule << ": expected " << Name(e.verdict) << ", got " << Name(got.verdict)
                               << " (" << got.measured << ")";
    }
  }
  std::string summary;
  for (const auto& [kind, n] : counts) summary += kind + " " + std::to_string(n) + "; ";
  std::printf("drawn documents' verdicts: %s\n", summary.c_str());
}
