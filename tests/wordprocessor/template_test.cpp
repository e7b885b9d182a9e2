// The template document free.kvx as the generation relies on it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "wordprocessor/ooxml.h"
#include "wordprocessor/wordprocessor.h"
#include "support/process.h"
#include "support/wptest.h"

using namespace wptest;

namespace {

// Each test gets a fresh document added from a template written into its own temporary directory.
class TemplateTest : public ::testing::Test {
 protected:
  // doc_ is made only after dir_ is checked to be valid, so a failed check leaves it null.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    doc_ = std::make_unique<wp::Document>(app_.Documents().Add(WriteTemplate(dir_)));
  }
  QTemporaryDir dir_;
  wp::Application app_;
  // Declared last, so it is destroyed first: members go in reverse order of declaration, before
  // app_ and dir_.
  std::unique_ptr<wp::Document> doc_;
};

TEST_F(TemplateTest, HasNineteenParagraphsAndSixShapes) {
  EXPECT_EQ(doc_->Paragraphs().Count(), 19);
  EXPECT_EQ(doc_->Shapes().Count(), 6);
  EXPECT_EQ(doc_->InlineShapes().Count(), 0);
  // Paragraph 5 holds one tab; every other paragraph is empty.
  std::vector<std::string> texts = ParagraphTexts(*doc_);
  // texts is 0-based and paragraphs are 1-based, so i == 4 is paragraph 5.
  for (int i = 0; i < 19; ++i) EXPECT_EQ(texts[i], i == 4 ? "\t" : "") << "paragraph " << i + 1;
}

TEST_F(TemplateTest, FirstShapeIsTheRedSeparatorLineAndLastTheMarkTextBox) {
  wp::Shape line = doc_->Shapes().Item(1);
  EXPECT_TRUE(line.Line().Visible());
  EXPECT_DOUBLE_EQ(line.Line().Weight(), 1.25);
  EXPECT_EQ(line.Line().ForeColor(), 0x0000FF);  // red, as 0x00BBGGRR
  // 72/25.4 converts millimetres to points: 156 mm is about 442.2 pt.
  EXPECT_NEAR(line.Width(), 156 * 72 / 25.4, 0.1);
  EXPECT_EQ(line.RelativeVerticalPosition(), wp::wdRelativeVerticalPositionMargin);
  // 79.5 mm is about 225.4 pt, measured from the margin rather than from the page.
  EXPECT_NEAR(line.Top(), 79.5 * 72 / 25.4, 0.05);
  EXPECT_TRUE(line.LockAnchor());
  EXPECT_FALSE(line.TextFrame().HasText());

  wp::Shape mark = doc_->Shapes().Item(6);
  ASSERT_TRUE(mark.TextFrame().HasText());
  EXPECT_FALSE(mark.Line().Visible());
  EXPECT_NEAR(mark.Width(), 156 * 72 / 25.4, 0.1);
  EXPECT_EQ(mark.RelativeVerticalPosition(), wp::wdRelativeVerticalPositionPage);
  EXPECT_NEAR(mark.Top(), 65 * 72 / 25.4, 0.05);
  wp::Range text = mark.TextFrame().TextRange();
  // The mark text box holds two empty paragraphs, one "\r" for each.
  EXPECT_EQ(text.Text(), "\r\r");
  EXPECT_EQ(mark.TextFrame().TextRange().ParagraphFormat().Alignment(), wp::wdUndefined)
      << "the second paragraph is not distributed";
}

TEST_F(TemplateTest, ShapesStandInDrawingOrderWithTheirPlaces) {
  struct Expected {
    double widthMm, topPoints;
    int reference;
    bool locked, visibleLine;
    double weight;
    int color;
  };
  const double mm = 72 / 25.4;
  // Row k describes shape k+1. Tops written as n / 20.0 convert twips to points; for example, 2098
  // / 20.0 = 104.9 pt.
  const Expected expected[] = {
      {156, 79.5 * mm, wp::wdRelativeVerticalPositionMargin, true, true, 1.25, 0x0000FF},
      {22.2, 2098 / 20.0, wp::wdRelativeVerticalPositionPage, true, false, 0.75, 0},
      {156, 0, wp::wdRelativeVerticalPositionParagraph, true, true, 0.75, 0},
      {156, 607 / 20.0, wp::wdRelativeVerticalPositionParagraph, false, true, 1.0, 0},
      {156, 578 / 20.0, wp::wdRelativeVerticalPositionParagraph, true, true, 1.0, 0},
      {156, 65 * mm, wp::wdRelativeVerticalPositionPage, false, false, 0.75, 0},
  };
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE("shape " + std::to_string(i));
    wp::Shape s = doc_->Shapes().Item(i);
    const Expected& e = expected[i - 1];
    // Widths are given in millimetres and compared in points, with a looser tolerance than the
    // tops.
    EXPECT_NEAR(s.Width(), e.widthMm * mm, 0.2);
    EXPECT_NEAR(s.Top(), e.topPoints, 0.05);
    EXPECT_EQ(s.RelativeVerticalPosition(), e.reference);
    EXPECT_EQ(s.LockAnchor(), e.locked);
    EXPECT_EQ(s.Line().Visible(), e.visibleLine);
    // Weight and colour are compared only for visible lines, so the values in the rows with hidden
    // lines are never checked.
    if (e.visibleLine) {
      EXPECT_DOUBLE_EQ(s.Line().Weight(), e.weight);
      EXPECT_EQ(s.Line().ForeColor(), e.color);
    }
  }
}

TEST_F(TemplateTest, ParagraphsCarryTheirFormats) {
  struct Expected {
    int paragraph;
    int alignment;
    double firstLine, rightIndent;
    int rule;
    double spacing, size;
  };
  // Justified 16-point base text unless the table says otherwise.
  const Expected expected[] = {
      {2, 3, 0, 0, wp::wdLineSpaceSingle, 12, 16},      {6, 3, 0, 0, wp::wdLineSpaceExactly, 28.95, 16},
      {10, 3, 0, 0, wp::wdLineSpaceExactly, 36, 22},
      {12, 3, 2, 0, wp::wdLineSpaceSingle, 12, 16},     {13, 3, -6, 0, wp::wdLineSpaceSingle, 12, 16},
      {15, 2, 0, 4, wp::wdLineSpaceSingle, 12, 16},     {19, 3, -3, 1, wp::wdLineSpaceSingle, 12, 14},
  };
  // Alignment is compared as a raw integer, and each paragraph is looked up by its 1-based number.
  for (const Expected& e : expected) {
    SCOPED_TRACE("paragraph " + std::to_string(e.paragraph));
    wp::Range r = doc_->Paragraphs().Item(e.paragraph).Range();
    EXPECT_EQ(r.ParagraphFormat().Alignment(), e.alignment);
    EXPECT_NEAR(r.ParagraphFormat().CharacterUnitFirstLineIndent(), e.firstLine, 0.05);
    // The right indent gets a wider tolerance (0.2) than the first-line indent (0.05).
    EXPECT_NEAR(r.ParagraphFormat().CharacterUnitRightIndent(), e.rightIndent, 0.2);
    EXPECT_EQ(r.ParagraphFormat().LineSpacingRule(), e.rule);
    // Line spacing must match exactly, for example 28.95 for paragraph 6 with an exact rule.
    EXPECT_DOUBLE_EQ(r.ParagraphFormat().LineSpacing(), e.spacing);
    EXPECT_DOUBLE_EQ(r.Font().Size(), e.size);
  }
}

TEST_F(TemplateTest, StylesAreFoundByTheirChineseNames) {
  wp::Styles styles = doc_->Styles();
  // Styles are looked up by their localized names through G(). "Normal" is found by its own name.
  EXPECT_EQ(U(styles.Item(G("正文")).Font().NameFarEast()), "仿宋_GB2312");
  EXPECT_EQ(U(styles.Item(G("正文")).Font().Name()), "宋体");
  EXPECT_DOUBLE_EQ(styles.Item(G("正文")).Font().Size(), 16);
  EXPECT_DOUBLE_EQ(styles.Item(G("正文文本")).Font().Size(), 22);
  EXPECT_EQ(U(styles.Item(G("正文文本")).Font().NameFarEast()), "方正小标宋简体");
  EXPECT_DOUBLE_EQ(styles.Item(G("页脚")).Font().Size(), 9);
  EXPECT_DOUBLE_EQ(styles.Item(G("页眉")).Font().Size(), 9);
  EXPECT_EQ(U(styles.Item("Normal").NameLocal()), "Normal");
  // An unknown style name throws VmError instead of returning an empty style.
  EXPECT_THROW(styles.Item(G("不存在的样式")), VmError);
}

TEST_F(TemplateTest, PageSetupIsA4WithTheMargins) {
  wp::PageSetup page = doc_->PageSetup();
  // Twips divided by 20 give points: 11906 / 20 = 595.3 and 16838 / 20 = 841.9.
  EXPECT_DOUBLE_EQ(page.PageWidth(), 11906 / 20.0);
  EXPECT_DOUBLE_EQ(page.PageHeight(), 16838 / 20.0);
  EXPECT_DOUBLE_EQ(page.TopMargin(), 2098 / 20.0);
  EXPECT_DOUBLE_EQ(page.BottomMargin(), 1985 / 20.0);
  EXPECT_DOUBLE_EQ(page.LeftMargin(), 1588 / 20.0);
  EXPECT_DOUBLE_EQ(page.RightMargin(), 1474 / 20.0);
}

TEST(TemplateBytes, AreAValidPackageWithOddAndEvenFooters) {
  // Reads the raw embedded bytes rather than an opened document, so the XML attributes themselves
  // are checked.
  std::string bytes(wp::EmbeddedTemplateBytes());
  pugi::xml_document settings, document;
  ASSERT_TRUE(LoadPart(bytes, "word/settings.xml", settings));
  // Without evenAndOddHeaders in the settings, the even footer reference would not apply.
  EXPECT_TRUE(settings.child("w:settings").child("w:evenAndOddHeaders"));
  ASSERT_TRUE(LoadPart(bytes, "word/document.xml", document));
  pugi::xml_node sectPr = document.child("w:document").child("w:body").child("w:sectPr");
  EXPECT_STREQ(sectPr.child("w:docGrid").attribute("w:type").value(), "lines");
  EXPECT_EQ(sectPr.child("w:docGrid").attribute("w:linePitch").as_int(), 579);
  EXPECT_EQ(sectPr.child("w:pgMar").attribute("w:header").as_int(), 851);
  EXPECT_EQ(sectPr.child("w:pgMar").attribute("w:footer").as_int(), 1531);
  int footers = 0;
  for (pugi::xml_node f : sectPr.children("w:footerReference")) {
    ++footers;
    pugi::xml_document footer;
    std::string type = f.attribute("w:type").value();
    // A reference of type "even" is expected in footer2.xml, and any other type in footer1.xml.
    ASSERT_TRUE(LoadPart(bytes, type == "even" ? "word/footer2.xml" : "word/footer1.xml", footer));
    pugi::xml_node p = footer.child("w:ftr").child("w:p");
    // Even pages put the page number on the left, and other pages put it on the right.
    EXPECT_STREQ(p.child("w:pPr").child("w:jc").attribute("w:val").value(), type == "even" ? "left" : "right");
    EXPECT_TRUE(p.find_node([](pugi::xml_node n) {
      return std::string(n.name()) == "w:instrText" && std::string(n.text().get()).find("PAGE") != std::string::npos;
    }));
  }
  // Exactly two references: one even, one not.
  EXPECT_EQ(footers, 2);
}

}  // namespace

namespace {

// The packer runs twice on the same sources. The two outputs must match each other and the bytes
// embedded in the program.
TEST(TemplatePacking, SameSourcesGiveTheSameBytes) {
  QTemporaryDir dir;
  QString packer = QString(VELLUMARK_BINARY_DIR) + "/vellumark_packdocx";
  QString sources = QString(VELLUMARK_SOURCE_DIR) + "/resources/template";
  std::vector<std::string> packed;
  for (int i = 0; i < 2; ++i) {
    QString docx = dir.filePath(QString("free%1.kvx").arg(i));
    const ProcessResult packing = RunProcess(packer, {sources, docx, dir.filePath(QString("free%1.cpp").arg(i))});
    ASSERT_EQ(packing.exitCode, 0) << packing.err;
    QFile f(docx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    packed.push_back(f.readAll().toStdString());
    // Runs the two packings in different seconds, so any time stamp with one-second resolution
    // written into the archive would make the bytes differ.
    if (i == 0) QThread::sleep(1);  // a later time changes nothing
  }
  EXPECT_EQ(packed[0], packed[1]);
  EXPECT_EQ(packed[0], std::string(wp::EmbeddedTemplateBytes()));
}

TEST(Properties, StayInTheOrderTheSchemaGivesThem) {
  QTemporaryDir dir;
  wp::Application app;
  wp::Document doc = app.Documents().Add(WriteTemplate(dir));
  // Properties are set in an order unrelated to the schema. Changing a style also sends styles.xml
  // through the write path.
  for (int n : {2, 10, 13, 19}) {
    wp::Range r = doc.Paragraphs().Item(n).Range();
    r.InsertBefore(G("文字"));
    r.Font().SetColor(255);
    r.Font().SetSize(15);
    r.Font().SetBold(true);
    r.Font().SetName(G("黑体"));
    r.Font().SetScaling(90);
    r.ParagraphFormat().SetAlignment(wp::wdAlignParagraphCenter);
    r.ParagraphFormat().SetLineSpacing(20);
    r.ParagraphFormat().SetCharacterUnitRightIndent(1);
  }
  doc.Styles().Item(G("正文")).Font().SetBold(true);
  std::string bytes = doc.SaveToBytes();
  for (const char* part : {"word/document.xml", "word/styles.xml"}) {
    pugi::xml_document dom;
    ASSERT_TRUE(LoadPart(bytes, part, dom));
    for (auto [element, order] : {std::pair{"w:pPr", wp::ooxml::kParagraphPropertyOrder},
                                  std::pair{"w:rPr", wp::ooxml::kRunPropertyOrder}}) {
      for (const pugi::xpath_node& x : dom.select_nodes((std::string("//") + element).c_str())) {
        int last = -1;
        for (pugi::xml_node c : x.node().children()) {
          int rank = -1;
          // Each order list ends with a null entry. A child missing from the list keeps rank -1
          // and stops the test at the assertion below.
          for (int i = 0; order[i]; ++i) {
            if (std::string(order[i]) == c.name()) rank = i;
          }
          ASSERT_GE(rank, 0) << part << ": " << c.name() << " in " << element;
          // Ranks must rise strictly, so a repeated element fails too. For example, ranks 0, 3, 2
          // fail at the third child.
          EXPECT_GT(rank, last) << part << ": " << c.name() << " out of order in " << element;
          last = rank;
        }
      }
    }
    for (const pugi::xpath_node& r : dom.select_nodes("//w:r[w:rPr]")) {
      // When a run has properties, they must be its first child.
      EXPECT_STREQ(r.node().first_child().name(), "w:rPr") << part;
    }
  }
}

}  // namespace
