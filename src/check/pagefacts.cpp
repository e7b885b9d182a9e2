#include "check/pagefacts.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <map>
#include <set>

namespace check {
namespace {

using namespace standard;

bool IsSpace(char32_t c) { return c == U' ' || c == U'\u3000' || c == U'\u00a0'; }

// Closing punctuation that a line may hang past the text block's edge.
bool IsHangingPunctuation(char32_t c) {
  return std::u32string_view(U"，。、；：！？”’）》」』】〕,.;:!?").find(c) != std::u32string_view::npos;
}

Row MakeRow(int page, std::vector<const Word*> words) {
  std::sort(words.begin(), words.end(), [](const Word* a, const Word* b) { return a->box.x0 < b->box.x0; });
  Row row;
  row.page = page;
  row.box = words.front()->box;
  row.font = words.front()->font;
  row.words = words;
  for (const Word* w : words)
    if (row.chineseFont.empty() && std::any_of(w->text.begin(), w->text.end(), [](char32_t c) { return c >= 0x2E80; }))
      row.chineseFont = w->font;
  if (row.chineseFont.empty()) row.chineseFont = row.font;
  std::map<double, size_t> sizes;
  for (const Word* w : words) {
    row.box = row.box.United(w->box);
    row.text += w->text;
    row.chars.insert(row.chars.end(), w->chars.begin(), w->chars.end());
    sizes[std::round(w->sizePt * 2) / 2] += w->text.size();
  }
  size_t most = 0;
  for (const auto& [size, count] : sizes)
    if (count > most) {
      most = count;
      row.sizePt = size;
    }
  // Closing punctuation at the end of a line may hang past the edge, or
  // carry an empty half of its box past it: the line ends with the last
  // character before it.
  // A mark that ends inside the block ends the line itself.
  row.end = row.box.x1;
  row.start = row.box.x0;
  size_t last = row.text.size();
  while (last > 1 && last <= row.chars.size() &&
         (IsSpace(row.text[last - 1]) ||
          (IsHangingPunctuation(row.text[last - 1]) && row.chars[last - 1].x1 > kBlockRight + 1)))
    --last;
  if (last < row.text.size() && last > 0 && last <= row.chars.size()) row.end = row.chars[last - 1].x1;
  return row;
}

// Splits row `index` of a page before its word `word`: the words from
// there on become a row of their own, next to it.
void SplitRow(PageFacts& page, size_t index, size_t word) {
  const Row whole = page.rows[index];
  const std::vector<const Word*> left(whole.words.begin(), whole.words.begin() + static_cast<long>(word));
  const std::vector<const Word*> right(whole.words.begin() + static_cast<long>(word), whole.words.end());
  page.rows[index] = MakeRow(whole.page, left);
  page.rows.insert(page.rows.begin() + static_cast<long>(index) + 1, MakeRow(whole.page, right));
}

bool IsOpeningPunctuation(char32_t c) {
  return std::u32string_view(U"（“‘《〈「『【〔(").find(c) != std::u32string_view::npos;
}

bool IsPageNumberText(const std::u32string& text) {
  std::u32string t = WithoutSpaces(text);
  size_t digits = 0;
  for (char32_t c : t) {
    if (c >= U'0' && c <= U'9') ++digits;
    else if (!IsDashLike(c)) return false;
  }
  return digits > 0 && digits <= 4;
}

std::vector<Row> GroupRows(const Page& page) {
  std::vector<const Word*> words;
  for (const Word& w : page.words) words.push_back(&w);
  std::sort(words.begin(), words.end(),
            [](const Word* a, const Word* b) { return a->box.CentreY() < b->box.CentreY(); });
  std::vector<std::vector<const Word*>> groups;
  for (const Word* w : words) {
    if (!groups.empty()) {
      const Word* last = groups.back().back();
      const double tolerance = 0.35 * std::min(last->box.Height(), w->box.Height());
      if (std::abs(w->box.CentreY() - last->box.CentreY()) <= tolerance) {
        groups.back().push_back(w);
        continue;
      }
    }
    groups.push_back({w});
  }
  std::vector<Row> rows;
  for (auto& g : groups) rows.push_back(MakeRow(page.number, g));
  return rows;
}

// Horizontal rules drawn on the page: runs of ink at least 30 mm long,
// joined over the pixel rows they cover, at most 1.5 mm thick. A rule
// drawn a little aslant (a line placed by hand in a word processor) is a
// staircase of runs, each row's starting about where the row above ends:
// one rule, as thick as its ink per column.
std::vector<HorizontalRule> FindRules(const Page& page) {
  const Raster& r = page.raster;
  std::vector<HorizontalRule> rules;
  if (r.width == 0) return rules;
  const int minRun = static_cast<int>(30 * r.pixelsPerMm);
  // The steps of an aslant rule touch, or leave a pixel or two between
  // them where neither row is dark enough.
  constexpr int kStepGapPixels = 2;
  struct Open {
    int x0, x1, y0, y1;
    long red = 0, ink = 0;
  };
  std::vector<Open> open, closed;
  for (int y = 0; y < r.height; ++y) {
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int x = 0; x <= r.width; ++x) {
      const bool ink = x < r.width && IsInk(r.At(x, y));
      if (ink && start < 0) start = x;
      if (!ink && start >= 0) {
        if (x - start >= minRun) runs.push_back({start, x});
        start = -1;
      }
    }
    std::vector<Open> next;
    for (auto [x0, x1] : runs) {
      long red = 0;
      for (int x = x0; x < x1; ++x) red += IsRed(r.At(x, y)) ? 1 : 0;
      bool joined = false;
      for (Open& o : open) {
        const int overlap = std::min(o.x1, x1) - std::max(o.x0, x0);
        const bool under = overlap > (x1 - x0) / 2;
        const bool nextStep = overlap >= -kStepGapPixels && (x1 > o.x1 || x0 < o.x0);
        if (o.y1 == y - 1 && (under || nextStep)) {
          o.x0 = std::min(o.x0, x0);
          o.x1 = std::max(o.x1, x1);
          o.y1 = y;
          o.red += red;
          o.ink += x1 - x0;
          next.push_back(o);
          o.y1 = -10;  // taken
          joined = true;
          break;
        }
      }
      if (!joined) next.push_back(Open{x0, x1, y, y, red, x1 - x0});
    }
    for (const Open& o : open)
      if (o.y1 == y - 1) closed.push_back(o);
    open = std::move(next);
  }
  closed.insert(closed.end(), open.begin(), open.end());
  for (const Open& o : closed) {
    const double thickness = static_cast<double>(o.ink) / (o.x1 - o.x0) / r.pixelsPerMm;
    if (thickness > 1.5) continue;
    HorizontalRule rule;
    rule.page = page.number;
    rule.box = Box{o.x0 / r.pixelsPerMm, o.y0 / r.pixelsPerMm, o.x1 / r.pixelsPerMm, (o.y1 + 1) / r.pixelsPerMm};
    rule.red = o.red * 2 > o.ink;
    rules.push_back(rule);
  }
  std::sort(rules.begin(), rules.end(),
            [](const HorizontalRule& a, const HorizontalRule& b) { return a.box.y0 < b.box.y0; });
  return rules;
}

bool StartsWith(const std::u32string& text, std::u32string_view prefix) {
  return text.size() >= prefix.size() && std::u32string_view(text).substr(0, prefix.size()) == prefix;
}

// The colophon's copies line, "（共印N份）".
bool IsCopiesLine(const std::u32string& text) {
  const std::u32string t = WithoutSpaces(text);
  return StartsWith(t, U"（共印") || StartsWith(t, U"(共印");
}

bool EndsWith(const std::u32string& text, std::u32string_view suffix) {
  return text.size() >= suffix.size() && std::u32string_view(text).substr(text.size() - suffix.size()) == suffix;
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsChineseDigit(char32_t c) { return std::u32string_view(U"〇○零一二三四五六七八九十").find(c) != std::u32string_view::npos; }

// "2026年3月5日", "二〇二六年三月五日", also written with zeros in front.
bool LooksLikeDate(const std::u32string& raw) {
  std::u32string t = WithoutSpaces(raw);
  size_t year = t.find(U'年'), month = t.find(U'月');
  if (year == std::u32string::npos || month == std::u32string::npos || !EndsWith(t, U"日")) return false;
  if (year != 4 || month < year + 2 || t.size() < month + 3) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i == year || i == month || i + 1 == t.size()) continue;
    if (!IsDigit(t[i]) && !IsChineseDigit(t[i])) return false;
  }
  return true;
}

// A document number by its form: a bracketed year and "号" after it
// ("示政〔2026〕12号", also with the signer's name after it).
bool LooksLikeDocumentNumber(const std::u32string& raw) {
  const std::u32string t = WithoutSpaces(raw);
  const size_t open = t.find_first_of(U"〔[［【(（");
  return open != std::u32string::npos && t.find(U'号', open) != std::u32string::npos && t.size() < 30;
}

// An order's number: "第", figures, "号".
bool IsOrderNumberText(const std::u32string& t) {
  if (t.size() < 3 || t.front() != U'第' || t.back() != U'号') return false;
  for (size_t i = 1; i + 1 < t.size(); ++i)
    if (!IsDigit(t[i]) && !IsChineseDigit(t[i])) return false;
  return true;
}

// A row of a letter's head under its double lines: the copy number, the
// secrecy, the urgency, the document number.
bool IsLetterHeadRow(const std::u32string& raw) {
  const std::u32string t = WithoutSpaces(raw);
  if (t.empty() || LooksLikeDocumentNumber(t)) return !t.empty();
  if (t.size() <= 8 && std::all_of(t.begin(), t.end(), IsDigit)) return true;
  if (t.size() > 12) return false;
  for (std::u32string_view word : {U"绝密", U"机密", U"秘密", U"特急", U"加急", U"急件", U"特提", U"平急"})
    if (t.find(word) != std::u32string::npos) return true;
  return false;
}

// Red rules at least 100 mm long under `below`, in pairs one close under
// the other (a letter's double lines), top to bottom.
std::vector<std::pair<HorizontalRule, HorizontalRule>> RedLinePairs(const std::vector<HorizontalRule>& rules,
                                                                    double below) {
  std::vector<HorizontalRule> red;
  for (const HorizontalRule& rule : rules)
    if (rule.red && rule.box.Width() > 100 && rule.box.y0 > below) red.push_back(rule);
  std::vector<std::pair<HorizontalRule, HorizontalRule>> pairs;
  for (size_t i = 0; i + 1 < red.size(); ++i)
    if (red[i + 1].box.y0 - red[i].box.y1 < 2) pairs.push_back({red[i], red[i + 1]}), ++i;
  return pairs;
}

// The kind the first page shows, `next` its first row under the mark.
Kind KindOfPage(const DocumentFacts& f, size_t next, bool redDoubleLines) {
  const PageFacts& head = f.pages.front();
  const auto rowText = [&](size_t i) { return i < head.rows.size() ? WithoutSpaces(head.rows[i].text) : U""; };
  if (!f.mark.empty()) {
    std::u32string mark;
    for (const RowRef& r : f.mark) mark += WithoutSpaces(f.At(r).text);
    if (f.markWenjian || EndsWith(mark, U"文件")) return Kind::Document;
    if (EndsWith(mark, U"纪要")) return Kind::Minutes;
    if (EndsWith(mark, U"令") && (IsOrderNumberText(rowText(next)) || !redDoubleLines)) return Kind::Order;
    return Kind::Letter;
  }
  // Head paper without its red mark: an order's number, the minutes'
  // attendance, a letter's number at the right under the head.
  for (size_t i = 0; i < head.rows.size(); ++i) {
    const Row& row = head.rows[i];
    const std::u32string t = WithoutSpaces(row.text);
    if (i < 3 && IsOrderNumberText(t)) return Kind::Order;
    if (StartsWith(t, U"出席：") || StartsWith(t, U"出席:")) return Kind::Minutes;
  }
  for (size_t i = 0; i < head.rows.size() && i < 4; ++i) {
    const Row& row = head.rows[i];
    if (!LooksLikeDocumentNumber(row.text) || row.box.x1 < kBlockRight - 1) continue;
    // The number's bracketed year in the right half: flush right, not centred.
    for (const Word* word : row.words)
      if (word->text.find_first_of(U"〔[［【(（") != std::u32string::npos &&
          word->box.x0 > (kBlockLeft + kBlockRight) / 2 - 10)
        return Kind::Letter;
  }
  return Kind::Document;
}

// The 文件 format's separator: the first long rule under the mark, red by
// preference; a red line broken in its middle by the party's star is its
// two halves joined, and the star the ink between them.
void FindSeparator(DocumentFacts& f, const Page& page, double markBottom) {
  const PageFacts& first = f.pages.front();
  const std::vector<HorizontalRule>& rules = first.rules;
  for (size_t i = 0; i < rules.size() && !f.separator; ++i) {
    const HorizontalRule& rule = rules[i];
    if (!rule.red || rule.box.y0 <= markBottom) continue;
    if (rule.box.Width() > 100) {
      f.separator = rule;
      break;
    }
    for (size_t j = 0; j < rules.size(); ++j) {
      const HorizontalRule& other = rules[j];
      const double gap = other.box.x0 - rule.box.x1;
      if (j == i || !other.red || gap < 2 || gap > 15 || std::abs(other.box.y0 - rule.box.y0) > 0.6 ||
          std::abs(other.box.y1 - rule.box.y1) > 0.6 || other.box.x1 - rule.box.x0 <= 100)
        continue;
      HorizontalRule joined = rule;
      joined.box = rule.box.United(other.box);
      f.separator = joined;
      const double centre = rule.box.CentreY();
      const Box between{rule.box.x1 + 0.3, centre - 6, other.box.x0 - 0.3, centre + 6};
      const auto left = InkLeft(page, between), right = InkRight(page, between);
      const auto top = InkTop(page, between), bottom = InkBottom(page, between);
      if (left && right && top && bottom && RedShare(page, between) > 0.5) f.separatorStar = Box{*left, *top, *right, *bottom};
      break;
    }
  }
  if (!f.separator && !f.mark.empty())
    for (const HorizontalRule& rule : rules)
      if (rule.box.y0 > markBottom && rule.box.Width() > 100) {
        f.separator = rule;
        break;
      }
}

}  // namespace

double RuleThickness(const Page& page, const HorizontalRule& rule) {
  // Columns across the rule's middle half; each pixel row counts by how
  // much ink covers it (a red pixel by its green and blue, a grey one by its
  // brightness).
  const Raster& r = page.raster;
  if (r.width == 0) return rule.box.Height();
  const int x0 = static_cast<int>((rule.box.x0 + rule.box.Width() / 4) * r.pixelsPerMm);
  const int x1 = static_cast<int>((rule.box.x1 - rule.box.Width() / 4) * r.pixelsPerMm);
  const int y0 = std::max(0, static_cast<int>(std::lround(rule.box.y0 * r.pixelsPerMm)));
  const int y1 = std::min(r.height, static_cast<int>(std::lround(rule.box.y1 * r.pixelsPerMm)));
  double total = 0;
  int columns = 0;
  for (int x = std::max(0, x0); x < std::min(r.width, x1); x += 3, ++columns)
    for (int y = y0; y < y1; ++y) {
      const uint32_t p = r.At(x, y);
      const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
      total += rule.red ? (255.0 - std::max(green, blue)) / 255 : (255.0 - (red + green + blue) / 3.0) / 255;
    }
  return columns ? total / columns / r.pixelsPerMm : rule.box.Height();
}

bool IsDashLike(char32_t c) {
  return (c >= U'\u2010' && c <= U'\u2015') || c == U'-' || c == U'\u2212' || c == U'\uFF0D' || c == U'\u2500' ||
         c == U'\u2501' || c == U'\uFE58' || c == U'\uFE63';
}

bool IsInk(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return (r + g + b) < 3 * 170 || IsRed(p);
}

bool IsRed(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r > 150 && r - std::max(g, b) > 70;
}

std::optional<double> InkTop(const Page& page, const Box& box) {
  const Raster& r = page.raster;
  const int x0 = std::max(0, static_cast<int>(box.x0 * r.pixelsPerMm));
  const int x1 = std::min(r.width, static_cast<int>(box.x1 * r.pixelsPerMm) + 1);
  const int y0 = std::max(0, static_cast<int>(box.y0 * r.pixelsPerMm));
  const int y1 = std::min(r.height, static_cast<int>(box.y1 * r.pixelsPerMm) + 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (IsInk(r.At(x, y))) return y / r.pixelsPerMm;
  return std::nullopt;
}

namespace {

// The inked pixels' extent inside a box, in pixels: x0, y0, x1, y1.
std::optional<std::array<int, 4>> InkExtent(const Page& page, const Box& box) {
  const Raster& r = page.raster;
  const int x0 = std::max(0, static_cast<int>(box.x0 * r.pixelsPerMm));
  const int x1 = std::min(r.width, static_cast<int>(box.x1 * r.pixelsPerMm) + 1);
  const int y0 = std::max(0, static_cast<int>(box.y0 * r.pixelsPerMm));
  const int y1 = std::min(r.height, static_cast<int>(box.y1 * r.pixelsPerMm) + 1);
  std::array<int, 4> e{x1, y1, -1, -1};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (IsInk(r.At(x, y))) e = {std::min(e[0], x), std::min(e[1], y), std::max(e[2], x), std::max(e[3], y)};
  if (e[2] < 0) return std::nullopt;
  return e;
}

}  // namespace

std::optional<double> InkLeft(const Page& page, const Box& box) {
  const auto e = InkExtent(page, box);
  return e ? std::optional<double>((*e)[0] / page.raster.pixelsPerMm) : std::nullopt;
}

std::optional<double> InkRight(const Page& page, const Box& box) {
  const auto e = InkExtent(page, box);
  return e ? std::optional<double>(((*e)[2] + 1) / page.raster.pixelsPerMm) : std::nullopt;
}

std::optional<double> InkBottom(const Page& page, const Box& box) {
  const auto e = InkExtent(page, box);
  return e ? std::optional<double>(((*e)[3] + 1) / page.raster.pixelsPerMm) : std::nullopt;
}

double RedShare(const Page& page, const Box& box) {
  const Raster& r = page.raster;
  long ink = 0, red = 0;
  for (int y = std::max(0, static_cast<int>(box.y0 * r.pixelsPerMm));
       y < std::min(r.height, static_cast<int>(box.y1 * r.pixelsPerMm) + 1); ++y)
    for (int x = std::max(0, static_cast<int>(box.x0 * r.pixelsPerMm));
         x < std::min(r.width, static_cast<int>(box.x1 * r.pixelsPerMm) + 1); ++x) {
      const uint32_t p = r.At(x, y);
      if (IsInk(p)) {
        ++ink;
        if (IsRed(p)) ++red;
      }
    }
  return ink ? static_cast<double>(red) / static_cast<double>(ink) : 0;
}

std::u32string WithoutSpaces(const std::u32string& text) {
  std::u32string out;
  for (char32_t c : text)
    if (!IsSpace(c)) out += c;
  return out;
}

Box DocumentFacts::MarkBox() const {
  Box box = At(mark.front()).box;
  for (const RowRef& r : mark) box = box.United(At(r).box);
  if (markWenjian) box = box.United(At(*markWenjian).box);
  return box;
}

DocumentFacts FindFacts(const PrintedDocument& document, std::optional<Kind> kind) {
  DocumentFacts f;
  f.document = &document;
  std::map<double, size_t> sizes;
  std::map<std::string, size_t> fonts;
  for (const Page& page : document.pages) {
    PageFacts pf;
    std::vector<Row> rows = GroupRows(page);
    // The page number: the page's lowest row in its lower quarter, figures
    // between dashes, inside the type area or under it.
    if (!rows.empty() && rows.back().box.y0 > 0.75 * page.heightMm && IsPageNumberText(rows.back().text)) {
      pf.pageNumber = std::move(rows.back());
      rows.pop_back();
    }
    for (Row& row : rows) {
      sizes[row.sizePt] += row.text.size();
      fonts[row.font] += row.text.size();
      pf.rows.push_back(std::move(row));
    }
    pf.rules = FindRules(page);
    f.pages.push_back(std::move(pf));
  }
  // Each page's type area: the standard's, or on even pages its mirror
  // when an even page's text stands at the mirrored edge.
  const auto leftmost = [&](const PageFacts& pf) {
    std::optional<double> left;
    for (const Row& r : pf.rows) left = std::min(left.value_or(r.box.x0), r.box.x0);
    return left;
  };
  for (size_t p = 1; p < f.pages.size(); p += 2) {
    const auto left = leftmost(f.pages[p]);
    if (left && std::abs(*left - kRight) < std::abs(*left - kLeft) && std::abs(*left - kRight) <= 1) f.mirrored = true;
  }
  if (f.mirrored)
    for (size_t p = 1; p < f.pages.size(); p += 2) f.pages[p].blockLeft = kRight;
  // A line-initial opening mark may be set into the margin so that its ink
  // meets the edge: the margin is measured at the ink.
  for (size_t p = 0; p < f.pages.size(); ++p)
    for (Row& row : f.pages[p].rows)
      if (!row.text.empty() && IsOpeningPunctuation(row.text.front()) && row.box.x0 < f.pages[p].blockLeft - 1 &&
          !row.chars.empty())
        if (const auto ink = InkLeft(document.pages[p], row.chars.front())) row.start = *ink;
  size_t most = 0;
  for (const auto& [size, count] : sizes)
    if (count > most) most = count, f.bodySizePt = size;
  most = 0;
  for (const auto& [font, count] : fonts)
    if (count > most) most = count, f.bodyFont = font;

  // The line pitch: the commonest distance between two body-size rows that
  // follow each other on a page.
  std::map<long, int> pitches;
  for (const PageFacts& pf : f.pages)
    for (size_t i = 1; i < pf.rows.size(); ++i) {
      const Row &a = pf.rows[i - 1], &b = pf.rows[i];
      if (a.sizePt != f.bodySizePt || b.sizePt != f.bodySizePt) continue;
      const double d = b.box.y0 - a.box.y0;
      if (d > 0.3 * f.bodySizePt && d < 1.2 * f.bodySizePt) ++pitches[std::lround(d * 20)];  // 0.05 mm steps
    }
  int best = 0;
  for (const auto& [step, count] : pitches)
    if (count > best) best = count, f.linePitch = step / 20.0;

  if (f.pages.empty()) return f;
  const auto ref = [](int page, size_t index) { return RowRef{page, index}; };

  // The mark: the largest text in the upper half of the first page, well
  // above the body size; authorities issuing jointly stack their names in
  // rows of that size, with "文件" once at their right.
  PageFacts& head = f.pages.front();
  double markSize = 0;
  size_t markAt = 0;
  for (size_t i = 0; i < head.rows.size(); ++i)
    if (head.rows[i].sizePt > markSize && head.rows[i].box.y0 < kPageHeight / 2) {
      markSize = head.rows[i].sizePt;
      markAt = i;
    }
  // A red mark is the mark whatever its size: the first red rows larger
  // than the body in the upper half of the page.
  const auto isRedMarkRow = [&](const Row& r) {
    return r.box.y0 < kPageHeight / 2 && r.sizePt > 1.15 * f.bodySizePt &&
           RedShare(document.pages.front(), r.box) >= 0.5;
  };
  std::optional<size_t> redAt;
  for (size_t i = 0; i < head.rows.size() && !redAt; ++i)
    if (isRedMarkRow(head.rows[i])) redAt = i;
  if (redAt || markSize >= 1.6 * f.bodySizePt) {
    const auto inMark = [&](const Row& r) { return redAt ? isRedMarkRow(r) : r.sizePt >= 1.6 * f.bodySizePt; };
    if (redAt) markAt = *redAt;
    while (markAt > 0 && inMark(head.rows[markAt - 1])) --markAt;
    size_t markEnd = markAt;
    while (markEnd < head.rows.size() && inMark(head.rows[markEnd])) ++markEnd;
    if (markEnd - markAt > 1) {
      for (size_t i = markAt; i < markEnd; ++i) {
        const Row& row = head.rows[i];
        if (row.words.size() < 2 || WithoutSpaces(row.words.back()->text) != U"文件") continue;
        SplitRow(head, i, row.words.size() - 1);
        ++markEnd;
        break;
      }
    }
    for (size_t i = markAt; i < markEnd; ++i) {
      if (markEnd - markAt > 1 && WithoutSpaces(head.rows[i].text) == U"文件") f.markWenjian = ref(1, i);
      else f.mark.push_back(ref(1, i));
    }
  }
  const PageFacts& first = f.pages.front();
  const double markBottom = f.mark.empty() ? 0 : f.MarkBox().y1;
  // Everything above the mark is a marking (copy number, secrecy,
  // urgency), also when it stands above the type area.
  if (!f.mark.empty())
    for (size_t i = 0; i < markAt; ++i) f.markings.push_back(ref(1, i));
  size_t next = f.mark.empty() ? 0 : std::max(f.mark.back().index, f.markWenjian ? f.markWenjian->index : 0) + 1;
  // The mark's box reaches below its ink, past a letter's line 4 mm under
  // it: its lines are looked for under the box's middle.
  const std::vector<std::pair<HorizontalRule, HorizontalRule>> pairs =
      RedLinePairs(first.rules, f.mark.empty() ? 0 : f.MarkBox().CentreY());
  if (kind) {
    f.kind = *kind;
  } else {
    f.kind = KindOfPage(f, next, !pairs.empty());
    f.kindDetected = true;
  }

  if (f.kind == Kind::Letter) {
    // The double lines: the first pair under the mark, and a pair in the
    // page's lower half.
    if (!pairs.empty() && pairs.front().first.box.y0 < kPageHeight / 2)
      f.upperLines = {pairs.front().first, pairs.front().second};
    if (!pairs.empty() && pairs.back().first.box.y0 > kPageHeight / 2)
      f.lowerLines = {pairs.back().first, pairs.back().second};
    // Under the upper lines: the copy number, secrecy and urgency at the
    // left, the document number at the right, on one line or more.
    for (size_t i = next; i < first.rows.size() && IsLetterHeadRow(first.rows[i].text); ++i) {
      const Row& row = first.rows[i];
      // The number starts with the word that holds its bracketed year.
      for (size_t w = 1; w < row.words.size() && LooksLikeDocumentNumber(row.text); ++w)
        if (row.words[w]->text.find_first_of(U"〔[［【(（") != std::u32string::npos) {
          SplitRow(head, i, w);
          break;
        }
      if (LooksLikeDocumentNumber(first.rows[i].text) && !f.number) f.number = ref(1, i);
      else f.markings.push_back(ref(1, i));
      next = i + 1;
    }
  } else if (f.kind == Kind::Order && next < first.rows.size()) {
    // "第N号" under the mark; a document number in its place is read as one.
    const std::u32string t = WithoutSpaces(first.rows[next].text);
    if (IsOrderNumberText(t)) f.orderNumber = ref(1, next++);
    else if (LooksLikeDocumentNumber(t)) f.number = ref(1, next++);
  } else if (f.kind == Kind::Document) {
    FindSeparator(f, document.pages.front(), markBottom);
    // The head ends at the separator; on head paper without it, under the
    // document number, read by its form.
    std::optional<double> headEnd;
    if (f.separator) headEnd = f.separator->box.y0;
    for (size_t i = 0; !headEnd && f.mark.empty() && i < first.rows.size() &&
                       first.rows[i].sizePt <= 1.15 * f.bodySizePt;
         ++i)
      if (LooksLikeDocumentNumber(first.rows[i].text)) headEnd = first.rows[i].box.y1 + 0.5;
    if (headEnd) {
      for (size_t i = next; i < first.rows.size(); ++i)
        if (first.rows[i].box.y1 <= *headEnd + 0.5) f.number = ref(1, i);
      // Signers: from the row of "签发人" to the number's, whose names at the
      // right follow the number ("…〔2026〕21号" and "王五" on one line).
      for (size_t i = next; f.number && i <= f.number->index; ++i) {
        if (WithoutSpaces(first.rows[i].text).find(U"签发人") == std::u32string::npos) continue;
        const Row& line = first.rows[f.number->index];
        bool bracket = false;
        for (size_t w = 0; w + 1 < line.words.size(); ++w) {
          const std::u32string t = WithoutSpaces(line.words[w]->text);
          bracket = bracket || t.find(U'〕') != std::u32string::npos;
          if (bracket && !t.empty() && t.back() == U'号') {
            SplitRow(head, f.number->index, w + 1);
            break;
          }
        }
        for (size_t s = i; s < first.rows.size() && first.rows[s].box.y0 < *headEnd; ++s)
          if (s != f.number->index) f.signers.push_back(ref(1, s));
        break;
      }
      // On head paper the rows above the number and the signers are the
      // markings.
      if (f.mark.empty() && f.number) {
        const size_t end = f.signers.empty() ? f.number->index : f.signers.front().index;
        for (size_t i = 0; i < end; ++i) f.markings.push_back(ref(1, i));
      }
      while (next < first.rows.size() && first.rows[next].box.y0 < *headEnd) ++next;
    }
    // No number above the separator: one set under it is found there, and
    // fails its place.
    if (f.separator && !f.number && next < first.rows.size()) {
      const std::u32string t = WithoutSpaces(first.rows[next].text);
      if (LooksLikeDocumentNumber(t) && !t.empty() && t.back() == U'号') {
        f.number = ref(1, next++);
        f.numberBelowSeparator = true;
      }
    }
  }

  // The title: the rows after the head block in a size above the body's;
  // a large line set at the right edge (a secrecy "密级：秘密") is not one.
  while (next < first.rows.size() && first.rows[next].sizePt > 1.15 * f.bodySizePt &&
         first.rows[next].box.x1 > kBlockRight - 1 && first.rows[next].box.x0 > (kBlockLeft + kBlockRight) / 2)
    ++next;
  while (next < first.rows.size() && first.rows[next].sizePt > 1.15 * f.bodySizePt) f.title.push_back(ref(1, next++));

  // Everything after the title, page after page, in reading order.
  std::vector<RowRef> rest;
  for (size_t i = next; i < first.rows.size(); ++i) rest.push_back(ref(1, i));
  for (size_t p = 1; p < f.pages.size(); ++p)
    for (size_t i = 0; i < f.pages[p].rows.size(); ++i) rest.push_back(ref(static_cast<int>(p) + 1, i));

  // The colophon: the black rules of the last page that has any, and the
  // rows between its first and last rule; it ends the document, so no text
  // stands under its last rule but the copies line that the template's
  // layout sets there (rules with other text under them are a table's).
  for (size_t p = f.pages.size(); p-- > 0;) {
    std::vector<HorizontalRule> rules;
    for (const HorizontalRule& rule : f.pages[p].rules)
      if (!rule.red && rule.box.Width() > 60) rules.push_back(rule);
    bool textUnder = false;
    for (const Row& row : f.pages[p].rows)
      textUnder = textUnder || (!rules.empty() && row.box.y0 > rules.back().box.y1 && !IsCopiesLine(row.text));
    if (rules.size() >= 2 && !textUnder) {
      f.colophonPage = static_cast<int>(p) + 1;
      f.colophonRules = rules;
      break;
    }
  }
  // A letter's colophon has no rules: its rows from the last "抄送" of the
  // last page on.
  std::optional<size_t> letterColophonAt;
  if (f.kind == Kind::Letter && f.colophonRules.empty())
    for (size_t k = rest.size(); k-- > 0 && rest[k].page == static_cast<int>(f.pages.size());)
      if (StartsWith(WithoutSpaces(f.At(rest[k]).text), U"抄送")) {
        letterColophonAt = k;
        f.colophonPage = rest[k].page;
        f.colophonStart = rest[k];
        break;
      }
  auto inColophon = [&](const RowRef& r) {
    if (r.page != f.colophonPage) return false;
    if (letterColophonAt) return r.index >= rest[*letterColophonAt].index;
    const Row& row = f.At(r);
    return row.box.CentreY() > f.colophonRules.front().box.y0 && row.box.CentreY() < f.colophonRules.back().box.y1;
  };
  for (const RowRef& r : rest) {
    if (!inColophon(r)) continue;
    const Row& row = f.At(r);
    std::u32string t = WithoutSpaces(row.text);
    // The copies line is no copy recipient.
    const bool copies = IsCopiesLine(t);
    if (StartsWith(t, U"抄送") ||
        (!f.copyTo.empty() && !f.printing && !copies && t.find(U"印发") == std::u32string::npos))
      f.copyTo.push_back(r);
    if (t.find(U"印发") != std::u32string::npos) f.printing = r;
  }

  // The date of writing, and the signature above it on the same page: the
  // first date that closes the text, followed by no more than a note
  // before the attachments or the colophon (a report's title page carries a
  // date that the whole text follows).
  const auto closesText = [&](size_t at) {
    size_t after = 0;
    for (size_t k = at + 1; k < rest.size() && !inColophon(rest[k]); ++k) {
      if (StartsWith(WithoutSpaces(f.At(rest[k]).text), U"附件")) break;
      ++after;
    }
    return after <= 2;
  };
  size_t dateAt = rest.size();
  for (size_t k = 0; k < rest.size(); ++k) {
    if (inColophon(rest[k])) continue;
    if (LooksLikeDate(f.At(rest[k]).text) && closesText(k)) {
      dateAt = k;
      f.date = rest[k];
      break;
    }
  }
  size_t closingAt = dateAt;
  if (f.date && dateAt > 0) {
    const Row& date = f.At(*f.date);
    // A signature stands in the right half of its line, over the date; one
    // line per authority when they issue jointly.
    // An order's signers, one a line, may carry titles long enough to reach
    // into the left half: their lines follow each other, one empty line
    // over the date, and none starts a paragraph.
    const double pitch = f.PitchOrStandard();
    while (closingAt > 0 && rest[closingAt - 1].page == f.date->page) {
      const Row& row = f.At(rest[closingAt - 1]);
      if (row.box.x1 <= date.box.x0) break;
      if (f.kind == Kind::Order) {
        const Row& below = f.At(rest[closingAt]);
        const double gap = below.box.y0 - row.box.y0;
        if (gap > (closingAt == dateAt ? 2.5 : 1.5) * pitch || row.box.x0 < kBlockLeft + 3 * f.bodySizePt * kMillimetresPerPoint)
          break;
      } else if (row.box.x0 <= (kBlockLeft + kBlockRight) / 2 - 40) {
        break;
      }
      f.signature = rest[--closingAt];
    }
    if (dateAt + 1 < rest.size() && !inColophon(rest[dateAt + 1])) {
      const Row& after = f.At(rest[dateAt + 1]);
      const std::u32string t = WithoutSpaces(after.text);
      const bool sameBlock = rest[dateAt + 1].page == f.date->page && after.box.y0 - date.box.y1 < 2 * f.linePitch;
      // The note: a line in parentheses after the date.
      const bool parenthesised = !t.empty() && (t.front() == U'（' || t.front() == U'(' || t.back() == U'）' || t.back() == U')');
      if (sameBlock && parenthesised && !StartsWith(t, U"附件") && after.box.x0 < (kBlockLeft + kBlockRight) / 2)
        f.note = rest[dateAt + 1];
    }
  }

  // The main recipients: the rows at the block's left edge before the first
  // indented paragraph.
  size_t k = 0;
  const double indent = f.bodySizePt * kMillimetresPerPoint;
  while (k < closingAt && f.At(rest[k]).box.x0 < kBlockLeft + indent * 0.5 &&
         f.At(rest[k]).sizePt == f.bodySizePt && k < 3)
    f.recipients.push_back(rest[k++]);
  // They end with the first line that ends with a colon; left rows without
  // one (an unindented heading "一、…", a marking "涉密") are body.
  size_t colonAt = f.recipients.size();
  for (size_t i = 0; i < f.recipients.size() && colonAt == f.recipients.size(); ++i) {
    const std::u32string t = WithoutSpaces(f.At(f.recipients[i]).text);
    if (EndsWith(t, U"：") || EndsWith(t, U":")) colonAt = i;
  }
  if (colonAt == f.recipients.size()) {
    f.recipients.clear();
    k = 0;
  } else {
    f.recipients.resize(colonAt + 1);
    k = colonAt + 1;
  }

  // The minutes' attendance after the body: "出席：", "请假：", "列席："
  // and the lines each wraps onto, indented past its label, line after line.
  std::set<std::pair<int, size_t>> attendance;
  if (f.kind == Kind::Minutes)
    for (size_t a = k; a < closingAt; ++a) {
      if (inColophon(rest[a])) continue;
      const std::u32string t = WithoutSpaces(f.At(rest[a]).text);
      const bool label = t.size() > 3 && (StartsWith(t, U"出席") || StartsWith(t, U"请假") || StartsWith(t, U"列席")) &&
                         (t[2] == U'：' || t[2] == U':');
      bool wrapped = false;
      if (!label && !f.attendance.empty()) {
        const Row& previous = f.At(f.attendance.back());
        const Row& row = f.At(rest[a]);
        wrapped = rest[a].page == previous.page && row.box.y0 - previous.box.y0 < 1.6 * f.linePitch &&
                  row.box.x0 > f.At(f.attendance.front()).box.x0 + f.bodySizePt * kMillimetresPerPoint;
      }
      if (label || wrapped) {
        f.attendance.push_back(rest[a]);
        attendance.insert({rest[a].page, rest[a].index});
      } else if (!f.attendance.empty()) {
        break;
      }
    }

  // The body, and the attachment note at its end.
  bool noteEnded = false;
  for (; k < closingAt; ++k) {
    if (inColophon(rest[k]) || attendance.count({rest[k].page, rest[k].index})) continue;
    // What follows the minutes' attendance (a note) is no body text.
    if (!f.attendance.empty() && std::pair(rest[k].page, rest[k].index) >
                                     std::pair(f.attendance.back().page, f.attendance.back().index))
      continue;
    const std::u32string t = WithoutSpaces(f.At(rest[k]).text);
    if (f.attachmentNote.empty() && StartsWith(t, U"附件") && t.size() > 2 && (t[2] == U'：' || t[2] == U':')) {
      f.attachmentNote.push_back(rest[k]);
      continue;
    }
    // The note goes on with its numbers and wrapped names, indented from
    // "附件" and following line after line; the next other line ends it.
    if (!f.attachmentNote.empty() && !noteEnded) {
      const Row& firstNote = f.At(f.attachmentNote.front());
      const Row& previous = f.At(f.attachmentNote.back());
      const Row& row = f.At(rest[k]);
      const double character = f.bodySizePt * kMillimetresPerPoint;
      const bool indented = row.box.x0 > firstNote.box.x0 + 2 * character - 1.5 &&
                            row.box.x0 < firstNote.box.x0 + 8 * character;
      const bool following = rest[k].page != previous.page || row.box.y0 - previous.box.y0 < 1.6 * f.linePitch;
      if (indented && following) {
        f.attachmentNote.push_back(rest[k]);
        continue;
      }
      noteEnded = true;
    }
    f.body.push_back(rest[k]);
  }
  return f;
}

}  // namespace check
