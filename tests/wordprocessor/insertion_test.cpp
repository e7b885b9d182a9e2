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
        InsertionCase{"TabsStay", 5, false, "甲", 19, {{5, "甲\t"}}}),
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

TEST_F(Insertion, OutOfRangeNumbersAreRejected) {
  EXPECT_THROW(P().Item(0), VmError);
  EXPECT_THROW(P().Item(20), VmError);
  EXPECT_THROW(doc_->Shapes().Item(7), VmError);
  EXPECT_THROW(doc_->InlineShapes().Item(1), VmError);
  EXPECT_THROW(doc_->Shapes().Item(1).TextFrame().TextRange(), VmError);
}

}  // namespace
