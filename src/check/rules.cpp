#include "check/rules.h"

#include "check/sealrings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace check {
namespace {

using namespace standard;

std::string Mm(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f mm", v);
  return buffer;
}

std::string Pt(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f pt", v);
  return buffer;
}

std::string PageText(int page) { return "第" + std::to_string(page) + "页"; }

Finding NotFound(const std::string& what) {
  Finding f;
  f.found = false;
  f.measured = what;
  return f;
}

void Fail(Finding& f, int page, const Box& box, const std::string& label) {
  if (f.pass) f.page = page;
  f.pass = false;
  f.marks.push_back(Mark{page, box, label});
}

bool Near(double value, double expected, double tolerance) { return std::abs(value - expected) <= tolerance + 1e-9; }

const Box kBlock{kBlockLeft, kBlockTop, kBlockRight, kBlockBottom};

// One character of the body's grid: the text block's width over its
// characters a line.
constexpr double kCharacter = kBlockWidth / kCharsPerLine;

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

int ChineseNumber(std::u32string_view t) {
  static const std::u32string_view digits = U"零一二三四五六七八九";
  int value = 0, current = 0;
  for (char32_t c : t) {
    if (c == U'十') {
      value += (current ? current : 1) * 10;
      current = 0;
    } else {
      size_t d = digits.find(c);
      if (d == std::u32string_view::npos) return -1;
      current = static_cast<int>(d);
    }
  }
  return value + current;
}

// The heading level of a body line by its numbering (1 to 4), and its number.
int HeadingLevel(const std::u32string& t, int* number) {
  auto digits = [&](size_t from, size_t* end) {
    size_t i = from;
    int n = 0;
    while (i < t.size() && IsDigit(t[i])) n = n * 10 + static_cast<int>(t[i++] - U'0');
    *end = i;
    return i > from ? n : -1;
  };
  auto chinese = [&](size_t from, size_t* end) {
    size_t i = from;
    while (i < t.size() && std::u32string_view(U"一二三四五六七八九十").find(t[i]) != std::u32string_view::npos) ++i;
    *end = i;
    return i > from ? ChineseNumber(std::u32string_view(t).substr(from, i - from)) : -1;
  };
  size_t end = 0;
  if ((*number = chinese(0, &end)) > 0 && end < t.size() && t[end] == U'、') return 1;
  if (!t.empty() && t[0] == U'（') {
    if ((*number = chinese(1, &end)) > 0 && end < t.size() && t[end] == U'）') return 2;
    if ((*number = digits(1, &end)) > 0 && end < t.size() && t[end] == U'）') return 4;
  }
  if ((*number = digits(0, &end)) > 0 && end < t.size() && (t[end] == U'.' || t[end] == U'．') && end + 1 < t.size() &&
      !IsDigit(t[end + 1]))
    return 3;
  return 0;
}

bool Contains(std::string haystack, std::initializer_list<const char*> needles) {
  std::transform(haystack.begin(), haystack.end(), haystack.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* n : needles)
    if (haystack.find(n) != std::string::npos) return true;
  return false;
}

enum class FontKind { Hei, Kai, Fangsong, Xiaobiaosong, Other };

FontKind KindOfFont(const std::string& name) {
  if (Contains(name, {"xiaobiaosong", "xbs", "小标宋"})) return FontKind::Xiaobiaosong;
  if (Contains(name, {"fangsong", "fang", "仿宋"})) return FontKind::Fangsong;
  if (Contains(name, {"kaiti", "kai", "楷"})) return FontKind::Kai;
  if (Contains(name, {"hei", "sans", "gothic", "黑"})) return FontKind::Hei;
  return FontKind::Other;
}

const char* KindName(FontKind kind) {
  switch (kind) {
    case FontKind::Hei: return "黑体";
    case FontKind::Kai: return "楷体";
    case FontKind::Fangsong: return "仿宋";
    case FontKind::Xiaobiaosong: return "小标宋";
    case FontKind::Other: break;
  }
  return "";
}

std::string Text(const Row& row) { return ToUtf8(WithoutSpaces(row.text)); }

// A rule on the text of one row, its spaces removed: the finding on the
// row's page shows the text, and fails with `label` on the row when
// `holds` says the text breaks the rule.
template <typename Holds>
Finding TextRule(const Row& row, Holds holds, const char* label) {
  const std::u32string t = WithoutSpaces(row.text);
  Finding f;
  f.page = row.page;
  f.measured = ToUtf8(t);
  if (!holds(t)) Fail(f, row.page, row.box, label);
  return f;
}

// One measurement of a printed element against its expected value.
struct Measurement {
  double value = 0, expected = 0, tolerance = 0;
  std::string shown;  // what the finding says was measured
  std::string label;  // the mark's text when the value is off
};

// Measures every printed page number (`measure` gives nothing for one it
// cannot measure): the finding shows the first measurement, or the first
// that is off by more than its tolerance, and marks each that is off.
template <typename Measure>
Finding MeasurePageNumbers(const DocumentFacts& facts, Measure measure) {
  Finding f;
  bool any = false;
  for (const PageFacts& p : facts.pages) {
    if (!p.pageNumber) continue;
    const Row& n = *p.pageNumber;
    const std::optional<Measurement> m = measure(n);
    if (!m) continue;
    any = true;
    if (!f.page) f.page = n.page, f.measured = m->shown;
    if (!Near(m->value, m->expected, m->tolerance)) {
      if (f.pass) f.measured = m->shown;
      Fail(f, n.page, n.box, m->label);
    }
  }
  if (!any) return NotFound("无页码");
  return f;
}

// ---- Page and grid --------------------------------------------------------

Finding PageSize(const DocumentFacts& facts) {
  Finding f;
  for (const Page& p : facts.document->pages) {
    if (!Near(p.widthMm, kPageWidth, 1) || !Near(p.heightMm, kPageHeight, 1)) {
      Fail(f, p.number, Box{0, 0, p.widthMm, p.heightMm}, "幅面 " + Mm(p.widthMm) + " × " + Mm(p.heightMm));
      f.measured = Mm(p.widthMm) + " × " + Mm(p.heightMm);
      return f;
    }
  }
  const Page& p = facts.document->pages.front();
  f.measured = Mm(p.widthMm) + " × " + Mm(p.heightMm);
  f.page = 1;
  return f;
}

// The highest first line of the pages after the first (a colophon that
// opens a page is not text of the block's first line), or the first
// page's markings.
const Row* TopRow(const DocumentFacts& facts) {
  const Row* top = nullptr;
  for (size_t p = 1; p < facts.pages.size(); ++p) {
    if (facts.pages[p].rows.empty()) continue;
    const Row& first = facts.pages[p].rows.front();
    if (first.page == facts.colophonPage && !facts.colophonRules.empty() &&
        first.box.y0 > facts.colophonRules.front().box.y0)
      continue;
    if (facts.colophonStart && facts.colophonStart->page == first.page && facts.colophonStart->index == 0) continue;
    if (!top || first.box.y0 < top->box.y0) top = &first;
  }
  // A letter's markings stand under its double lines, not on the first line.
  if (!top && !facts.markings.empty() && facts.kind != Kind::Letter) top = &facts.At(facts.markings.front());
  return top;
}

Finding MarginTop(const DocumentFacts& facts) {
  const Row* top = TopRow(facts);
  if (!top) return NotFound("无从版心首行起排的页");
  Finding f;
  f.page = top->page;
  const double pitch = facts.PitchOrStandard();
  // The first page's markings open on the type area's first line with a
  // copy number, else on its second, where the secrecy marking stands
  // (GB/T 9704-2012 7.2.1, 7.2.2): the first line stays empty.
  const bool markings = !facts.markings.empty() && top == &facts.At(facts.markings.front());
  const double lines = markings ? 2 : 1;
  f.measured = "首行字框上沿 " + Mm(top->box.y0) + "（版心" + (markings ? "第一、二行 " : "首行 ") + Mm(kBlockTop) + "–" +
               Mm(kBlockTop + lines * pitch) + "）";
  if (top->box.y0 < kBlockTop - 1 || top->box.y1 > kBlockTop + lines * pitch + 1)
    Fail(f, top->page, top->box, "首行不在版心第一行内");
  return f;
}

// The bottom of the ink of each page's last row: a face's descent leaves
// its boxes lower than anything printed.
Finding MarginBottom(const DocumentFacts& facts) {
  const Row* lowest = nullptr;
  double lowestInk = 0;
  for (const PageFacts& p : facts.pages)
    if (!p.rows.empty()) {
      const Row& r = p.rows.back();
      const double ink = InkBottom(facts.PageAt(r.page), r.box).value_or(r.box.y0);
      if (!lowest || ink > lowestInk) lowest = &r, lowestInk = ink;
    }
  const double pitch = facts.PitchOrStandard();
  if (!lowest || lowestInk < kBlockBottom - pitch - 1) return NotFound("无排满的页");
  Finding f;
  f.page = lowest->page;
  f.measured = "末行墨迹下沿 " + Mm(lowestInk) + "（版心末行 " + Mm(kBlockBottom - pitch) + "–" + Mm(kBlockBottom) + "）";
  if (lowestInk > kBlockBottom + 1)
    Fail(f, lowest->page, Box{lowest->box.x0, lowest->box.y0, lowest->box.x1, lowestInk}, "文字超出版心下边缘");
  return f;
}

// Each page against its own type area: the leftmost text of the document
// on the edge, and on every page its full lines starting there.
// The text's left edge against the type area's: the leftmost row (the
// mark, centred at a width of its own, not counted); when no line starts
// at the edge, as in a text of short paragraphs only, the body's first
// lines two characters in tell where the edge is.
struct LeftEdge {
  const Row* row = nullptr;
  double offset = 0;      // mm right of the type area's left edge
  bool fromIndent = false;
};

LeftEdge TextLeftEdge(const DocumentFacts& facts) {
  const auto isMark = [&](const Row& r, size_t index) {
    if (r.page != 1) return false;
    if (facts.markWenjian && facts.markWenjian->index == index) return true;
    return std::any_of(facts.mark.begin(), facts.mark.end(), [&](const RowRef& m) { return m.index == index; });
  };
  LeftEdge edge;
  for (const PageFacts& p : facts.pages)
    for (size_t i = 0; i < p.rows.size(); ++i) {
      const Row& r = p.rows[i];
      if (!isMark(r, i) && (!edge.row || r.start - p.blockLeft < edge.offset)) edge = {&r, r.start - p.blockLeft};
    }
  if (!edge.row || Near(edge.offset, 0, 1)) return edge;
  for (const RowRef& ref : facts.body) {
    const Row& r = facts.At(ref);
    const double offset = r.start - facts.FactsOf(r.page).blockLeft;
    if (Near(offset, 2 * kCharacter, 1)) return {&r, offset - 2 * kCharacter, true};
  }
  return edge;
}

Finding MarginLeft(const DocumentFacts& facts) {
  const LeftEdge edge = TextLeftEdge(facts);
  const Row* left = edge.row;
  const double leftOffset = edge.offset;
  if (!left) return NotFound("页面无文字");
  Finding f;
  const auto shown = [&](const Row& r) {
    const double margin = r.start;
    const double own = facts.FactsOf(r.page).blockLeft;
    return Mm(margin) + (own != kLeft ? "（" + PageText(r.page) + "版心左缘 " + Mm(own) + "）" : "");
  };
  f.page = left->page;
  f.measured = edge.fromIndent ? Mm(kLeft + leftOffset) + "（由段首左空二字推得）" : shown(*left);
  const auto mark = [&](const Row& r) { return Box{r.start, r.box.y0, r.box.x1, r.box.y1}; };
  if (!Near(leftOffset, 0, 1)) Fail(f, left->page, mark(*left), "左白边 " + Mm(left->start));
  for (const PageFacts& p : facts.pages)
    for (const Row& r : p.rows)
      if (r.sizePt == facts.bodySizePt && r.end >= p.BlockRight() - 2 && r.box.Width() > kBlockWidth - 4 * kCharacter &&
          !Near(r.start, p.blockLeft, 1) && !Near(r.start, p.blockLeft + 2 * kCharacter, 1)) {
        if (f.pass) f.measured = shown(r);
        Fail(f, r.page, mark(r), "左白边 " + Mm(r.start));
        break;
      }
  return f;
}

// The right end of the text block: the furthest that a line of body text
// reaches (the head block, the title, the signature block and the colophon
// have places and widths of their own).
const Row* RightmostBodyRow(const DocumentFacts& facts) {
  const Row* right = nullptr;
  for (const PageFacts& p : facts.pages)
    for (size_t i = 0; i < p.rows.size(); ++i) {
      const Row& r = p.rows[i];
      const bool head = r.page == 1 && facts.separator && r.box.y1 <= facts.separator->box.y0;
      const bool inSignature = facts.signature && facts.date && r.page == facts.date->page &&
                           i >= facts.signature->index && i <= facts.date->index;
      if (r.sizePt == facts.bodySizePt && !head && !inSignature &&
          (!right || r.end - p.BlockRight() > right->end - facts.FactsOf(right->page).BlockRight()))
        right = &r;
    }
  return right && right->end >= facts.FactsOf(right->page).BlockRight() - 10 ? right : nullptr;
}

Finding MarginRight(const DocumentFacts& facts) {
  const Row* right = RightmostBodyRow(facts);
  if (!right) return NotFound("无排满的行");
  Finding f;
  f.page = right->page;
  const double blockRight = facts.FactsOf(right->page).BlockRight();
  f.measured = Mm(kPageWidth - right->end);
  if (!Near(right->end, blockRight, 1)) Fail(f, right->page, right->box, "右白边 " + Mm(kPageWidth - right->end));
  return f;
}

// The lines a page holds and their pitch: counted on the fullest page whose
// text runs from the type area's first line to its last, the pitch the mean
// step between its lines in the body's face and size (the commonest step is
// rounded, and writers that round each line's place make steps of two
// sizes); else the block's height over the commonest line pitch.
struct PageLines {
  int lines = 0;
  double pitch = 0;
};
PageLines LinesPerPage(const DocumentFacts& facts) {
  const double pitch = facts.linePitch;
  PageLines most;
  for (const PageFacts& p : facts.pages) {
    const Row* first = nullptr;
    const Row* last = nullptr;
    const Row* previous = nullptr;
    double steps = 0;
    int stepCount = 0;
    for (const Row& r : p.rows) {
      if (r.sizePt != facts.bodySizePt) continue;
      if (!first) first = &r;
      last = &r;
      if (r.font != facts.bodyFont) continue;
      if (previous && Near(r.box.y0 - previous->box.y0, pitch, 0.5)) steps += r.box.y0 - previous->box.y0, ++stepCount;
      previous = &r;
    }
    if (!first || first->box.y0 > kBlockTop + pitch / 2 || last->box.y1 < kBlockBottom - pitch / 2) continue;
    const int lines = static_cast<int>(std::lround((last->box.y0 - first->box.y0) / pitch)) + 1;
    if (lines > most.lines) most = {lines, stepCount ? steps / stepCount : pitch};
  }
  if (most.lines) return most;
  return {static_cast<int>(std::floor(kBlockHeight / pitch + 0.05)), pitch};
}

Finding BlockSize(const DocumentFacts& facts) {
  if (facts.linePitch <= 0) return NotFound("无相邻的正文行");
  // The width on each page's own type area: how far the text reaches past
  // its left and right edges.
  const double leftOffset = TextLeftEdge(facts).offset;
  const Row* right = RightmostBodyRow(facts);
  Finding f;
  const PageLines page = LinesPerPage(facts);
  const double height = page.lines * page.pitch;
  f.page = 1;
  if (!right) {
    f.measured = "宽未测 × " + Mm(height);
  } else {
    const double width = kBlockWidth + (right->end - facts.FactsOf(right->page).BlockRight()) - leftOffset;
    f.measured = Mm(width) + " × " + Mm(height);
    if (!Near(width, kBlockWidth, 1)) Fail(f, 1, kBlock, "版心宽 " + Mm(width));
  }
  if (!Near(height, kBlockHeight, 1)) Fail(f, 1, kBlock, "版心高 " + Mm(height));
  return f;
}

Finding GridLines(const DocumentFacts& facts) {
  if (facts.linePitch <= 0) return NotFound("无相邻的正文行");
  Finding f;
  const PageLines page = LinesPerPage(facts);
  const int lines = page.lines;
  f.measured = std::to_string(lines) + " 行（行距 " + Mm(page.pitch) + "）";
  f.page = 1;
  if (lines != kLinesPerPage) {
    for (const PageFacts& p : facts.pages)
      if (!p.rows.empty()) {
        Fail(f, p.rows.front().page, kBlock, "每面 " + std::to_string(lines) + " 行");
        break;
      }
  }
  return f;
}

Finding GridChars(const DocumentFacts& facts) {
  // Full lines: they reach the block's right edge; their characters are
  // counted in steps of the line's character advance from the block's left.
  std::map<int, int> counts;
  const Row* sample = nullptr;
  for (const PageFacts& p : facts.pages)
    for (const Row& r : p.rows) {
      if (r.sizePt != facts.bodySizePt || r.end < p.BlockRight() - 2 || r.chars.size() < 10) continue;
      std::vector<double> advances;
      for (size_t i = 1; i < r.chars.size(); ++i)
        if (r.text[i] > 0x2E80 && r.text[i - 1] > 0x2E80) advances.push_back(r.chars[i].x0 - r.chars[i - 1].x0);
      if (advances.size() < 5) continue;
      std::nth_element(advances.begin(), advances.begin() + static_cast<long>(advances.size() / 2), advances.end());
      const double advance = advances[advances.size() / 2];
      ++counts[static_cast<int>(std::lround((r.end - p.blockLeft) / advance))];
      if (!sample) sample = &r;
    }
  if (counts.empty()) return NotFound("无排满的行");
  int chars = 0, most = 0;
  for (const auto& [n, c] : counts)
    if (c > most) most = c, chars = n;
  Finding f;
  f.page = sample->page;
  f.measured = std::to_string(chars) + " 字";
  if (chars != kCharsPerLine) Fail(f, sample->page, sample->box, "每行 " + std::to_string(chars) + " 字");
  return f;
}

// ---- Head block -----------------------------------------------------------

Finding Markings(const DocumentFacts& facts) {
  if (facts.markings.empty()) return NotFound("无密级、紧急程度");
  Finding f;
  f.page = 1;
  int lastOrder = -1;
  for (const RowRef& ref : facts.markings) {
    const Row& row = facts.At(ref);
    const std::string t = Text(row);
    // Secrecy before urgency, in the words of both layouts (1999: 特急,
    // 急件; 2012: 特急, 加急) and of telegrams (特提, 平急).
    int order = t.find("★") != std::string::npos || Contains(t, {"绝密", "机密", "秘密"}) ? 1
                : Contains(t, {"特急", "加急", "急件", "特提", "平急"})                   ? 2
                                                                                         : 0;
    f.measured += (f.measured.empty() ? "" : "、") + t + " 左 " + Mm(row.box.x0);
    if (!Near(row.box.x0, kBlockLeft, 1)) Fail(f, 1, row.box, "未顶格");
    if (order < lastOrder) Fail(f, 1, row.box, "次序颠倒");
    lastOrder = std::max(lastOrder, order);
  }
  // On the type area's first line, or its second without a copy number.
  const Row& top = facts.At(facts.markings.front());
  if (top.box.y0 < kBlockTop - 1 || top.box.y1 > kBlockTop + 2 * facts.PitchOrStandard() + 1)
    Fail(f, 1, top.box, "不在版心左上角");
  return f;
}

// A red part of the head that is not on the page: on head paper it is
// printed already; on plain paper it is missing.
Finding MissingRedPart(const DocumentFacts& facts, const std::string& what, const Box& where) {
  Finding f;
  f.page = 1;
  if (facts.preprinted) {
    f.measured = what + "未印（由红头纸印出）";
    return f;
  }
  f.measured = "未找到" + what;
  Fail(f, 1, where, "未找到" + what + "（红头纸套印的文档请按红头纸套印检查）");
  return f;
}

const Box kHeadArea{kBlockLeft, 20, kBlockRight, kBlockTop + 70};

Finding MarkColour(const DocumentFacts& facts) {
  if (facts.mark.empty()) return MissingRedPart(facts, "发文机关标志", kHeadArea);
  const Box mark = facts.MarkBox();
  const double share = RedShare(facts.PageAt(1), mark);
  Finding f;
  f.page = 1;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "红色占 %.0f%%", share * 100);
  f.measured = buffer;
  if (share < 0.6) Fail(f, 1, mark, "标志不是红色");
  return f;
}

// The mark as a whole (a stacked mark of joint authorities is one block):
// the top of its ink `expected` mm below `reference` (the type area's top
// edge, or the page's), and centred.
Finding MarkPlace(const DocumentFacts& facts, double reference, double expected, const std::string& from) {
  if (facts.mark.empty()) return NotFound("未找到发文机关标志");
  const Box mark = facts.MarkBox();
  const auto top = InkTop(facts.PageAt(1), mark);
  if (!top) return NotFound("标志无墨迹");
  Finding f;
  f.page = 1;
  const double below = *top - reference;
  const double centre = (mark.x0 + mark.x1) / 2 - (kBlockLeft + kBlockRight) / 2;
  f.measured = "上边缘距" + from + " " + Mm(below) + "，偏离中线 " + Mm(centre);
  if (!Near(below, expected, 1)) Fail(f, 1, mark, "标志上边缘距" + from + " " + Mm(below));
  if (!Near(centre, 0, 1.5)) Fail(f, 1, mark, "标志未居中");
  return f;
}

Finding MarkPosition(const DocumentFacts& facts) { return MarkPlace(facts, kBlockTop, kMarkBelowBlockTop, "版心"); }
Finding LetterMarkPosition(const DocumentFacts& facts) {
  return MarkPlace(facts, 0, kLetterMarkBelowPageTop, "页面上边缘");
}
Finding OrderMarkPosition(const DocumentFacts& facts) {
  return MarkPlace(facts, kBlockTop, kOrderMarkBelowBlockTop, "版心");
}
Finding MinutesMarkPosition(const DocumentFacts& facts) {
  return MarkPlace(facts, kBlockTop, kMinutesMarkBelowBlockTop, "版心");
}

// Authorities issuing jointly: their names one under another, each as wide
// as the others; "文件" at their right, centred on them from top to bottom.
Finding JointMark(const DocumentFacts& facts) {
  if (facts.mark.size() < 2) return NotFound("非联合行文");
  Finding f;
  f.page = 1;
  const Row& first = facts.At(facts.mark.front());
  const Row& last = facts.At(facts.mark.back());
  for (const RowRef& ref : facts.mark) {
    const Row& name = facts.At(ref);
    f.measured += (f.measured.empty() ? "名称 " : "、") + Mm(name.box.x0) + "–" + Mm(name.box.x1);
    if (!Near(name.box.x0, first.box.x0, 1) || !Near(name.box.x1, first.box.x1, 1))
      Fail(f, 1, name.box, "机关名称未对齐");
  }
  if (!facts.markWenjian) {
    f.measured += "；未找到居右的“文件”";
    Fail(f, 1, facts.MarkBox(), "“文件”未置于名称右侧");
    return f;
  }
  const Row& wenjian = facts.At(*facts.markWenjian);
  const double stackCentre = (first.box.y0 + last.box.y1) / 2;
  f.measured += "；“文件” " + Mm(wenjian.box.x0) + "–" + Mm(wenjian.box.x1) + "，中心 " + Mm(wenjian.box.CentreY()) +
                "（名称 " + Mm(stackCentre) + "）";
  if (wenjian.box.x0 < first.box.x1) Fail(f, 1, wenjian.box, "“文件”未置于名称右侧");
  if (!Near(wenjian.box.CentreY(), stackCentre, 1.5)) Fail(f, 1, wenjian.box, "“文件”未上下居中");
  return f;
}

// "机关代字〔年份〕序号号": the year in full in 〔〕, the serial without
// leading zeros and without "第".
bool IsDocumentNumberForm(const std::u32string& t) {
  const size_t open = t.find(U'〔'), close = t.find(U'〕');
  bool form = open != std::u32string::npos && close == open + 5 && t.size() > close + 2 && t.back() == U'号';
  for (size_t i = open + 1; form && i < close; ++i) form = IsDigit(t[i]);
  for (size_t i = close + 1; form && i + 1 < t.size(); ++i) form = IsDigit(t[i]);
  if (form && t[close + 1] == U'0') form = false;
  return form && t.find(U'第') == std::u32string::npos;
}

Finding Number(const DocumentFacts& facts) {
  if (!facts.number) return NotFound("未找到发文字号");
  const Row& row = facts.At(*facts.number);
  const std::u32string t = WithoutSpaces(row.text);
  Finding f;
  f.page = 1;
  f.measured = ToUtf8(t);
  if (!IsDocumentNumberForm(t)) Fail(f, 1, row.box, "字号格式");
  if (facts.numberBelowSeparator) Fail(f, 1, row.box, "发文字号应在分隔线之上");
  if (!facts.signers.empty()) {
    // With signers, at the left, indented one character.
    const double indent = row.box.x0 - kBlockLeft;
    f.measured += "，居左空 " + Mm(indent);
    if (!Near(indent, kCharacter, 1)) Fail(f, 1, row.box, "有签发人时字号应居左空一字");
    return f;
  }
  const double centre = (row.box.x0 + row.box.x1) / 2 - (kBlockLeft + kBlockRight) / 2;
  if (!Near(centre, 0, 1.5)) Fail(f, 1, row.box, "字号未居中");
  return f;
}

// "签发人：" and the names at the right, one character from the edge; the
// following lines under the first name; the last name on the number's line.
Finding Signers(const DocumentFacts& facts) {
  if (facts.signers.empty()) return NotFound("无签发人");
  Finding f;
  f.page = 1;
  const Row& label = facts.At(facts.signers.front());
  const std::u32string labelText = WithoutSpaces(label.text);
  const size_t colon = labelText.find(U'：');
  if (labelText.compare(0, 4, U"签发人：") != 0 || colon == std::u32string::npos)
    Fail(f, 1, label.box, "应为“签发人：”加姓名");
  const double inset = kBlockRight - label.end;
  f.measured = "首行距右 " + Mm(inset);
  if (!Near(inset, kCharacter, 1)) Fail(f, 1, label.box, "签发人应居右空一字");
  // The first name: the word after the colon (or the characters after it
  // in the label's own word).
  double firstName = label.box.x1;
  size_t seen = 0;
  for (size_t i = 0; i < label.text.size() && i < label.chars.size(); ++i) {
    if (label.text[i] == U' ' || label.text[i] == U'\u3000') continue;
    if (seen++ == 4) {
      firstName = label.chars[i].x0;
      break;
    }
  }
  for (size_t i = 1; i < facts.signers.size(); ++i) {
    const Row& names = facts.At(facts.signers[i]);
    f.measured += "；第" + std::to_string(i + 1) + "行姓名起 " + Mm(names.box.x0) + "（首个姓名 " + Mm(firstName) + "）";
    if (!Near(names.box.x0, firstName, 1)) Fail(f, 1, names.box, "姓名未与首个姓名对齐");
  }
  if (facts.number) {
    const Row& number = facts.At(*facts.number);
    const Row& lastNames = facts.At(facts.signers.back());
    if (std::abs(lastNames.box.CentreY() - number.box.CentreY()) > 1)
      Fail(f, 1, lastNames.box, "最后一个签发人姓名应与发文字号同行");
  }
  return f;
}

Finding Separator(const DocumentFacts& facts) {
  if (!facts.separator) return MissingRedPart(facts, "版头分隔线", kHeadArea);
  const HorizontalRule& s = *facts.separator;
  Finding f;
  f.page = 1;
  f.measured = std::string(s.red ? "红色" : "非红色") + "，宽 " + Mm(s.box.Width()) + "，左 " + Mm(s.box.x0);
  if (!s.red) Fail(f, 1, s.box, "分隔线不是红色");
  if (!Near(s.box.Width(), kBlockWidth, 1) || !Near(s.box.x0, kBlockLeft, 1)) Fail(f, 1, s.box, "分隔线宽 " + Mm(s.box.Width()));
  return f;
}

Finding SeparatorGap(const DocumentFacts& facts) {
  if (!facts.separator || !facts.number) return NotFound("未找到发文字号或分隔线");
  const Row& number = facts.At(*facts.number);
  const double gap = facts.separator->box.CentreY() - number.box.y1;
  Finding f;
  f.page = 1;
  f.measured = Mm(gap);
  if (!Near(gap, kSeparatorBelowNumber, 1))
    Fail(f, 1, Box{facts.separator->box.x0, number.box.y1, facts.separator->box.x1, facts.separator->box.y1},
         "分隔线距字号 " + Mm(gap));
  return f;
}

// ---- Main part ------------------------------------------------------------

Finding Title(const DocumentFacts& facts) {
  if (facts.title.empty()) return NotFound("未找到标题");
  Finding f;
  f.page = 1;
  for (const RowRef& ref : facts.title) {
    const Row& row = facts.At(ref);
    const double centre = (row.box.x0 + row.box.x1) / 2 - (kBlockLeft + kBlockRight) / 2;
    f.measured = Pt(row.sizePt) + "（正文 " + Pt(facts.bodySizePt) + "），偏离中线 " + Mm(centre);
    if (!Near(centre, 0, 1.5)) Fail(f, 1, row.box, "标题未居中");
    if (row.sizePt <= facts.bodySizePt) Fail(f, 1, row.box, "标题字号不大于正文");
  }
  return f;
}

Finding Recipients(const DocumentFacts& facts) {
  if (facts.recipients.empty()) return NotFound("无主送机关");
  const Row& last = facts.At(facts.recipients.back());
  Finding f;
  f.page = last.page;
  f.measured = Text(last);
  if (last.text.empty() || last.text.back() != U'：') Fail(f, last.page, last.box, "未以全角冒号结尾");
  return f;
}

struct Heading {
  const Row* row;
  int level, number;
};

std::vector<Heading> Headings(const DocumentFacts& facts) {
  std::vector<Heading> out;
  const double indent = 2 * facts.bodySizePt * kMillimetresPerPoint;
  for (const RowRef& ref : facts.body) {
    const Row& row = facts.At(ref);
    if (!Near(row.box.x0, facts.FactsOf(row.page).blockLeft + indent, 1.5)) continue;
    int number = 0;
    const int level = HeadingLevel(WithoutSpaces(row.text), &number);
    if (level) out.push_back(Heading{&row, level, number});
  }
  return out;
}

Finding HeadingNumbers(const DocumentFacts& facts) {
  const auto headings = Headings(facts);
  if (headings.empty()) return NotFound("无结构层次序数");
  Finding f;
  f.page = headings.front().row->page;
  int expected[5] = {0, 1, 1, 1, 1};
  static const char* forms[5] = {"", "一、", "（一）", "1.", "（1）"};
  for (const Heading& h : headings) {
    f.measured += (f.measured.empty() ? "" : " ") + ToUtf8(WithoutSpaces(h.row->text).substr(0, 4));
    if (h.number != expected[h.level])
      Fail(f, h.row->page, h.row->box, std::string(forms[h.level]) + "层序数不连续");
    expected[h.level] = h.number + 1;
    for (int deeper = h.level + 1; deeper <= 4; ++deeper) expected[deeper] = 1;
  }
  if (f.measured.size() > 120) f.measured = f.measured.substr(0, f.measured.rfind(' ', 120)) + " …";
  return f;
}

// A face the document asks for that no printed text came out in: the word
// processor replaced it (the fonts rule names the stand-in).
bool ReplacedFace(const DocumentFacts& facts, FontKind kind) {
  const PrintedDocument& doc = *facts.document;
  if (!doc.requestedFontsKnown) return false;
  bool requested = false;
  for (const RequestedFont& r : doc.requestedFonts) requested = requested || KindOfFont(r.name) == kind;
  if (!requested) return false;
  for (const Page& p : doc.pages)
    for (const Word& w : p.words)
      if (KindOfFont(w.font) == kind) return false;
  return true;
}

// Judged by the face of the Chinese text: a "1." in a Latin face does not
// make a heading's face.
Finding HeadingFonts(const DocumentFacts& facts) {
  const auto headings = Headings(facts);
  if (headings.empty()) return NotFound("无结构层次序数");
  Finding f;
  f.page = headings.front().row->page;
  std::set<std::string> seen;
  const auto standIn = [&](const Heading& h, FontKind kind) {
    f.warn = true;
    f.measured += "（" + std::string(KindName(kind)) + "未安装，由 " + h.row->chineseFont + " 代替）";
  };
  for (const Heading& h : headings) {
    const std::string& font = h.row->chineseFont;
    const FontKind kind = KindOfFont(font);
    const std::string level = h.level == 1 ? "第一层" : h.level == 2 ? "第二层" : h.level == 3 ? "第三层" : "第四层";
    const bool first = seen.insert(level).second;
    if (first) f.measured += (f.measured.empty() ? "" : "，") + level + " " + font;
    if (h.level == 1 && kind != FontKind::Hei) {
      if (ReplacedFace(facts, FontKind::Hei)) {
        if (first) standIn(h, FontKind::Hei);
      } else {
        Fail(f, h.row->page, h.row->box, "第一层应为黑体");
      }
    }
    // 楷体 is rarely installed: its stand-in is a warning, not a failure.
    if (h.level == 2 && kind != FontKind::Kai) {
      if (ReplacedFace(facts, FontKind::Kai)) {
        if (first) standIn(h, FontKind::Kai);
      } else if (font == facts.bodyFont || kind == FontKind::Hei) {
        Fail(f, h.row->page, h.row->box, "第二层应为楷体");
      } else {
        f.warn = true;
      }
    }
    if (h.level >= 3 && font != facts.bodyFont && kind != FontKind::Fangsong)
      Fail(f, h.row->page, h.row->box, "第三、四层应为仿宋");
  }
  return f;
}

// The left edge of a row's character `n` (spaces not counted).
double CharacterX(const Row& row, size_t n) {
  size_t seen = 0;
  for (size_t at = 0; at < row.text.size() && at < row.chars.size(); ++at) {
    if (row.text[at] == U' ' || row.text[at] == U'\u3000') continue;
    if (seen++ == n) return row.chars[at].x0;
  }
  return row.box.x1;
}

// The characters of an attachment's number with its full stop ("2." is 2,
// "10." is 3) at `from`, or 0 when none stands there.
size_t NumberLength(const std::u32string& t, size_t from) {
  size_t i = from;
  while (i < t.size() && IsDigit(t[i])) ++i;
  return i > from && i < t.size() && (t[i] == U'.' || t[i] == U'．') ? i + 1 - from : 0;
}

// "附件" two characters in; with several attachments "附件：1.", the later
// numbers under "1."; a long name's next line under its first character.
Finding AttachmentNote(const DocumentFacts& facts) {
  if (facts.attachmentNote.empty()) return NotFound("无附件说明");
  const Row& first = facts.At(facts.attachmentNote.front());
  const std::u32string t = WithoutSpaces(first.text);
  Finding f;
  f.page = first.page;
  f.measured = ToUtf8(t) + "（左空 " + Mm(first.box.x0 - kBlockLeft) + "）";
  if (t.size() < 4 || t[2] != U'：') Fail(f, first.page, first.box, "“附件”后应为全角冒号");
  if (!Near(first.box.x0 - facts.FactsOf(first.page).blockLeft, 2 * kCharacter, 1))
    Fail(f, first.page, first.box, "“附件”应左空二字");
  // An empty line between the body and the note.
  const RowRef start = facts.attachmentNote.front();
  const RowRef* above = nullptr;
  for (const RowRef& r : facts.body)
    if (r.page == start.page && r.index < start.index) above = &r;
  if (above && facts.linePitch > 0) {
    const double gap = first.box.y0 - facts.At(*above).box.y0;
    f.measured += "，距正文 " + Mm(gap);
    if (gap < 1.5 * facts.linePitch) Fail(f, first.page, first.box, "附件说明前应空一行");
  }
  const bool several = facts.attachmentNote.size() > 1 && NumberLength(t, 3) > 0;
  if (facts.attachmentNote.size() > 1 && !several && t.size() > 3 && IsDigit(t[3]))
    Fail(f, first.page, first.box, "应为“附件：1.”");
  const double numberX = CharacterX(first, 3);
  double nameX = CharacterX(first, 3 + (several ? NumberLength(t, 3) : 0));
  for (size_t i = 1; i < facts.attachmentNote.size(); ++i) {
    const Row& row = facts.At(facts.attachmentNote[i]);
    const std::u32string r = WithoutSpaces(row.text);
    f.measured += " / " + ToUtf8(r);
    if (several && NumberLength(r, 0) > 0) {
      if (!Near(row.box.x0, numberX, 1)) Fail(f, row.page, row.box, "序号未与“1.”对齐");
      nameX = CharacterX(row, NumberLength(r, 0));
    } else if (!Near(row.box.x0, nameX, 1)) {
      Fail(f, row.page, row.box, "回行未与名称首字对齐");
    }
  }
  for (const RowRef& ref : facts.attachmentNote) {
    const std::u32string r = WithoutSpaces(facts.At(ref).text);
    if (!r.empty() && std::u32string_view(U"，。；、,.;").find(r.back()) != std::u32string_view::npos)
      Fail(f, ref.page, facts.At(ref).box, "附件名称后不加标点");
  }
  return f;
}

// Arabic digits, the year in full, month and day without a leading zero.
bool IsStandardDate(const std::u32string& t) {
  const size_t year = t.find(U'年'), month = t.find(U'月'), day = t.find(U'日');
  if (year != 4 || month == std::u32string::npos || day == std::u32string::npos) return false;
  auto number = [&](size_t from, size_t to) {
    if (to <= from || to - from > 2 || t[from] == U'0') return false;
    for (size_t i = from; i < to; ++i)
      if (!IsDigit(t[i])) return false;
    return true;
  };
  for (size_t i = 0; i < 4; ++i)
    if (!IsDigit(t[i])) return false;
  return number(year + 1, month) && number(month + 1, day);
}

Finding Date(const DocumentFacts& facts) {
  if (!facts.date) return NotFound("未找到成文日期");
  return TextRule(facts.At(*facts.date), IsStandardDate, "成文日期格式");
}

Finding SignatureWithText(const DocumentFacts& facts) {
  if (!facts.date) return NotFound("未找到成文日期");
  const RowRef start = facts.signature ? *facts.signature : *facts.date;
  const Row& first = facts.At(start);
  Finding f;
  f.page = first.page;
  if (facts.signature && facts.signature->page != facts.date->page) {
    f.measured = "署名在" + PageText(facts.signature->page) + "，日期在" + PageText(facts.date->page);
    Fail(f, facts.date->page, facts.At(*facts.date).box, "署名与日期分页");
    return f;
  }
  if (start.index == 0) {
    f.measured = PageText(first.page) + "署名之上无正文";
    Fail(f, first.page, first.box, "署名页无正文");
    return f;
  }
  f.measured = PageText(first.page) + "署名之上有正文";
  return f;
}

std::string Characters(double mm) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f 字", mm / kCharacter);
  return buffer;
}

// GB/T 9704-2012 7.3.5: with a seal, the date four characters from the
// right and the signature centred over it; without, the signature two
// characters from the right and the date's first character two characters
// right of the signature's (a date longer than the signature two
// characters from the right, the signature moved left to match).
Finding SignaturePlace(const DocumentFacts& facts) {
  if (!facts.date) return NotFound("未找到成文日期");
  const Row& date = facts.At(*facts.date);
  const double right = facts.FactsOf(date.page).BlockRight();
  const double dateInset = right - date.end;
  Finding f;
  f.page = date.page;
  f.measured = "成文日期右空 " + Characters(dateInset);
  const bool sealedDate = Near(dateInset, 4 * kCharacter, 1);
  if (!facts.signature || facts.signature->page != date.page) {
    if (!sealedDate && !Near(dateInset, 2 * kCharacter, 1)) Fail(f, date.page, date.box, "成文日期应右空四字");
    return f;
  }
  const Row& signature = facts.At(*facts.signature);
  const double signatureInset = right - signature.end;
  const double offCentre = (signature.box.x0 + signature.end) / 2 - (date.box.x0 + date.end) / 2;
  f.measured = "署名右空 " + Characters(signatureInset) + "，" + f.measured + "，署名中心偏离日期中心 " + Mm(offCentre);
  // Joint authorities' names stand over the date in rows of their own.
  const bool joint = facts.date->index > facts.signature->index + 1;
  const bool sealed = sealedDate && (joint || Near(offCentre, 0, 1.5));
  const bool unsealed = Near(date.box.x0 - signature.box.x0, 2 * kCharacter, 1) &&
                        (Near(signatureInset, 2 * kCharacter, 1) || Near(dateInset, 2 * kCharacter, 1));
  if (!sealed && !unsealed)
    Fail(f, date.page, signature.box.United(date.box), "应右空四字居中（有印章）或右空二字（无印章）");
  return f;
}

// --- Seals (GB/T 9704-2012 7.3.5.1) ------------------------------------------

// The seals on the date's page (sealrings), with that page.
struct SignatureSeals {
  int page = 0;
  std::vector<Box> seals;  // reading order: the last presses on the date
};
std::optional<SignatureSeals> SealsOfSignature(const DocumentFacts& facts) {
  if (!facts.date) return std::nullopt;
  const int page = facts.date->page;
  std::vector<Box> seals = SealsOnPage(facts.PageAt(page));
  if (seals.empty()) return std::nullopt;
  return SignatureSeals{page, std::move(seals)};
}

double SealCentreX(const Box& seal) { return (seal.x0 + seal.x1) / 2; }

// The last row of a page that stands wholly above `top`: the text a seal
// stands under (the body's last line or the attachment note).
const Row* RowAbove(const DocumentFacts& facts, int page, double top) {
  const Row* above = nullptr;
  for (const Row& row : facts.FactsOf(page).rows)
    if (row.box.y1 <= top + 0.5) above = &row;
  return above;
}

// The first row of seals within one line under the text above it (the
// body's last line or the attachment note).
Finding SealNearText(const DocumentFacts& facts) {
  const std::optional<SignatureSeals> s = SealsOfSignature(facts);
  if (!s) return NotFound("无印章");
  const Box& first = s->seals.front();
  const Row* above = RowAbove(facts, s->page, first.y0);
  Finding f;
  f.page = s->page;
  if (!above) {
    f.measured = "印章之上无正文";
    Fail(f, s->page, first, "印章所在页没有正文");
    return f;
  }
  const double gap = first.y0 - above->box.y1;
  f.measured = "印章顶端距上方文字 " + Mm(gap);
  if (gap > standard::kBlockHeight / standard::kLinesPerPage + 0.5)
    Fail(f, s->page, first.United(above->box), "印章顶端距正文超过一行");
  return f;
}

// The last seal centred on the date and pressing on it, the date's middle
// below the seal's centre; with one authority its name too.
Finding SealOnNameAndDate(const DocumentFacts& facts) {
  const std::optional<SignatureSeals> s = SealsOfSignature(facts);
  if (!s) return NotFound("无印章");
  const Row& date = facts.At(*facts.date);
  const Box& seal = s->seals.back();
  const double offCentre = SealCentreX(seal) - (date.box.x0 + date.end) / 2;
  Finding f;
  f.page = s->page;
  f.measured = "印章中心偏离日期中心 " + Mm(offCentre) + "，日期中线在印章中心下 " +
               Mm(date.box.CentreY() - seal.CentreY());
  bool pressed = Near(offCentre, 0, 1.5) && date.box.CentreY() > seal.CentreY() && date.box.CentreY() < seal.y1;
  if (s->seals.size() == 1 && facts.signature && facts.signature->page == s->page) {
    const Row& name = facts.At(*facts.signature);
    pressed = pressed && Near((name.box.x0 + name.end) / 2, SealCentreX(seal), 1.5) &&
              name.box.CentreY() > seal.CentreY() - 1;
  }
  if (!pressed) Fail(f, s->page, seal.United(date.box), "印章应居中下压署名和成文日期");
  return f;
}

// No two seals touching or overlapping: their centres further apart than
// their radii together.
Finding SealsApart(const DocumentFacts& facts) {
  const std::optional<SignatureSeals> s = SealsOfSignature(facts);
  if (!s || s->seals.size() < 2) return NotFound("无联合行文印章");
  Finding f;
  f.page = s->page;
  double closest = 1e9;
  for (size_t i = 0; i < s->seals.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      const Box &a = s->seals[i], &b = s->seals[j];
      const double clear = std::hypot(SealCentreX(a) - SealCentreX(b), a.CentreY() - b.CentreY()) -
                           (a.Width() + b.Width()) / 4 - (a.Height() + b.Height()) / 4;
      closest = std::min(closest, clear);
      if (clear <= 0) Fail(f, s->page, a.United(b), "印章相交或相切");
    }
  f.measured = std::to_string(s->seals.size()) + " 枚印章，最近两枚相距 " + Mm(closest);
  return f;
}

// Every seal within the type area's width.
Finding SealsInTypeArea(const DocumentFacts& facts) {
  const std::optional<SignatureSeals> s = SealsOfSignature(facts);
  if (!s) return NotFound("无印章");
  const PageFacts& page = facts.FactsOf(s->page);
  Finding f;
  f.page = s->page;
  double widest = 0;
  for (const Box& seal : s->seals) {
    const double out = std::max(page.blockLeft - seal.x0, seal.x1 - page.BlockRight());
    widest = std::max(widest, out);
    if (out > 0.5) Fail(f, s->page, seal, "印章超出版心");
  }
  f.measured = widest > 0 ? "印章超出版心 " + Mm(widest) : "印章在版心之内";
  return f;
}

// Every paragraph two characters in, its next lines at the left edge: a
// line at the edge after a line that ended short opens a paragraph
// without its indent.
Finding ParagraphIndents(const DocumentFacts& facts) {
  if (facts.body.size() < 2) return NotFound("无正文段落");
  Finding f;
  f.page = facts.At(facts.body.front()).page;
  int paragraphs = 0;
  for (size_t i = 1; i < facts.body.size(); ++i) {
    const Row& previous = facts.At(facts.body[i - 1]);
    const Row& row = facts.At(facts.body[i]);
    if (row.sizePt != facts.bodySizePt || previous.sizePt != facts.bodySizePt) continue;
    const PageFacts& page = facts.FactsOf(row.page);
    const bool endedShort = previous.end < facts.FactsOf(previous.page).BlockRight() - kCharacter - 1;
    if (!endedShort) continue;
    ++paragraphs;
    if (Near(row.start, page.blockLeft, 1)) {
      if (f.pass) f.measured = PageText(row.page) + "“" + ToUtf8(WithoutSpaces(row.text).substr(0, 8)) + "”左空 0 字";
      Fail(f, row.page, row.box, "段首未空二字");
    }
  }
  if (f.pass) f.measured = std::to_string(paragraphs + 1) + " 段，段首左空二字";
  return f;
}

// GB/T 9704-2012 7.3.7: each attachment on pages of its own, "附件" and
// its number on the first line of the type area, at its left edge.
Finding AttachmentPages(const DocumentFacts& facts) {
  if (!facts.date) return NotFound("未找到成文日期");
  Finding f;
  bool any = false;
  bool afterDate = false;
  for (const PageFacts& p : facts.pages)
    for (size_t i = 0; i < p.rows.size(); ++i) {
      const Row& row = p.rows[i];
      if (row.page == facts.date->page && i == facts.date->index) afterDate = true;
      if (!afterDate || (row.page == facts.date->page && i <= facts.date->index)) continue;
      const std::u32string t = WithoutSpaces(row.text);
      if (!t.starts_with(U"附件") || t.size() > 5) continue;
      bool numbered = true;
      for (size_t c = 2; c < t.size(); ++c) numbered = numbered && IsDigit(t[c]);
      if (!numbered) continue;
      if (!any) f.page = row.page, f.measured = ToUtf8(t) + " 在" + PageText(row.page) + "第 " + std::to_string(i + 1) + " 行";
      any = true;
      if (i != 0 || row.page == facts.date->page) Fail(f, row.page, row.box, "附件应另面编排");
      else if (!Near(row.start, p.blockLeft, 1)) Fail(f, row.page, row.box, "“附件”应顶格");
    }
  if (!any) return NotFound("无附件页");
  return f;
}

// In parentheses, two characters in, on the line under the date.
Finding Note(const DocumentFacts& facts) {
  if (!facts.note) return NotFound("无附注");
  Finding f = TextRule(
      facts.At(*facts.note), [](const std::u32string& t) { return t.size() >= 2 && t.front() == U'（' && t.back() == U'）'; },
      "附注未加圆括号");
  const Row& note = facts.At(*facts.note);
  const Row& date = facts.At(*facts.date);
  // Two characters in: the "（" in the third cell, or its ink there when it
  // is set half a cell to the left.
  const double left = facts.FactsOf(note.page).blockLeft;
  const double ink = note.chars.empty() ? note.start
                                        : InkLeft(facts.PageAt(note.page), note.chars.front()).value_or(note.start);
  const double indent = Near(note.start - left, 2 * kCharacter, 1) ? note.start - left : ink - left;
  const double below = note.box.y0 - date.box.y0;
  f.measured += "（左空 " + Characters(indent) + "，在日期下 " + Mm(below) + "）";
  const double pitch = facts.PitchOrStandard();
  if (!Near(indent, 2 * kCharacter, 1) || !Near(below, pitch, pitch / 3))
    Fail(f, note.page, note.box, "附注应在成文日期下一行左空二字");
  return f;
}

// ---- Colophon -------------------------------------------------------------

Finding ColophonRules(const DocumentFacts& facts) {
  if (facts.colophonRules.empty()) return NotFound("无版记");
  Finding f;
  f.page = facts.colophonPage;
  for (const HorizontalRule& rule : facts.colophonRules) {
    f.measured += (f.measured.empty() ? "宽 " : "、") + Mm(rule.box.Width());
    if (!Near(rule.box.Width(), kBlockWidth, 1) || !Near(rule.box.x0, facts.FactsOf(rule.page).blockLeft, 1))
      Fail(f, rule.page, rule.box, "版记线宽 " + Mm(rule.box.Width()));
  }
  return f;
}

Finding ColophonPosition(const DocumentFacts& facts) {
  if (facts.colophonRules.empty()) return NotFound("无版记");
  const HorizontalRule& last = facts.colophonRules.back();
  Finding f;
  f.page = facts.colophonPage;
  f.measured = "末条线 " + Mm(last.box.CentreY()) + "，" + PageText(facts.colophonPage) + "/共" +
               std::to_string(facts.pages.size()) + "页";
  if (!Near(last.box.CentreY(), kBlockBottom, 1)) Fail(f, last.page, last.box, "末条线未压版心下边缘");
  if (facts.colophonPage != static_cast<int>(facts.pages.size())) Fail(f, last.page, last.box, "版记不在末页");
  return f;
}

Finding CopyTo(const DocumentFacts& facts) {
  if (facts.copyTo.empty()) return NotFound("无抄送机关");
  return TextRule(
      facts.At(facts.copyTo.back()), [](const std::u32string& t) { return !t.empty() && t.back() == U'。'; },
      "抄送未以句号结尾");
}

Finding Printing(const DocumentFacts& facts) {
  if (!facts.printing) return NotFound("无印发机关和印发日期");
  const Row& row = facts.At(*facts.printing);
  const std::u32string t = WithoutSpaces(row.text);
  Finding f;
  f.page = row.page;
  f.measured = ToUtf8(t);
  if (t.size() < 2 || t.substr(t.size() - 2) != U"印发") {
    Fail(f, row.page, row.box, "未以“印发”结尾");
    return f;
  }
  // The printing date: the text from the four-digit year on.
  size_t year = t.find(U'年');
  if (year == std::u32string::npos || year < 4 || !IsStandardDate(t.substr(year - 4, t.size() - 2 - (year - 4))))
    Fail(f, row.page, row.box, "印发日期格式");
  return f;
}

// ---- Page numbers ---------------------------------------------------------

Finding PageNumberForm(const DocumentFacts& facts) {
  Finding f;
  bool any = false;
  for (const PageFacts& p : facts.pages) {
    if (!p.pageNumber) continue;
    any = true;
    const Row& n = *p.pageNumber;
    // Judged by its look: the page's figures with a dash on each side,
    // whatever dash character ("—", "－", "––") draws it.
    const std::u32string t = WithoutSpaces(n.text);
    const std::u32string figures = FromUtf8(std::to_string(n.page));
    const size_t at = t.find(figures);
    bool form = at != std::u32string::npos && at > 0 && at + figures.size() < t.size();
    for (size_t i = 0; form && i < t.size(); ++i)
      if (i < at || i >= at + figures.size()) form = IsDashLike(t[i]);
    if (!f.page) f.page = n.page, f.measured = ToUtf8(n.text) + "，" + Pt(n.sizePt);
    if (!form || !Near(n.sizePt, kPageNumberSizePt, 0.5)) {
      f.measured = ToUtf8(n.text) + "，" + Pt(n.sizePt);
      Fail(f, n.page, n.box, "页码应为“— " + std::to_string(n.page) + " —”4号");
    }
  }
  if (!any) return NotFound("无页码");
  return f;
}

Finding PageNumberSide(const DocumentFacts& facts) {
  const double oneChar = kPageNumberSizePt * kMillimetresPerPoint;
  return MeasurePageNumbers(facts, [&](const Row& n) -> std::optional<Measurement> {
    const bool odd = n.page % 2 == 1;
    const PageFacts& own = facts.FactsOf(n.page);
    const double inset = odd ? own.BlockRight() - n.box.x1 : n.box.x0 - own.blockLeft;
    return Measurement{inset, oneChar, 1.5, PageText(n.page) + (odd ? "距右 " : "距左 ") + Mm(inset),
                       odd ? "单页码应居右空一字" : "双页码应居左空一字"};
  });
}

Finding PageNumberGap(const DocumentFacts& facts) {
  return MeasurePageNumbers(facts, [&](const Row& n) -> std::optional<Measurement> {
    // The top of the printed page number, the figures being its tallest part.
    const auto top = InkTop(facts.PageAt(n.page), n.box);
    if (!top) return std::nullopt;
    const double gap = *top - kBlockBottom;
    return Measurement{gap, kPageNumberBelowBlock, 1.5, Mm(gap), "页码距版心 " + Mm(gap)};
  });
}

// ---- Fonts ----------------------------------------------------------------

Finding Fonts(const DocumentFacts& facts) {
  const PrintedDocument& doc = *facts.document;
  if (!doc.requestedFontsKnown) return NotFound("PDF 文件不记录所请求的字体");
  std::set<std::string> printed;
  for (const Page& p : doc.pages)
    for (const Word& w : p.words) printed.insert(w.font);
  Finding f;
  std::set<std::string> reported;
  for (const RequestedFont& requested : doc.requestedFonts) {
    const FontKind kind = KindOfFont(requested.name);
    if (kind == FontKind::Other || !reported.insert(requested.name).second) continue;
    bool installed = false;
    for (const std::string& name : printed) installed = installed || KindOfFont(name) == kind;
    if (installed) continue;
    // The stand-in: the font in which the requested text came out.
    std::string standIn = facts.bodyFont;
    int page = 1;
    Box where{};
    if (!requested.sample.empty())
      for (const Page& p : doc.pages)
        for (const Word& w : p.words)
          if (w.text.find(requested.sample) != std::u32string::npos ||
              (requested.sample.size() > w.text.size() && w.text.size() >= 2 &&
               requested.sample.compare(0, w.text.size(), w.text) == 0)) {
            standIn = w.font, page = p.number, where = w.box;
            goto found;
          }
  found:
    f.warn = true;
    f.measured += (f.measured.empty() ? "" : "；") + requested.name + " 由 " + standIn + " 代替（" + KindName(kind) + "）";
    if (!f.page) f.page = page;
    f.marks.push_back(Mark{page, where, requested.name + " → " + standIn});
  }
  if (f.measured.empty()) f.measured = "所请求的标准字体均已使用";
  return f;
}

// The party's star in the separator's middle: centred on the type area
// and on the line.
Finding SeparatorStar(const DocumentFacts& facts) {
  if (!facts.separatorStar) return NotFound("分隔线无五角星");
  const Box& star = *facts.separatorStar;
  const HorizontalRule& line = *facts.separator;
  Finding f;
  f.page = 1;
  const double across = (star.x0 + star.x1) / 2 - (line.box.x0 + line.box.x1) / 2;
  // A five-pointed star's ink is lower than wide: its box's middle stands
  // on the line when the star is centred in its square, to within that.
  const double up = star.CentreY() - line.box.CentreY();
  f.measured = "宽 " + Mm(star.Width()) + "，偏离分隔线中点 " + Mm(across) + "，偏离线中心 " + Mm(up);
  if (!Near(across, 0, 1) || !Near(up, 0, 1)) Fail(f, 1, star, "五角星未居分隔线正中");
  return f;
}

// ---- The letter (GB/T 9704-2012 10.1) -------------------------------------

// One of the letter's double lines: 170 mm long, centred on the page, the
// thick line at least twice the thin one; the upper pair thick above thin,
// 4 mm under the mark, the lower pair thin above thick, its lower edge 20 mm
// above the page's bottom edge.
Finding LetterLines(const DocumentFacts& facts, const std::vector<HorizontalRule>& pair, bool upper) {
  const char* which = upper ? "上双线" : "下双线";
  if (pair.size() != 2)
    return MissingRedPart(facts, std::string("红色") + which,
                          upper ? kHeadArea : Box{kBlockLeft, kPageHeight - 30, kBlockRight, kPageHeight - 10});
  const Page& page = facts.PageAt(1);
  const double first = RuleThickness(page, pair[0]), second = RuleThickness(page, pair[1]);
  const double thick = upper ? first : second, thin = upper ? second : first;
  Finding f;
  f.page = 1;
  f.measured = "长 " + Mm(pair[0].box.Width()) + "、" + Mm(pair[1].box.Width()) + "，粗 " + Mm(thick) + "、细 " +
               Mm(thin);
  const Box both = pair[0].box.United(pair[1].box);
  for (const HorizontalRule& line : pair) {
    if (!line.red) Fail(f, 1, line.box, "双线不是红色");
    if (!Near(line.box.Width(), kLetterLineLength, 1)) Fail(f, 1, line.box, std::string(which) + "长 " + Mm(line.box.Width()));
    if (!Near((line.box.x0 + line.box.x1) / 2, kPageWidth / 2, 1)) Fail(f, 1, line.box, std::string(which) + "未居中");
  }
  if (thick < 2 * thin) Fail(f, 1, both, upper ? "应上粗下细，粗线不细于细线的二倍" : "应上细下粗，粗线不细于细线的二倍");
  if (upper) {
    if (facts.mark.empty()) return f;
    // The mark's ink down to the line: its box reaches past the line.
    Box mark = facts.MarkBox();
    mark.y1 = std::min(mark.y1, pair[0].box.y0 - 0.1);
    const auto markBottom = InkBottom(page, mark);
    if (!markBottom) return f;
    const double gap = pair[0].box.y0 - *markBottom;
    f.measured += "，距标志 " + Mm(gap);
    if (!Near(gap, kLetterLineBelowMark, 1)) Fail(f, 1, both, "上双线距标志 " + Mm(gap));
  } else {
    const double above = kPageHeight - pair[1].box.y1;
    f.measured += "，下边缘距页面下边缘 " + Mm(above);
    if (!Near(above, kLetterLowerLineAbovePageBottom, 1)) Fail(f, 1, both, "下双线距页面下边缘 " + Mm(above));
  }
  return f;
}

Finding LetterUpperLines(const DocumentFacts& facts) { return LetterLines(facts, facts.upperLines, true); }
Finding LetterLowerLines(const DocumentFacts& facts) { return LetterLines(facts, facts.lowerLines, false); }

// The distance of a head row's ink under the upper double line, shown in
// `f`; false when there is no line to measure from.
bool UnderUpperLines(const DocumentFacts& facts, const Row& row, Finding& f, const char* label) {
  if (facts.upperLines.empty()) return false;
  const auto top = InkTop(facts.PageAt(1), row.box);
  if (!top) return false;
  const double below = *top - facts.upperLines.back().box.y1;
  f.measured += "，距上双线 " + Mm(below);
  if (!Near(below, kSevenEighthsOfSanhao, 1)) Fail(f, 1, row.box, label);
  return true;
}

Finding LetterMarkings(const DocumentFacts& facts) {
  if (facts.markings.empty()) return NotFound("无份号、密级、紧急程度");
  Finding f;
  f.page = 1;
  for (const RowRef& ref : facts.markings) {
    const Row& row = facts.At(ref);
    f.measured += (f.measured.empty() ? "" : "、") + Text(row) + " 左 " + Mm(row.start);
    if (!Near(row.start, kBlockLeft, 1)) Fail(f, 1, row.box, "未顶格");
  }
  UnderUpperLines(facts, facts.At(facts.markings.front()), f, "首行应在上双线下 7/8 个三号字高");
  return f;
}

Finding LetterNumber(const DocumentFacts& facts) {
  if (!facts.number) return NotFound("未找到发文字号");
  const Row& row = facts.At(*facts.number);
  const std::u32string t = WithoutSpaces(row.text);
  Finding f;
  f.page = 1;
  f.measured = ToUtf8(t) + "，距右 " + Mm(kBlockRight - row.end);
  if (!IsDocumentNumberForm(t)) Fail(f, 1, row.box, "字号格式");
  if (!Near(row.end, kBlockRight, 1)) Fail(f, 1, row.box, "发文字号应居版心右边缘");
  UnderUpperLines(facts, row, f, "发文字号应在上双线下 7/8 个三号字高");
  return f;
}

Finding LetterFirstPageNumber(const DocumentFacts& facts) {
  Finding f;
  f.page = 1;
  const auto& number = facts.pages.front().pageNumber;
  f.measured = number ? "首页页码“" + ToUtf8(WithoutSpaces(number->text)) + "”" : "首页无页码";
  if (number) Fail(f, 1, number->box, "首页不显示页码");
  return f;
}

// No printing authority, date or rules; its last line (the copy
// recipients' or the copies') on the type area's last line.
Finding LetterColophon(const DocumentFacts& facts) {
  if (facts.copyTo.empty()) return NotFound("无版记");
  const Row& last = facts.FactsOf(facts.copyTo.back().page).rows.back();
  Finding f;
  f.page = last.page;
  const double pitch = facts.PitchOrStandard();
  f.measured = "末行下沿 " + Mm(last.box.y1) + "（版心末行 " + Mm(kBlockBottom - pitch) + "–" + Mm(kBlockBottom) + "）";
  if (last.box.y0 < kBlockBottom - pitch - 1 || last.box.y1 > kBlockBottom + 1)
    Fail(f, last.page, last.box, "版记应在末页版心最下行");
  if (facts.printing) Fail(f, facts.printing->page, facts.At(*facts.printing).box, "信函版记不印印发机关和印发日期");
  for (const HorizontalRule& rule : facts.colophonRules) Fail(f, rule.page, rule.box, "信函版记不加分隔线");
  return f;
}

// ---- The order (GB/T 9704-2012 10.2) --------------------------------------

// "第N号" centred two lines under the mark, the text two lines under it;
// no document number.
Finding OrderNumber(const DocumentFacts& facts) {
  Finding f;
  f.page = 1;
  if (facts.number) {
    const Row& number = facts.At(*facts.number);
    f.measured = ToUtf8(WithoutSpaces(number.text));
    Fail(f, 1, number.box, "命令不编发文字号，应为“第N号”");
    return f;
  }
  if (!facts.orderNumber) {
    f.measured = "未找到令号";
    Fail(f, 1, facts.mark.empty() ? kHeadArea : facts.MarkBox(), "标志下应居中编排令号“第N号”");
    return f;
  }
  const Row& row = facts.At(*facts.orderNumber);
  const double pitch = facts.PitchOrStandard();
  const double centre = (row.box.x0 + row.box.x1) / 2 - (kBlockLeft + kBlockRight) / 2;
  f.measured = ToUtf8(WithoutSpaces(row.text)) + "，偏离中线 " + Mm(centre);
  if (!Near(centre, 0, 1.5)) Fail(f, 1, row.box, "令号未居中");
  // Two empty lines between the mark and the number: the number's line
  // three line pitches under the mark's last line, whose ink ends a little
  // above it.
  if (!facts.mark.empty()) {
    const auto markBottom = InkBottom(facts.PageAt(1), facts.MarkBox());
    const auto numberTop = InkTop(facts.PageAt(1), row.box);
    if (markBottom && numberTop) {
      const double gap = *numberTop - *markBottom;
      char lines[32];
      std::snprintf(lines, sizeof lines, "%.1f 行", gap / pitch);
      f.measured += "，距标志 " + Mm(gap) + "（" + lines + "）";
      if (gap < 1.5 * pitch || gap > 3 * pitch) Fail(f, 1, row.box, "令号应在标志下空二行");
    }
  }
  if (!facts.body.empty() && facts.body.front().page == 1) {
    const double below = facts.At(facts.body.front()).box.y0 - row.box.y0;
    f.measured += "，正文在其下 " + Mm(below);
    if (!Near(below, 3 * pitch, pitch / 3)) Fail(f, 1, facts.At(facts.body.front()).box, "正文应在令号下空二行");
  }
  return f;
}

// The signer's signature seal of an order: the seal nearest above the
// date on its page.
std::optional<Box> OrderSignatureSeal(const DocumentFacts& facts) {
  const std::optional<SignatureSeals> s = SealsOfSignature(facts);
  if (!s) return std::nullopt;
  const Row& date = facts.At(*facts.date);
  std::optional<Box> seal;
  for (const Box& box : s->seals)
    if (box.CentreY() < date.box.y0 && (!seal || box.y1 > seal->y1)) seal = box;
  return seal;
}

// An order signed with the signature seal (GB/T 9704-2012 7.3.5.3): the
// seal two empty lines under the text, 右空四字; the title two characters
// to its left, centred on it from top to bottom; the date after one empty
// line under it, 右空四字.
Finding SealedOrderSignature(const DocumentFacts& facts, const Box& seal) {
  const Row& date = facts.At(*facts.date);
  const PageFacts& page = facts.FactsOf(date.page);
  const double pitch = facts.PitchOrStandard();
  Finding f;
  f.page = date.page;
  const double sealInset = page.BlockRight() - seal.x1, dateInset = page.BlockRight() - date.end;
  f.measured = "签名章右空 " + Characters(sealInset) + "，日期右空 " + Characters(dateInset);
  if (!Near(sealInset, 4 * kCharacter, 1)) Fail(f, date.page, seal, "签发人签名章应右空四字");
  if (!Near(dateInset, 4 * kCharacter, 1)) Fail(f, date.page, date.box, "成文日期应右空四字");
  // The title: the row left of the seal's centre whose middle is nearest
  // the seal's, within the seal's height.
  const Row* title = nullptr;
  for (const Row& row : page.rows)
    if (&row != &date && row.box.CentreY() > seal.y0 && row.box.CentreY() < seal.y1 &&
        (row.box.x0 + row.end) / 2 < (seal.x0 + seal.x1) / 2 &&
        (!title || std::abs(row.box.CentreY() - seal.CentreY()) < std::abs(title->box.CentreY() - seal.CentreY())))
      title = &row;
  if (!title) {
    f.measured += "，签名章左侧无职务";
    Fail(f, date.page, seal, "职务应在签名章左空二字");
  } else {
    const double gap = seal.x0 - title->end, offCentre = title->box.CentreY() - seal.CentreY();
    f.measured += "，职务距签名章 " + Characters(gap) + "、中线偏离签名章中心 " + Mm(offCentre);
    if (!Near(gap, 2 * kCharacter, 1)) Fail(f, date.page, title->box, "职务应在签名章左空二字");
    if (!Near(offCentre, 0, 1.5)) Fail(f, date.page, title->box, "职务应以签名章为准上下居中");
  }
  // One empty line between the seal and the date: the date's top at least
  // a line under the seal's bottom, less than two.
  const double dateBelow = date.box.y0 - seal.y1;
  f.measured += "，日期距签名章下缘 " + Mm(dateBelow);
  if (dateBelow < pitch - 1 || dateBelow >= 2 * pitch) Fail(f, date.page, date.box, "成文日期应在签名章下空一行");
  // Two empty lines between the text above (the attachment note's last
  // line, else the body's) and the seal's top.
  const Row* above = RowAbove(facts, date.page, seal.y0);
  if (!above) {
    f.measured += "，签名章之上无正文";
    Fail(f, date.page, seal, "签名章应在正文下空二行");
  } else {
    const double gap = seal.y0 - above->box.y1;
    f.measured += "，距正文 " + Mm(gap);
    if (!Near(gap, 2 * pitch, pitch / 3)) Fail(f, date.page, seal.United(above->box), "签名章应在正文下空二行");
  }
  return f;
}

// GB/T 9704-2012 7.3.5.3: the signer's seal (or name) two lines under the
// text, four characters from the right; the title two characters to its
// left; the date one line under it, four characters from the right. A
// joint order's signers one a line under the first, seals (names) and
// titles aligned.
Finding OrderSignature(const DocumentFacts& facts) {
  if (!facts.date) return NotFound("未找到签发人和成文日期");
  if (const std::optional<Box> seal = OrderSignatureSeal(facts)) return SealedOrderSignature(facts, *seal);
  if (!facts.signature) return NotFound("未找到签发人和成文日期");
  const Row& date = facts.At(*facts.date);
  const PageFacts& page = facts.FactsOf(date.page);
  const double right = page.BlockRight();
  const double pitch = facts.PitchOrStandard();
  std::vector<const Row*> signers;
  for (size_t i = facts.signature->index; i < facts.date->index; ++i) signers.push_back(&page.rows[i]);
  const Row& first = *signers.front();
  const Row& last = *signers.back();
  Finding f;
  f.page = first.page;
  // The seal (the name) is each line's last word, the title the words before.
  double nameRight = 0;
  for (const Row* signer : signers) nameRight = std::max(nameRight, signer->words.back()->box.x1);
  const double nameInset = right - nameRight, dateInset = right - date.end;
  f.measured = "签名右空 " + Characters(nameInset) + "，日期右空 " + Characters(dateInset);
  if (!Near(nameInset, 4 * kCharacter, 1)) Fail(f, first.page, first.words.back()->box, "签发人签名应右空四字");
  if (!Near(dateInset, 4 * kCharacter, 1)) Fail(f, date.page, date.box, "成文日期应右空四字");
  for (size_t i = 0; i < signers.size(); ++i) {
    const Row* signer = signers[i];
    const Word& name = *signer->words.back();
    if (signer->words.size() > 1) {
      const Word& title = *signer->words[signer->words.size() - 2];
      const double gap = name.box.x0 - title.box.x1;
      if (i == 0) f.measured += "，职务距签名 " + Characters(gap);
      if (!Near(gap, 2 * kCharacter, 1)) Fail(f, signer->page, title.box, "职务应在签名左空二字");
      const Word& firstTitle = *first.words[first.words.size() > 1 ? first.words.size() - 2 : 0];
      if (first.words.size() > 1 && !Near(title.box.x1, firstTitle.box.x1, 1))
        Fail(f, signer->page, title.box, "联合署名的职务应上下对齐");
    }
    if (!Near(name.box.x0, first.words.back()->box.x0, 1)) Fail(f, signer->page, name.box, "联合署名的签名应上下对齐");
    if (i > 0 && !Near(signer->box.y0 - signers[i - 1]->box.y0, pitch, pitch / 3))
      Fail(f, signer->page, signer->box, "联合署名应每行一个机关，依次向下");
  }
  if (signers.size() > 1) f.measured += "，联合署名 " + std::to_string(signers.size()) + " 行";
  const double dateBelow = date.box.y0 - last.box.y0;
  f.measured += "，日期在签名下 " + Mm(dateBelow);
  if (!Near(dateBelow, 2 * pitch, pitch / 3)) Fail(f, date.page, date.box, "成文日期应在签名下空一行");
  // The line above: the attachment note's last, else the text's.
  const std::vector<RowRef>& above = facts.attachmentNote.empty() ? facts.body : facts.attachmentNote;
  if (!above.empty() && above.back().page == first.page) {
    const double below = first.box.y0 - facts.At(above.back()).box.y0;
    f.measured += "，距正文 " + Mm(below);
    if (!Near(below, 3 * pitch, pitch / 3)) Fail(f, first.page, first.box, "签名应在正文下空二行");
  }
  return f;
}

// ---- The minutes (GB/T 9704-2012 10.3) ------------------------------------

// "出席：", "请假：", "列席：" each on a line of its own, two characters in,
// in 黑体, one empty line under the text; the names wrapping under the
// first character after the colon.
Finding MinutesAttendance(const DocumentFacts& facts) {
  if (facts.attendance.empty()) return NotFound("无出席、请假、列席");
  Finding f;
  const Row& first = facts.At(facts.attendance.front());
  f.page = first.page;
  const double pitch = facts.PitchOrStandard();
  const Row* label = nullptr;
  int lastOrder = -1;
  for (const RowRef& ref : facts.attendance) {
    const Row& row = facts.At(ref);
    const std::u32string t = WithoutSpaces(row.text);
    const double left = facts.FactsOf(row.page).blockLeft;
    const int order = t.starts_with(U"出席") ? 0 : t.starts_with(U"请假") ? 1 : t.starts_with(U"列席") ? 2 : -1;
    if (order < 0) {
      // A wrapped line of names, under the first character after the colon.
      const double under = CharacterX(*label, 3);
      if (!Near(row.start, under, 1)) Fail(f, row.page, row.box, "回行应与冒号后首字对齐");
      continue;
    }
    label = &row;
    const std::string font = row.words.front()->font;
    f.measured += (f.measured.empty() ? "" : "；") + ToUtf8(t.substr(0, 3)) + " 左空 " + Characters(row.start - left) +
                  "，" + font;
    if (!Near(row.start - left, 2 * kCharacter, 1)) Fail(f, row.page, row.box, ToUtf8(t.substr(0, 3)) + "应左空二字");
    const bool hei = KindOfFont(font) == FontKind::Hei || (ReplacedFace(facts, FontKind::Hei) && font != facts.bodyFont);
    if (!hei) Fail(f, row.page, row.words.front()->box, ToUtf8(t.substr(0, 3)) + "应为黑体");
    if (order < lastOrder) Fail(f, row.page, row.box, "应依次为出席、请假、列席");
    lastOrder = order;
  }
  // One empty line under the text (or the attachment note).
  const std::vector<RowRef>& above = facts.attachmentNote.empty() ? facts.body : facts.attachmentNote;
  if (!above.empty() && above.back().page == first.page) {
    const double below = first.box.y0 - facts.At(above.back()).box.y0;
    f.measured += "，距正文 " + Mm(below);
    if (!Near(below, 2 * pitch, pitch / 3)) Fail(f, first.page, first.box, "出席应在正文下空一行");
  }
  return f;
}

}  // namespace

const std::vector<Rule>& Rules() {
  constexpr unsigned kDocument = KindBit(Kind::Document), kLetter = KindBit(Kind::Letter),
                     kOrder = KindBit(Kind::Order), kMinutes = KindBit(Kind::Minutes);
  // Above the mark in every kind but the letter, whose markings stand under
  // its double lines; the 文件 format's title, recipients and signature also
  // in the letter; the colophon's rules and printing line in all but the
  // letter.
  constexpr unsigned kMarkingsAbove = kDocument | kOrder | kMinutes, kWithTitle = kDocument | kLetter,
                     kRuledColophon = kDocument | kOrder | kMinutes;
  static const std::vector<Rule> rules = {
      {"page.size", "幅面", "5.1", "A4：210 mm × 297 mm ±1 mm", true, PageSize},
      {"margin.top", "天头（上白边）", "5.2.1", "37 mm ±1 mm，首行在版心第一行内（无份号时密级或紧急程度在第二行）", true, MarginTop},
      {"margin.bottom", "下白边", "5.2.1", "35 mm ±1 mm，文字不出版心下边缘", true, MarginBottom},
      {"margin.left", "订口（左白边）", "5.2.1", "28 mm ±1 mm", true, MarginLeft},
      {"margin.right", "右白边", "5.2.1", "26 mm ±1 mm", true, MarginRight},
      {"block.size", "版心尺寸", "5.2.1", "156 mm × 225 mm ±1 mm", true, BlockSize},
      {"grid.lines", "每面行数", "5.2.3", "22 行", true, GridLines},
      {"grid.chars", "每行字数", "5.2.3", "28 字", true, GridChars},
      {"head.markings", "密级和紧急程度", "7.2.2、7.2.3", "版心左上角顶格，自上而下密级、紧急程度", true, Markings, kMarkingsAbove},
      {"head.mark.colour", "发文机关标志颜色", "7.2.4", "红色", true, MarkColour},
      {"head.mark.position", "发文机关标志位置", "7.2.4", "居中，上边缘距版心上边缘 35 mm ±1 mm", false, MarkPosition, kDocument},
      {"head.mark.joint", "联合行文机关标志", "7.2.4", "机关名称上下排列、左右对齐，“文件”居其右侧、上下居中", true, JointMark, kDocument},
      {"head.number", "发文字号", "7.2.5", "居中（有签发人时居左空一字）；〔年份全称〕序号号，无“第”字，不编虚位", true, Number, kDocument},
      {"head.signers", "签发人", "7.2.6", "居右空一字，回行与首个姓名对齐，最后一个姓名与发文字号同行", true, Signers, kDocument},
      {"head.separator", "版头分隔线", "7.2.7", "红色，与版心等宽 156 mm ±1 mm", true, Separator, kDocument},
      {"head.separator.gap", "版头分隔线位置", "7.2.7", "发文字号之下 4 mm ±1 mm", false, SeparatorGap, kDocument},
      {"head.separator.star", "分隔线五角星", "7.2.7", "五角星居分隔线正中：偏离分隔线中点和线中心均不超过 1 mm", true, SeparatorStar, kDocument},
      {"letter.mark.position", "信函发文机关标志位置", "10.1", "居中，上边缘距页面上边缘 30 mm ±1 mm", true, LetterMarkPosition, kLetter},
      {"letter.lines.upper", "信函上双线", "10.1", "红色，长 170 mm ±1 mm，居中；上粗下细，粗线不细于细线的二倍；距标志下边缘 4 mm ±1 mm", true, LetterUpperLines, kLetter},
      {"letter.lines.lower", "信函下双线", "10.1", "红色，长 170 mm ±1 mm，居中；上细下粗，粗线不细于细线的二倍；下边缘距页面下边缘 20 mm ±1 mm", true, LetterLowerLines, kLetter},
      {"letter.markings", "信函份号、密级和紧急程度", "10.1", "上双线下顶格，首个距上双线 7/8 个三号字高（4.9 mm ±1 mm）", true, LetterMarkings, kLetter},
      {"letter.number", "信函发文字号", "10.1", "上双线下居版心右边缘，距上双线 4.9 mm ±1 mm；〔年份全称〕序号号", true, LetterNumber, kLetter},
      {"letter.pagenumber", "信函首页页码", "10.1", "首页不显示页码", true, LetterFirstPageNumber, kLetter},
      {"order.mark.position", "命令标志位置", "10.2", "居中，上边缘距版心上边缘 20 mm ±1 mm", true, OrderMarkPosition, kOrder},
      {"order.number", "令号", "10.2", "标志下空二行居中编排“第N号”，不编发文字号；令号下空二行编排正文", true, OrderNumber, kOrder},
      {"minutes.mark.position", "纪要标志位置", "10.3", "居中，上边缘距版心上边缘 35 mm ±1 mm", true, MinutesMarkPosition, kMinutes},
      {"main.title", "标题", "7.3.1", "居中，字号大于正文", true, Title, kWithTitle},
      {"main.recipients", "主送机关", "7.3.2", "最后一个机关名称后标全角冒号", true, Recipients, kWithTitle},
      {"main.headings", "结构层次序数", "7.3.3", "“一、”“（一）”“1.”“（1）”逐层连续", true, HeadingNumbers},
      {"main.headings.fonts", "结构层次字体", "7.3.3", "第一层黑体，第二层楷体，第三、四层仿宋", false, HeadingFonts},
      {"main.attachments", "附件说明", "7.3.4", "正文下空一行左空二字“附件：1.…”，序号上下对齐，回行与名称首字对齐，名称后无标点", true, AttachmentNote},
      {"main.indents", "段落缩进", "7.3.3", "每个自然段左空二字，回行顶格", true, ParagraphIndents},
      {"main.date", "成文日期", "7.3.5.4", "阿拉伯数字，年份全称，月、日不编虚位", true, Date},
      {"main.signature", "署名和成文日期", "7.3.5", "不单独成页，与正文同处一面", true, SignatureWithText, kWithTitle | kOrder},
      {"main.signature.place", "署名和成文日期位置", "7.3.5", "有印章：日期右空四字，署名以日期居中；无印章：署名右空二字，日期首字右移二字", false, SignaturePlace, kWithTitle},
      {"main.seal.text", "印章与正文", "7.3.5.1", "印章顶端上距正文（或附件说明）一行之内", true, SealNearText, kWithTitle},
      {"main.seal.place", "印章位置", "7.3.5.1", "印章居中下压署名和成文日期，使其居印章中心偏下", true, SealOnNameAndDate, kWithTitle},
      {"main.seal.apart", "印章间距", "7.3.5.1", "联合行文的印章排列整齐，互不相交或相切", true, SealsApart, kWithTitle},
      {"main.seal.area", "印章与版心", "7.3.5.1", "印章两端不超出版心", true, SealsInTypeArea, kWithTitle},
      {"order.signature", "签发人签名章和成文日期", "7.3.5.3", "正文下空二行右空四字签名（章），职务在其左空二字；日期在其下空一行右空四字", true, OrderSignature, kOrder},
      {"minutes.attendance", "出席、请假、列席", "10.3", "正文下空一行，左空二字黑体“出席：”“请假：”“列席：”，回行与冒号后首字对齐", true, MinutesAttendance, kMinutes},
      {"main.note", "附注", "7.3.6", "加圆括号，居左空二字，在成文日期下一行", true, Note},
      {"main.attachments.pages", "附件", "7.3.7", "另面编排，“附件”及顺序号顶格于版心第一行", false, AttachmentPages},
      {"colophon.rules", "版记分隔线", "7.4.1", "与版心等宽 156 mm ±1 mm", true, ColophonRules, kRuledColophon},
      {"colophon.position", "版记位置", "7.4.1", "末条分隔线与末页版心下边缘重合 ±1 mm", false, ColophonPosition, kRuledColophon},
      {"letter.colophon", "信函版记", "10.1", "不加分隔线，不印印发机关和印发日期，位于末页版心最下行", true, LetterColophon, kLetter},
      {"colophon.copyto", "抄送机关", "7.4.2", "最后一个抄送机关名称后标句号", true, CopyTo},
      {"colophon.printing", "印发机关和印发日期", "7.4.3", "日期用阿拉伯数字、不编虚位，后加“印发”", true, Printing, kRuledColophon},
      {"pagenumber.form", "页码格式", "7.5", "“— N —”，4号（14 pt ±0.5），与页序一致", true, PageNumberForm},
      {"pagenumber.side", "页码位置", "7.5", "单页码居右、双页码居左，空一字（4.9 mm ±1.5 mm）", true, PageNumberSide},
      {"pagenumber.gap", "页码距版心", "7.5", "页码上距版心下边缘 7 mm ±1.5 mm", false, PageNumberGap},
      {"fonts", "标准字体", "5.2.2", "所请求的仿宋_GB2312、小标宋、黑体、楷体实际使用", true, Fonts},
  };
  return rules;
}

namespace {

Verdict VerdictOf(const Finding& f, bool required) {
  if (!f.found) return Verdict::NotFound;
  if (!f.pass) return required ? Verdict::Fail : Verdict::NotRequired;
  return f.warn ? Verdict::Warn : Verdict::Pass;
}

}  // namespace

std::vector<RuleResult> CheckRules(const DocumentFacts& facts, Layout layout) {
  std::vector<RuleResult> results;
  for (const Rule& rule : Rules()) {
    if (!(rule.kinds & KindBit(facts.kind))) continue;
    const Finding f = rule.measure(facts);
    // The special formats have the standard's own layout whatever the
    // profile's 文件 format.
    const bool required = layout == Layout::Standard2012 || rule.requiredInTemplate || facts.kind != Kind::Document;
    results.push_back(RuleResult{rule.id, rule.name, rule.clause, rule.expected, f.measured, VerdictOf(f, required),
                                 f.page, required, f.marks});
  }
  return results;
}

std::vector<RuleResult> CheckRules(const PrintedDocument& document, const CheckOptions& options) {
  DocumentFacts facts = FindFacts(document, options.kind);
  facts.preprinted = options.preprinted;
  return CheckRules(facts, options.layout);
}

bool AllRequiredPass(const std::vector<RuleResult>& results) {
  for (const RuleResult& r : results)
    if (r.verdict == Verdict::Fail) return false;
  return true;
}

const char* VerdictText(Verdict v) {
  switch (v) {
    case Verdict::Pass: return "通过";
    case Verdict::Fail: return "不通过";
    case Verdict::Warn: return "提醒";
    case Verdict::NotRequired: return "不符（本版式不要求）";
    case Verdict::NotFound: return "未涉及";
  }
  return "";
}

const char* VerdictKey(Verdict v) {
  switch (v) {
    case Verdict::Pass: return "pass";
    case Verdict::Fail: return "fail";
    case Verdict::Warn: return "warn";
    case Verdict::NotRequired: return "not-required";
    case Verdict::NotFound: return "not-found";
  }
  return "";
}

}  // namespace check
