#include "generation/pagelayout.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/codepage.h"

using namespace cp936::literals;

namespace gen {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

const PageLayout kTemplate{"", std::nullopt, std::nullopt, std::nullopt, false, false, false};

// GB/T 9704-2012: the top of the mark's characters 35 mm below the type
// area's top edge (the box's top stands 4.9 mm above the ink of its 44-point
// characters); the separator 4 mm below the document number, whose line
// stands at a fixed place in the head block (its characters end 77.3 mm
// below the top margin); the top of the page number 7 mm below the type
// area (4 mm lower than the template's footer puts it); the colophon's last
// rule on the type area's bottom edge; attachments on pages of their own.
const PageLayout k2012{"2012", 37.0 + 35.0 - 4.9, 79.5 + 1.8, 27.0 - 4.0, true, true, true};

// The special formats keep the standard's page number, colophon, headings
// and attachment pages. The letter's barcode stays below its lower double
// line, which every letter's first page carries.
PageLayout SpecialFormat(double markInkTopMm, PageLayout::HeadRules rules) {
  PageLayout layout = k2012;
  layout.markInkTopMm = markInkTopMm;
  layout.headRules = rules;
  return layout;
}
const PageLayout kLetter = [] {
  PageLayout layout = SpecialFormat(30, PageLayout::HeadRules::DoubleLines);
  layout.firstPageNumber = false;
  layout.colophonPrintingLine = false;
  layout.barcodeTopLimitMm = kLowerDoubleLineAboveBottomMm - 1.5;
  return layout;
}();
const PageLayout kOrder = [] {
  PageLayout layout = SpecialFormat(37 + 20, PageLayout::HeadRules::None);
  layout.titleAndRecipients = false;
  return layout;
}();
const PageLayout kMinutes = [] {
  PageLayout layout = SpecialFormat(37 + 35, PageLayout::HeadRules::None);
  layout.titleAndRecipients = false;
  return layout;
}();

bool IsChineseNumeral(char32_t c) {
  return std::u32string_view(U"一二三四五六七八九十百零〇两").find(c) != std::u32string_view::npos;
}
bool IsDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９'); }

// The length of a run of characters from `at` that satisfy `is`.
template <typename Is>
size_t RunOf(const std::u32string& s, size_t at, Is&& is) {
  size_t end = at;
  while (end < s.size() && is(s[end])) ++end;
  return end - at;
}

bool FamilyInstalled(const char* familyUtf8) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  const bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

const PageLayout& TemplateLayout() { return kTemplate; }
const PageLayout& Gb2012Layout() { return k2012; }

const PageLayout& LayoutForProfile(std::string_view bs) { return bs == k2012.profileValue ? k2012 : kTemplate; }
const PageLayout& LetterLayout() { return kLetter; }
const PageLayout& OrderLayout() { return kOrder; }
const PageLayout& MinutesLayout() { return kMinutes; }

BarcodePlace PlaceBarcode(double pictureWidth, double pictureHeight, double pageWidth, double pageHeight,
                          double bottomMargin, std::optional<double> topLimitMm) {
  const double bottom = pageHeight - kBarcodeBottomGapMm * kPointsPerMm;
  const double highestTop = topLimitMm ? pageHeight - *topLimitMm * kPointsPerMm
                                       : pageHeight - bottomMargin + kBarcodeBelowTypeAreaMm * kPointsPerMm;
  const double roomHeight = std::max(0.0, bottom - highestTop);
  const double roomWidth = std::min(kBarcodeMaxWidthMm * kPointsPerMm, pageWidth);
  double scale = 1;
  if (pictureHeight > 0) scale = std::min(scale, roomHeight / pictureHeight);
  if (pictureWidth > 0) scale = std::min(scale, roomWidth / pictureWidth);
  BarcodePlace place;
  place.width = pictureWidth * scale;
  place.height = pictureHeight * scale;
  place.left = (pageWidth - place.width) / 2;
  place.top = bottom - place.height;
  return place;
}

int HeadingLevel(std::string_view lineGbk) {
  const std::u32string s = cp936::DecodeUtf8(cp936::ToUtf8(lineGbk));
  if (size_t n = RunOf(s, 0, IsChineseNumeral); n > 0 && n < s.size() && s[n] == U'、') return 1;
  if (!s.empty() && s[0] == U'（') {
    if (size_t n = RunOf(s, 1, IsChineseNumeral); n > 0 && 1 + n < s.size() && s[1 + n] == U'）') return 2;
    if (size_t n = RunOf(s, 1, IsDigit); n > 0 && 1 + n < s.size() && s[1 + n] == U'）') return 4;
  }
  if (size_t n = RunOf(s, 0, IsDigit); n > 0 && n < s.size() && (s[n] == U'.' || s[n] == U'．')) return 3;
  return 0;
}

size_t HeadingCharacters(std::string_view lineGbk) {
  if (HeadingLevel(lineGbk) == 0) return 0;
  const std::u32string s = cp936::DecodeUtf8(cp936::ToUtf8(lineGbk));
  const size_t stop = s.find(U'。');
  return stop == std::u32string::npos ? s.size() : stop + 1;
}

bool IsHeadingLine(std::string_view lineGbk) {
  const size_t heading = HeadingCharacters(lineGbk);
  return heading > 0 && heading == cp936::DecodeUtf8(cp936::ToUtf8(lineGbk)).size();
}

std::string HalfEmSpaceFace() {
  // 宋体 and 新宋体 set every ASCII character half an em wide; so do the
  // monospaced CJK faces of the Noto and Source Han families.
  static const char* const kFaces[] = {"宋体", "SimSun", "新宋体", "NSimSun", "Noto Sans Mono CJK SC",
                                       "Source Han Mono SC", "Noto Sans Mono CJK TC"};
  for (const char* f : kFaces)
    if (FamilyInstalled(f)) return cp936::FromUtf8(f);
  return "宋体"_cp936;
}

}  // namespace gen
