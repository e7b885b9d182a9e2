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
};

// The template's own layout and the GB/T 9704-2012 layout.
const PageLayout& TemplateLayout();
const PageLayout& Gb2012Layout();
// The layout a profile's `bs` value selects: "2012" the standard's,
// anything else (missing included) the template's own.
const PageLayout& LayoutForProfile(std::string_view bs);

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
BarcodePlace PlaceBarcode(double pictureWidth, double pictureHeight, double pageWidth, double pageHeight,
                          double bottomMargin);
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
