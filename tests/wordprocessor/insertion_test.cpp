// Word's rules for inserting text: paragraph breaks, formats carried to new
// paragraphs, insertion in front of anchors, InsertAfter at the end, and the
// paragraph numbers after each insertion.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "wordprocessor/wordprocessor.h"
#include "support/wptest.h"

using namespace wptest;

namespace {

struct InsertionCase {
  const char* name;
  int paragraph;
  bool after;          // InsertAfter instead of InsertBefore
  const char* text;    // UTF-8
  int countAfter;      // paragraphs in the document afterwards
  std::vector<std::pair<int, std::string>> texts;  // paragraph number, its text (UTF-8, no mark)
};

class InsertionRules : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(InsertionRules, GiveTheParagraphsWordGives) {
  const InsertionCase& c = GetParam();
  QTemporaryDir dir;
  wp::Application app;
  wp::Document doc = app.Documents().Add(WriteTemplate(dir));
  wp::Range range = doc.Paragraphs().Item(c.paragraph).Range();
  if (c.after) range.InsertAfter(G(c.text));
  else range.InsertBefore(G(c.text));
  EXPECT_EQ(doc.Paragraphs().Count(), c.countAfter);
  std::vector<std::string> texts = ParagraphTexts(doc);
  for (const auto& [n, text] : c.texts) EXPECT_EQ(texts.at(n - 1), text) << "paragraph " << n;
  EXPECT_EQ(doc.Shapes().Count(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Template, InsertionRules,
    ::testing::Values(
        InsertionCase{"NoBreak", 7, false, "〔2013〕5号", 19, {{7, "〔2013〕5号"}, {8, ""}}},
        InsertionCase{"OneCR", 6, false, "\r", 20, {{6, ""}, {7, ""}, {8, ""}}},
        InsertionCase{"TextAndCR", 16, false, "    （此件公开发布）\r", 20, {{16, "    （此件公开发布）"}, {17, ""}}},
        InsertionCase{"CRLFIsOneBreak", 12, false, "甲\r\n乙\r\n丙\r", 22, {{12, "甲"}, {13, "乙"}, {14, "丙"}, {15, ""}}},
        InsertionCase{"LoneLFEndsAParagraph", 12, false, "甲\n乙", 20, {{12, "甲"}, {13, "乙"}}},
        InsertionCase{"LFCRIsTwoBreaks", 12, false, "甲\n\r乙", 21, {{12, "甲"}, {13, ""}, {14, "乙"}}},
        InsertionCase{"TwoCRsAtTheEnd", 13, false, "    附件：方案\r\n\r\r", 22, {{13, "    附件：方案"}, {14, ""}, {15, ""}, {16, ""}}},
        InsertionCase{"AfterGoesToTheNextParagraphsStart", 9, true, "关于示例工作的通知", 19, {{9, ""}, {10, "关于示例工作的通知"}}},
        InsertionCase{"AfterTheLastGoesBeforeTheFinalMark", 19, true, "\r（共印30份）", 20, {{19, ""}, {20, "（共印30份）"}}},
        InsertionCase{"TabsStay", 5, false, "甲", 19, {{5, "甲\t"}}},
        InsertionCase{"LineBreakStaysInTheParagraph", 7, false, "关于示例\v工作的通知", 19, {{7, "关于示例\v工作的通知"}, {8, ""}}},
        InsertionCase{"LineBreakAfterStaysInTheParagraph", 9, true, "关于示例\v工作\v的通知", 19, {{9, ""}, {10, "关于示例\v工作\v的通知"}}}),
    [](const ::testing::TestParamInfo<InsertionCase>& info) { return std::string(info.param.name); });

class Insertion : public ::testing::Test {
 protected:
  void SetUp() override { doc_ = std::make_unique<wp::Document>(app_.Documents().Add(WriteTemplate(dir_))); }
  wp::Paragraphs P() { return doc_->Paragraphs(); }
  QTemporaryDir dir_;
  wp::Application app_;
  std::unique_ptr<wp::Document> doc_;
};

TEST_F(Insertion, NewParagraphsTakeTheFormatOfTheParagraphTheyWereMadeIn) {
  // Paragraph 12 has a first-line indent of 2 characters; the body goes in front of it.
  P().Item(12).Range().InsertBefore(G("第一段\r\n第二段\r"));
  for (int n : {12, 13, 14}) {
    EXPECT_NEAR(P().Item(n).Range().ParagraphFormat().CharacterUnitFirstLineIndent(), 2, 0.01) << n;
  }
  // Paragraph 15 (right-aligned, 4 characters right indent) keeps them for the signature.
  P().Item(17).Range().InsertBefore(G("示例县政府\r2013年11月21日"));
  EXPECT_EQ(P().Item(17).Range().ParagraphFormat().Alignment(), wp::wdAlignParagraphRight);
  EXPECT_EQ(P().Item(18).Range().ParagraphFormat().Alignment(), wp::wdAlignParagraphRight);
  EXPECT_NEAR(P().Item(17).Range().ParagraphFormat().CharacterUnitRightIndent(), 4, 0.01);
  // Paragraph 19's 14-point size goes to its new paragraphs and their text.
  int last = P().Count();
  P().Item(last).Range().InsertBefore(G("抄送：各区人民政府。\r"));
  EXPECT_DOUBLE_EQ(P().Item(last).Range().Font().Size(), 14);
}

TEST_F(Insertion, TextGoesInFrontOfTheAnchorsSoTheyStayInTheirParagraph) {
  // Paragraph 19 holds the anchors of two colophon lines.
  P().Item(19).Range().InsertBefore(G("印发机关          2013年3月6日印发"));
  P().Item(19).Range().InsertBefore(G("\r"));
  P().Item(19).Range().InsertBefore(G("抄送：各区人民政府。"));
  ASSERT_EQ(P().Count(), 20);
  EXPECT_EQ(U(P().Item(19).Range().Text()), "抄送：各区人民政府。\r");
  EXPECT_EQ(U(P().Item(20).Range().Text()), "印发机关          2013年3月6日印发\r");
  // The two lines are still anchored in the printing line's paragraph, behind its text.
  std::string xml(doc_->SaveToBytes());
  pugi::xml_document dom;
  ASSERT_TRUE(LoadPart(xml, "word/document.xml", dom));
  std::vector<pugi::xml_node> paragraphs;
  for (pugi::xml_node p : dom.child("w:document").child("w:body").children("w:p")) paragraphs.push_back(p);
  ASSERT_EQ(paragraphs.size(), 20u);
  auto anchors = [](pugi::xml_node p) {
    return p.select_nodes(".//wp:anchor").size();
  };
  EXPECT_EQ(anchors(paragraphs[18]), 0u);
  EXPECT_EQ(anchors(paragraphs[19]), 2u);
  pugi::xml_node firstRun = paragraphs[19].child("w:r");
  EXPECT_TRUE(firstRun.child("w:t")) << "the text stands before the anchors";
}

TEST_F(Insertion, ParagraphNumbersFollowEveryInsertionBottomUp) {
  // The generation fills from the bottom up: each step addresses template numbers.
  P().Item(16).Range().InsertBefore(G("    （附注）\r"));
  P().Item(15).Range().InsertBefore(G("示例县政府\r2013年11月21日"));
  P().Item(12).Range().InsertBefore(G("正文一\r\n正文二\r"));
  P().Item(11).Range().InsertBefore(G("\r各区人民政府："));
  P().Item(9).Range().InsertAfter(G("标题"));
  P().Item(7).Range().InsertBefore(G("示政〔2013〕5号"));
  P().Item(6).Range().InsertBefore(G("\r"));
  std::vector<std::string> texts = ParagraphTexts(*doc_);
  std::vector<std::string> expected = {"",  "",   "",       "",       "\t",          "",        "",
                                       "示政〔2013〕5号", "", "", "标题", "", "各区人民政府：", "正文一",
                                       "正文二", "", "", "", "示例县政府", "2013年11月21日", "    （附注）",
                                       "", "", "", ""};
  EXPECT_EQ(texts, expected);
}

TEST_F(Insertion, DeletedParagraphsGoWithTheirNumbersButNotAParagraphThatAnchorsAShape) {
  P().Item(7).Range().InsertBefore(G("示政〔2013〕5号"));
  P().Item(10).Range().InsertBefore(G("标题"));
  P().Item(9).Range().Delete();
  P().Item(2).Range().Delete();
  std::vector<std::string> texts = ParagraphTexts(*doc_);
  ASSERT_EQ(texts.size(), 17u);
  EXPECT_EQ(texts[5], "示政〔2013〕5号");
  EXPECT_EQ(texts[7], "标题");
  // Paragraph 1 anchors the mark, paragraph 7 (the template's 8) the separator.
  EXPECT_THROW(P().Item(1).Range().Delete(), VmError);
  EXPECT_THROW(P().Item(7).Range().Delete(), VmError);
  EXPECT_EQ(ParagraphTexts(*doc_).size(), 17u);
  EXPECT_EQ(doc_->Shapes().Count(), 6);
  // The saved document reads back without the deleted paragraphs.
  pugi::xml_document dom;
  ASSERT_TRUE(LoadPart(doc_->SaveToBytes(), "word/document.xml", dom));
  EXPECT_EQ(dom.select_nodes("/w:document/w:body/w:p").size(), 17u);
}

TEST_F(Insertion, FontAndParagraphFormatApplyToTheRange) {
  wp::Range title = P().Item(10).Range();
  title.InsertBefore(G("关于示例工作的通知"));
  title.Font().SetName(G("方正小标宋简体"));
  title.Font().SetSize(22);
  title.ParagraphFormat().SetAlignment(wp::wdAlignParagraphCenter);
  EXPECT_EQ(U(title.Font().Name()), "方正小标宋简体");
  EXPECT_EQ(U(title.Font().NameFarEast()), "方正小标宋简体");
  EXPECT_DOUBLE_EQ(title.Font().Size(), 22);
  EXPECT_EQ(title.ParagraphFormat().Alignment(), wp::wdAlignParagraphCenter);
  wp::Range spacer = P().Item(6).Range();
  spacer.ParagraphFormat().SetLineSpacingRule(wp::wdLineSpaceExactly);
  spacer.ParagraphFormat().SetLineSpacing(18);
  EXPECT_EQ(spacer.ParagraphFormat().LineSpacingRule(), wp::wdLineSpaceExactly);
  EXPECT_DOUBLE_EQ(spacer.ParagraphFormat().LineSpacing(), 18);
  wp::Range note = P().Item(13).Range();
  note.ParagraphFormat().SetCharacterUnitFirstLineIndent(-5);
  EXPECT_DOUBLE_EQ(note.ParagraphFormat().CharacterUnitFirstLineIndent(), -5);
  note.Font().SetBold(true);
  note.Font().SetScaling(100);
  note.Font().SetColor(10040115);
  EXPECT_TRUE(note.Font().Bold());
  EXPECT_EQ(note.Font().Color(), 10040115);
}

// A face set on some characters of a paragraph reaches those characters
// only: the runs at the span's edges are split, the text reads as before,
// the characters around keep the paragraph's face.
TEST_F(Insertion, FontOfACharacterRangeFormatsOnlyItsCharacters) {
  struct Case { const char *text; size_t first, count; const char *span, *before, *after; };
  const Case cases[] = {
      {"签发人：张三", 4, 2, "张三", "签发人：", ""},
      {"签发人：张三\t李四", 0, 3, "签发人", "", "：张三\t李四"},
      {"示政〔2026〕5号\t签发人：王五", 11, 2, "签发", "示政〔2026〕5号\t", "人：王五"},
      {"甲乙丙", 1, 1, "乙", "甲", "丙"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    wp::Range p = P().Item(7).Range();
    p.InsertBefore(G(c.text));
    p.Font().SetName(G("仿宋"));
    // Twice over the same characters: the second finds them split already.
    for (const char* face : {"黑体", "楷体"}) p.Characters(c.first, c.count).Font().SetNameFarEast(G(face));
    p.Characters(c.first, c.count).Font().SetSize(15);
    EXPECT_EQ(U(p.Characters(c.first, c.count).Text()), c.span);
    EXPECT_EQ(U(p.Characters(c.first, c.count).Font().NameFarEast()), "楷体");
    EXPECT_EQ(p.Characters(c.first, c.count).Font().Size(), 15);
    EXPECT_EQ(U(p.Text()), std::string(c.text) + "\r");
    const size_t before = std::string_view(c.before).empty() ? 0 : c.first;
    if (before) EXPECT_EQ(U(p.Characters(0, before).Font().NameFarEast()), "仿宋");
    if (*c.after) EXPECT_EQ(U(p.Characters(c.first + c.count, 1).Font().NameFarEast()), "仿宋");
    EXPECT_EQ(p.Font().NameFarEast(), "") << "the paragraph mixes two faces";
    // Saved and read back, the faces stand where they were set.
    QTemporaryDir out;
    const std::string path = out.filePath("d.docx").toStdString();
    doc_->SaveAs(path);
    wp::Document again = app_.Documents().Open(path);
    wp::Range q = again.Paragraphs().Item(7).Range();
    EXPECT_EQ(U(q.Characters(c.first, c.count).Font().NameFarEast()), "楷体");
    if (*c.after) EXPECT_EQ(U(q.Characters(c.first + c.count, 1).Font().NameFarEast()), "仿宋");
    again.Close();
    SetUp();
  }
  wp::Range p = P().Item(7).Range();
  p.InsertBefore(G("张三"));
  EXPECT_THROW(p.Characters(1, 2), VmError);
  EXPECT_THROW(p.Characters(0, 0), VmError);
  EXPECT_THROW(p.Characters(0, 1).InsertBefore(G("李")), VmError);
  EXPECT_THROW(doc_->Shapes().Item(6).TextFrame().TextRange().Characters(0, 1), VmError) << "two paragraphs";
}

// Tab stops stand in the order of their places, one at a place already
// taken replaces it, and ClearAll leaves the paragraph without any.
TEST_F(Insertion, TabStopsAreKeptInOrderOfTheirPlaces) {
  wp::ParagraphFormat f = P().Item(7).Range().ParagraphFormat();
  f.AddTabStop(300, wp::wdAlignTabLeft);
  f.AddTabStop(100.5, wp::wdAlignTabRight);
  f.AddTabStop(300, wp::wdAlignTabRight);
  EXPECT_EQ(f.TabStopPositions(), (std::vector<double>{100.5, 300}));
  EXPECT_THROW(f.AddTabStop(10, 3), VmError);
  EXPECT_THROW(f.AddTabStop(-1), VmError);
  // A paragraph made from it carries its stops.
  P().Item(7).Range().InsertBefore(G("甲\r"));
  EXPECT_EQ(P().Item(7).Range().ParagraphFormat().TabStopPositions(), (std::vector<double>{100.5, 300}));
  f.ClearAllTabStops();
  EXPECT_TRUE(P().Item(8).Range().ParagraphFormat().TabStopPositions().empty());
  // The template's own stop in paragraph 5 (2,212 twips).
  EXPECT_EQ(P().Item(5).Range().ParagraphFormat().TabStopPositions(), (std::vector<double>{110.6}));
}

// A duplicated text box: a second shape, in front of all the others, with
// the original's text and look; the original and its number unchanged.
TEST_F(Insertion, DuplicatedShapeComesLastAndLeavesTheOriginal) {
  wp::Shape mark = doc_->Shapes().Item(6);
  mark.TextFrame().TextRange().SetText(G("示例市人民政府\r示例市财政局"));
  wp::Shape copy = mark.Duplicate();
  ASSERT_EQ(doc_->Shapes().Count(), 7);
  copy.TextFrame().TextRange().SetText(G("文件"));
  copy.SetLeft(300);
  EXPECT_EQ(U(doc_->Shapes().Item(7).TextFrame().TextRange().Text()), "文件\r");
  EXPECT_EQ(U(doc_->Shapes().Item(6).TextFrame().TextRange().Text()), "示例市人民政府\r示例市财政局\r");
  EXPECT_DOUBLE_EQ(doc_->Shapes().Item(7).Left(), 300);
  EXPECT_DOUBLE_EQ(doc_->Shapes().Item(7).Width(), mark.Width());
  EXPECT_EQ(U(mark.TextFrame().TextRange().ParagraphItem(2).Text()), "示例市财政局\r");
  EXPECT_THROW(mark.TextFrame().TextRange().ParagraphItem(3), VmError);
  QTemporaryDir out;
  doc_->SaveAs(out.filePath("d.docx").toStdString());
  wp::Document again = app_.Documents().Open(out.filePath("d.docx").toStdString());
  EXPECT_EQ(again.Shapes().Count(), 7);
  EXPECT_EQ(U(again.Shapes().Item(7).TextFrame().TextRange().Text()), "文件\r");
}

TEST_F(Insertion, OutOfRangeNumbersAreRejected) {
  EXPECT_THROW(P().Item(0), VmError);
  EXPECT_THROW(P().Item(20), VmError);
  EXPECT_THROW(doc_->Shapes().Item(7), VmError);
  EXPECT_THROW(doc_->InlineShapes().Item(1), VmError);
  EXPECT_THROW(doc_->Shapes().Item(1).TextFrame().TextRange(), VmError);
}

}  // namespace

// A paragraph merged into the one before it: its text and its anchors follow
// that paragraph's own, which keeps its formatting; the shapes keep their
// order and number, and the document has one paragraph less.
TEST_F(Insertion, MergedParagraphJoinsTheOneBeforeWithItsAnchors) {
  P().Item(16).Range().InsertBefore(G("    （附注）\r"));
  P().Item(16).Range().ParagraphFormat().SetAlignment(wp::wdAlignParagraphRight);
  const int count = P().Count();
  std::vector<double> tops;
  for (int n = 1; n <= doc_->Shapes().Count(); ++n) tops.push_back(doc_->Shapes().Item(n).Top());
  // The last paragraph, which anchors shapes, and the empty ones before it.
  for (int k = 0; k < 3; ++k) P().Item(P().Count()).Range().MergeIntoPrevious();
  EXPECT_EQ(P().Count(), count - 3);
  EXPECT_EQ(ParagraphTexts(*doc_).back(), "");
  P().Item(P().Count()).Range().MergeIntoPrevious();
  EXPECT_EQ(ParagraphTexts(*doc_).back(), "    （附注）");
  EXPECT_EQ(P().Item(P().Count()).Range().ParagraphFormat().Alignment(), wp::wdAlignParagraphRight);
  ASSERT_EQ(doc_->Shapes().Count(), static_cast<int>(tops.size()));
  for (int n = 1; n <= doc_->Shapes().Count(); ++n) EXPECT_EQ(doc_->Shapes().Item(n).Top(), tops[n - 1]) << n;
  EXPECT_THROW(P().Item(1).Range().MergeIntoPrevious(), VmError);
  pugi::xml_document dom;
  ASSERT_TRUE(LoadPart(doc_->SaveToBytes(), "word/document.xml", dom));
  EXPECT_EQ(dom.select_nodes("/w:document/w:body/w:p").size(), static_cast<size_t>(count - 4));
  EXPECT_EQ(dom.select_nodes("/w:document/w:body/w:p[last()]//wp:anchor").size(), 3u);
}
