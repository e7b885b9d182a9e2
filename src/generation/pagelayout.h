#pragma once
// The page layouts a document can be generated in, as data: where the
// head block's floating parts stand, where the page number stands, how the
// colophon is placed, which blocks keep together across a page boundary,
// and where the barcode picture goes. The run is the same for every
// layout; it reads its figures from here.
//
// The template's own layout leaves every place as the template document
// sets it. The GB/T 9704-2012 layout moves the mark, the separator line,
// the page number and the colophon to the places that standard gives.
#include <optional>
#include <string>
#include <string_view>

namespace gen {

struct PageLayout {
  // The profile key `bs` value that selects the layout ("" for the
  // template's own).
  const char* profileValue;

  // Head block: the top of the mark text box below the page's top edge, and
  // the separator line below the top margin, in millimetres. Unset: as the
  // template places them.
  std::optional<double> markBoxTopMm;
  std::optional<double> separatorBelowMarginMm;
  // The footer's distance from the page's bottom edge; unset: the
  // template's.
  std::optional<double> footerDistanceMm;
  // The colophon stands at the bottom of the type area of the last page
  // rather than after the text.
  bool colophonAtBottom;
  // Body lines that open with "一、" take the 黑体 face and "（一）" the 楷体
  // face.
  bool headingFaces;
  // Each attachment opens a new page: "附件" and its number alone on the
  // first line in the 黑体 face, its name centred on the third line in the
  // title's face and size, its text after one empty line. Otherwise the
  // pages follow one another with "附件N：name" as their heading.
  bool attachmentsOnOwnPages;

  // --- What the special formats change (the 文件 format's values first) ---
  // The top of the mark's characters below the page's top edge, in
  // millimetres; unset: the mark box stands at markBoxTopMm.
  std::optional<double> markInkTopMm = std::nullopt;
  // The rules of the head: the separator line under the document number,
  // two red double lines (the letter's), or none.
  enum class HeadRules { Separator, DoubleLines, None };
  HeadRules headRules = HeadRules::Separator;
  // The first page shows its page number.
  bool firstPageNumber = true;
  // The colophon holds the printing authority and date, between its rules.
  bool colophonPrintingLine = true;
  // The title and main recipients stand above the body.
  bool titleAndRecipients = true;
  // The highest the barcode picture may reach, from the page's bottom edge
  // (mm); unset: up to just below the type area.
  std::optional<double> barcodeTopLimitMm = std::nullopt;
};

// The template's own layout and the GB/T 9704-2012 layout.
const PageLayout& TemplateLayout();
const PageLayout& Gb2012Layout();
// The layout a profile's `bs` value selects: "2012" the standard's,
// anything else (missing included) the template's own.
const PageLayout& LayoutForProfile(std::string_view bs);

// The special formats of GB/T 9704-2012 clause 10, on the page of its
// layout:
// - the letter (10.1): the authority's name, its characters' top 30 mm
//   below the page's top edge; a red double line (thick above thin) 4 mm
//   under it and one (thin above thick) whose lower edge stands 20 mm above
//   the page's bottom edge, both 170 mm long and centred; no page number on
//   the first page; a colophon without printing authority, date or rules;
// - the order (10.2): its mark's characters 20 mm below the type area's top
//   edge, no rule under it;
// - the minutes (10.3): the mark's characters 35 mm below the type area's
//   top edge, no rule under it.
const PageLayout& LetterLayout();
const PageLayout& OrderLayout();
const PageLayout& MinutesLayout();

// The letter's double lines: the line weights and the clear gap between
// the two lines of a pair (points), the length and the distances from the
// mark and from the page's bottom edge (mm). The standard gives no weights;
// the thick line is three times the thin one.
inline constexpr double kDoubleLineThickPoints = 2.25;
inline constexpr double kDoubleLineThinPoints = 0.75;
inline constexpr double kDoubleLineGapPoints = 1.0;
inline constexpr double kDoubleLineLengthMm = 170;
inline constexpr double kDoubleLineBelowMarkMm = 4;
inline constexpr double kLowerDoubleLineAboveBottomMm = 20;

// The party committees' separator (分隔线加五角星): a solid five-pointed
// star in the middle of the line, drawn in a 6 mm square (about a 三号
// character; the star's points reach the square's sides, its ink about
// 6 mm across both ways), the line broken 1 mm clear of that square on
// each side.
inline constexpr double kSeparatorStarMm = 6;
inline constexpr double kSeparatorStarClearanceMm = 1;
// Seven eighths of a 三号 (16 pt) character's height: the letter's first
// line under the upper double line, and any line over the lower one.
inline constexpr double kSevenEighthsOfSanhaoMm = 16 * 7.0 / 8 * 25.4 / 72;

// --- Rules shared by every layout ---------------------------------------

// The template's line grid: 22 lines to the page, 579 twips apart.
inline constexpr double kGridLinePitchPoints = 28.95;
// The height of a paragraph kept only for what is anchored in it.
inline constexpr double kHairlinePoints = 1;
inline constexpr double kFrameSlackPoints = 0.1;

// The barcode picture on the colophon's page: centred between the page's
// left and right edges, clear of the page number at the outer side on odd
// and even pages alike; its bottom edge fixed a little above the page's
// bottom edge, so that a larger symbol grows upwards; never taller than the
// bottom margin leaves below the type area, nor wider than the room between
// the page numbers, shrunk to fit with its proportions kept.
struct BarcodePlace {
  double left = 0, top = 0, width = 0, height = 0;  // points, from the page's top-left corner
};
// `topLimitMm`, when given, is the highest the picture may reach, from
// the page's bottom edge, instead of just below the type area.
BarcodePlace PlaceBarcode(double pictureWidth, double pictureHeight, double pageWidth, double pageHeight,
                          double bottomMargin, std::optional<double> topLimitMm = std::nullopt);
inline constexpr double kBarcodeBottomGapMm = 6;     // from the page's bottom edge
inline constexpr double kBarcodeBelowTypeAreaMm = 1.5;  // from the type area's bottom edge
inline constexpr double kBarcodeMaxWidthMm = 100;    // the page numbers stand outside this

// Body headings by their numbering: 1 "一、", 2 "（一）", 3 "1.", 4 "（1）",
// 0 none. The line is code page 936 text.
int HeadingLevel(std::string_view lineGbk);
// The part of a heading's line that takes the heading's face: up to and
// including its first "。", or the whole line when it has none; counted in
// characters (a Chinese character is one), 0 for a line that is no heading.
size_t HeadingCharacters(std::string_view lineGbk);
// A line that is a heading and nothing more: it keeps with the next line.
bool IsHeadingLine(std::string_view lineGbk);

// A face whose ASCII characters are half an em wide (those of 宋体): the
// first of the known such faces that is installed, else "宋体". The
// attachment note's numbers set in it are half a character wide,
// whichever face stands in for the body font. Code page 936.
std::string HalfEmSpaceFace();
// The character spacing of such characters: the body's characters are
// 0.25 pt narrower than an em (28 to the line), so a half-em character
// narrowed by half that is half a character wide (closest whole twip).
inline constexpr double kHalfEmSpacingPoints = -0.1;

}  // namespace gen
