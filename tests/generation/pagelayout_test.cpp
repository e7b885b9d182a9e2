// The layout data and rules that the run reads, and what it writes from
// them into the document's XML: heading numbering, the barcode's place for
// every symbol size, the layout a profile selects, and no empty font names.
#include <gtest/gtest.h>

#include "generation/pagelayout.h"
#include "support/generationtesthost.h"

namespace {

constexpr double kMm = 72 / 25.4;

TEST(HeadingLevel, RecognisesTheFourNumberingsAtTheStartOfALine) {
  const struct {
    const char* line;
    int level;
  } cases[] = {
      {"一、总体要求", 1},        {"十二、其他事项", 1},     {"（一）工作目标", 2},     {"（十一）附则", 2},
      {"1.具体措施", 3},          {"12．分工", 3},           {"（1）第一项", 4},        {"（23）第二项", 4},
      {"一是加强领导", 0},        {"、一", 0},               {"（一工作", 0},           {"正文一、二", 0},
      {"2026年工作", 0},          {"（a）其他", 0},          {"", 0},                   {"一、", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(gen::HeadingLevel(G(c.line)), c.level) << c.line;
}

TEST(LayoutForProfile, OnlyTheValue2012SelectsTheStandardsLayout) {
  EXPECT_EQ(&gen::LayoutForProfile("2012"), &gen::Gb2012Layout());
  for (const char* other : {"", "2013", "2012 ", "template", "1999"})
    EXPECT_EQ(&gen::LayoutForProfile(other), &gen::TemplateLayout()) << other;
  // The template's own layout changes nothing that the template places.
  const gen::PageLayout& t = gen::TemplateLayout();
  EXPECT_FALSE(t.markBoxTopMm || t.separatorBelowMarginMm || t.footerDistanceMm || t.colophonAtBottom ||
               t.headingFaces);
}

// Symbols from the smallest the encoder makes (86 x 9 pixels) to the
// largest (16 columns x 58 rows: 341 x 174 pixels), pasted at 96 pixels to
// the inch, on an A4 page with a 35 mm bottom margin: inside the page,
// below the type area, centred, the same bottom edge for all, never
// distorted.
TEST(PlaceBarcode, EverySymbolSizeStaysBelowTheTypeAreaAndInsideThePage) {
  const double pageWidth = 210 * kMm, pageHeight = 297 * kMm, bottomMargin = 35 * kMm;
  const struct {
    int width, height;
  } pixels[] = {{86, 9}, {154, 78}, {290, 120}, {341, 174}, {579, 270}};
  for (const auto& p : pixels) {
    const double w = p.width * 0.75, h = p.height * 0.75;
    const gen::BarcodePlace place = gen::PlaceBarcode(w, h, pageWidth, pageHeight, bottomMargin);
    EXPECT_GE(place.top, pageHeight - bottomMargin) << p.width;
    EXPECT_LE(place.top + place.height, pageHeight) << p.width;
    EXPECT_NEAR(place.top + place.height, pageHeight - 6 * kMm, 0.01) << p.width;
    EXPECT_NEAR(place.left + place.width / 2, pageWidth / 2, 0.01) << p.width;
    EXPECT_NEAR(place.width / place.height, w / h, 1e-9) << p.width;
    EXPECT_LE(place.width, w + 1e-9);
  }
  // A symbol that fits is not scaled.
  const gen::BarcodePlace small = gen::PlaceBarcode(115.5, 58.5, pageWidth, pageHeight, bottomMargin);
  EXPECT_DOUBLE_EQ(small.width, 115.5);
  EXPECT_DOUBLE_EQ(small.height, 58.5);
}

class EmptyFontNames : public ::testing::Test, public GenerationFixture {};

// A profile whose font names are still empty (no font found yet) leaves
// the fonts of the template's styles standing: no empty font attribute
// anywhere in the document.
TEST_F(EmptyFontNames, WriteNoFontAttribute) {
  for (const char* key : {"zwzt", "btzt", "fwzt", "htzt", "ktzt"}) SetKey(key, "");
  session.fontNames.heiti.clear();
  SetKey("bs", "2012");
  auto r = Generate(R"({"secrecyLevel": "秘密", "urgency": "特急", "title": "关于示例的通知",
      "body": "一、总体要求\n（一）工作目标\n正文。", "attachmentNames": ["甲"], "attachmentPaths": ["甲.txt"]})");
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.docx);
  EXPECT_TRUE(r.docx->xml.select_nodes("//w:rFonts[@w:eastAsia='' or @w:ascii='' or @w:hAnsi='']").empty());
  const std::string styles = ReadZipPart(Path("out.docx"), "word/styles.xml");
  EXPECT_EQ(styles.find("w:eastAsia=\"\""), std::string::npos);
}

}  // namespace
