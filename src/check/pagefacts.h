#pragma once
// The parts of an official document found on its printed pages: text rows,
// drawn rules, page numbers, and the head block, main part and colophon
// that the rules measure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/pagecontent.h"
#include "generation/kindnames.h"

namespace check {

// The figures of the national format (GB/T 9704-2012), in millimetres.
namespace standard {
constexpr double kPageWidth = 210, kPageHeight = 297;
constexpr double kTop = 37, kBottom = 35, kLeft = 28, kRight = 26;
constexpr double kBlockWidth = 156, kBlockHeight = 225;
constexpr double kBlockLeft = kLeft, kBlockRight = kPageWidth - kRight;
constexpr double kBlockTop = kTop, kBlockBottom = kPageHeight - kBottom;
constexpr int kLinesPerPage = 22, kCharsPerLine = 28;
constexpr double kMarkBelowBlockTop = 35;
constexpr double kSeparatorBelowNumber = 4;
constexpr double kPageNumberBelowBlock = 7;
constexpr double kPageNumberSizePt = 14;  // 4号
// The special formats (clause 10): the letter's mark and double lines
// (10.1), the order's and the minutes' marks (10.2, 10.3).
constexpr double kLetterMarkBelowPageTop = 30;
constexpr double kLetterLineLength = 170;
constexpr double kLetterLineBelowMark = 4;
constexpr double kLetterLowerLineAbovePageBottom = 20;
constexpr double kOrderMarkBelowBlockTop = 20;
constexpr double kMinutesMarkBelowBlockTop = 35;
// Seven eighths of a 三号 (16 pt) character's height: the letter's first
// line under its upper double line.
constexpr double kSevenEighthsOfSanhao = 16 * 7.0 / 8 * 25.4 / 72;
}  // namespace standard

// The kinds of document the check knows are those the generation makes,
// with their names (--kind, the report) and titles.
using gen::Kind;

// One printed line: the words that share a baseline, left to right.
struct Row {
  int page = 0;  // from 1
  std::u32string text;
  std::vector<Box> chars;
  Box box;
  std::string font;  // the font of its first character
  std::string chineseFont;  // the font of its first Chinese character (else `font`)
  double sizePt = 0;
  // Its right end without a closing punctuation mark that hangs past the
  // text block.
  double end = 0;
  // Its left end as margins measure it: the ink of a line-initial opening
  // mark ("（", "“") whose box reaches into the margin, else the box.
  double start = 0;
  std::vector<const Word*> words;  // left to right
};

struct HorizontalRule {
  int page = 0;
  Box box;
  bool red = false;
};

struct RowRef {
  int page = 0;
  size_t index = 0;
};

struct PageFacts {
  std::vector<Row> rows;  // the text rows, top to bottom, without the page number
  std::optional<Row> pageNumber;
  std::vector<HorizontalRule> rules;
  // The page's own type area: documents printed on both sides may mirror
  // it on even pages (26 mm from the left, 28 mm from the right).
  double blockLeft = standard::kBlockLeft;
  double BlockRight() const { return blockLeft + standard::kBlockWidth; }
};

struct DocumentFacts {
  const PrintedDocument* document = nullptr;
  // The kind the parts were read as: given, or judged from the page.
  Kind kind = Kind::Document;
  bool kindDetected = false;
  // Printed for head paper whose red parts are printed already.
  bool preprinted = false;
  std::vector<PageFacts> pages;
  double bodySizePt = 0;
  std::string bodyFont;
  double linePitch = 0;  // mm; 0 when no two body lines follow each other
  // The pitch the closing blocks are measured in: the body's, else the
  // standard's (the type area's height over its 22 lines).
  double PitchOrStandard() const { return linePitch > 0 ? linePitch : standard::kBlockHeight / standard::kLinesPerPage; }

  std::vector<RowRef> markings;  // secrecy and urgency, above the mark
  // The mark's rows, top to bottom: one, or one name a row when
  // authorities issue jointly, with "文件" once at their right.
  std::vector<RowRef> mark;
  std::optional<RowRef> markWenjian;  // only for a stacked mark
  std::optional<HorizontalRule> separator;
  // The red star that breaks the separator in its middle, when there is one
  // (the separator is then its two halves joined).
  std::optional<Box> separatorStar;
  // A letter's red double lines on the first page, each pair top to bottom:
  // under the mark and above the page's bottom edge.
  std::vector<HorizontalRule> upperLines, lowerLines;
  // An order's "第N号" under its mark.
  std::optional<RowRef> orderNumber;
  // The minutes' attendance: the rows of "出席：", "请假：", "列席：" and
  // their wrapped lines, top to bottom.
  std::vector<RowRef> attendance;
  std::optional<RowRef> number;  // the document number alone
  bool numberBelowSeparator = false;
  bool mirrored = false;  // even pages' type area mirrored
  // With signers (签发人): the rows of "签发人：" and the names, top to
  // bottom; the last holds the names on the document number's line.
  std::vector<RowRef> signers;
  std::vector<RowRef> title;
  std::vector<RowRef> recipients;
  std::vector<RowRef> body;  // between the recipients and the closing blocks
  std::vector<RowRef> attachmentNote;
  std::optional<RowRef> signature;  // its first line (one a line for joint authorities)
  std::optional<RowRef> date;
  std::optional<RowRef> note;
  int colophonPage = 0;
  std::vector<HorizontalRule> colophonRules;
  std::vector<RowRef> copyTo;
  // A letter's colophon, which has no rules: its first row.
  std::optional<RowRef> colophonStart;
  std::optional<RowRef> printing;

  // The box around the whole mark, "文件" included.
  Box MarkBox() const;
  const Row& At(const RowRef& r) const { return pages[static_cast<size_t>(r.page - 1)].rows[r.index]; }
  const Page& PageAt(int page) const { return document->pages[static_cast<size_t>(page - 1)]; }
  const PageFacts& FactsOf(int page) const { return pages[static_cast<size_t>(page - 1)]; }
};

// The parts of a printed document read as `kind`, or as the kind its first
// page shows when none is given: the mark's text ("…文件", "…令" with
// "第N号" under it, "…纪要", a name alone with red double lines), and on
// head paper without the mark the order's number, the minutes' attendance
// or a letter's number at the right.
DocumentFacts FindFacts(const PrintedDocument& document, std::optional<Kind> kind = std::nullopt);

// A rule's thickness in millimetres, its partly inked pixel rows counted
// by their share of ink.
double RuleThickness(const Page& page, const HorizontalRule& rule);

// Helpers shared with the measuring.
bool IsInk(uint32_t argb);
// A character that prints as a dash: "—", "–", "－", "-" and their kin.
bool IsDashLike(char32_t c);
bool IsRed(uint32_t argb);
// The top of the ink inside a box of a page, or nothing when it is blank.
std::optional<double> InkTop(const Page& page, const Box& box);
// The left, right and bottom ends of the ink inside a box.
std::optional<double> InkLeft(const Page& page, const Box& box);
std::optional<double> InkRight(const Page& page, const Box& box);
std::optional<double> InkBottom(const Page& page, const Box& box);
// The share of red among the inked pixels of a box.
double RedShare(const Page& page, const Box& box);
std::u32string WithoutSpaces(const std::u32string& text);

}  // namespace check
