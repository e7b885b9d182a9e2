// The generation run end to end in the built-in word processor: requests
// in, the saved .docx read back and checked paragraph by paragraph.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/entryrules.h"
#include "barcode/barcodehandoff.h"
#include "platform/files.h"

#include <cmath>
#include <filesystem>
#include <functional>

#include "generation/previewrun.h"
#include "support/generationtesthost.h"
#include "support/wptest.h"

namespace {

const char* kFullRequest = R"({
  "secrecyLevel": "秘密", "urgency": "特急", "agencyCode": "示政", "numberYear": "2026", "serialNumber": "5",
  "dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日", "title": "关于示例工作的通知",
  "mainRecipients": "各区人民政府", "copyRecipients": "市委办公厅", "attachmentNames": ["方案", "名单", "附表"],
  "attachmentPaths": ["a.txt", "", "c.txt"], "note": "此件公开发布", "body": "甲\n\t 乙  \n丙",
  "printingDate": "  2026年3月5日印发", "copies": "30"})";

std::string Spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

double TwipsOfMillimetres(double mm) { return mm * 72.0 / 25.4 * 20.0; }

// The texts of the document's last `count` paragraphs that hold any.
std::vector<std::string> LastTexts(const Docx& d, size_t count) {
  std::vector<std::string> texts;
  for (auto p = d.paragraphs.rbegin(); p != d.paragraphs.rend() && texts.size() < count; ++p)
    if (!p->text.empty()) texts.insert(texts.begin(), p->text);
  return texts;
}

}  // namespace

class GenerationRun : public ::testing::Test, public GenerationFixture {};

TEST_F(GenerationRun, FullDocumentTopToBottom) {
  WriteFile("a.txt", "a1\na2\n");
  WriteFile("c.txt", "c1");
  auto r = Generate(kFullRequest);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.outcome, GenerationOutcome::Completed);
  ASSERT_TRUE(r.docx);
  const std::vector<std::string> expected = {
      "", "秘  密", "特  急", "", "\t", "", "", "示政〔2026〕5号", "", "", "关于示例工作的通知", "",
      "各区人民政府：", "甲", "乙", "丙", "", "附件：1.方案", "2.名单", "3.附表", "", "",
      "示例市人民政府", "2026年3月5日", "    （此件公开发布）", "", "附件1：方案", "", "a1", "a2", "",
      "附件3：附表", "", "c1", "", "", "", "抄送：市委办公厅。", "",
      "示例市人民政府办公厅\t  2026年3月5日印发", "", "（共印30份）", "", ""};
  EXPECT_EQ(r.docx->Texts(), expected);
  const Docx& d = *r.docx;
  // Head block: markings in 黑体, the spacer at exactly 18 points, the number centred.
  EXPECT_EQ(d.P(2).eastAsiaFont, "黑体");
  EXPECT_EQ(d.P(3).eastAsiaFont, "黑体");
  EXPECT_EQ(d.P(6).lineRule, "exact");
  EXPECT_EQ(d.P(6).lineTwips, 360);
  EXPECT_EQ(d.P(8).alignment, "center");
  // Title: centred, in the title font at 22 points.
  EXPECT_EQ(d.P(11).alignment, "center");
  EXPECT_EQ(d.P(11).eastAsiaFont, "方正小标宋简体");
  EXPECT_EQ(d.P(11).size, 22);
  // Body: trimmed lines with a first-line indent of 2 characters, and the
  // empty template paragraph below them.
  for (int n : {14, 15, 16, 17}) EXPECT_NEAR(d.P(n).firstLineChars, 2, 0.02) << n;
  // Attachment note: names 6 characters in, "附件" hanging to 2, the later
  // numbers to 5.
  for (int n : {18, 19, 20}) EXPECT_NEAR(d.P(n).leftChars, 6, 0.02) << n;
  EXPECT_NEAR(d.P(18).firstLineChars, -4, 0.02);
  for (int n : {19, 20}) EXPECT_NEAR(d.P(n).firstLineChars, -1, 0.02) << n;
  // Signature: the authority's line and the date's right-aligned, the
  // date four characters in, the authority centred over it.
  EXPECT_EQ(d.P(23).alignment, "right");
  EXPECT_NEAR(d.P(23).rightChars, 4.5, 0.02);
  EXPECT_EQ(d.P(24).alignment, "right");
  EXPECT_NEAR(d.P(24).rightChars, 4, 0.02);
  // Attachment pages: headings in 黑体, text indented 2 characters.
  EXPECT_EQ(d.P(27).eastAsiaFont, "黑体");
  EXPECT_EQ(d.P(32).eastAsiaFont, "黑体");
  for (int n : {29, 30, 34}) EXPECT_NEAR(d.P(n).firstLineChars, 2, 0.02) << n;
  // Colophon: 14 points; copy-to at 100 % width; copies right-aligned.
  // Between and under its lines the hairlines of its rules, and under it
  // the frame's empty tail and the anchor that the frame stands on.
  EXPECT_EQ(d.P(38).scaling, 100);
  EXPECT_EQ(d.P(40).size, 14);
  EXPECT_EQ(d.P(42).alignment, "right");
  // The colophon lines anchored in template paragraph 19 moved with it to
  // the printing line; the upper one stays in template paragraph 18.
  EXPECT_EQ(d.P(37).anchors, 1);
  EXPECT_EQ(d.P(40).anchors, 2);
  EXPECT_EQ(d.P(1).anchors, 2);
  EXPECT_EQ(d.P(9).anchors, 1);
  // A secret document without a copy number: the one warning.
  EXPECT_EQ(r.host->Warnings(), std::vector<std::string>{"涉密公文应当标注份号"});
}

TEST_F(GenerationRun, HeadBlockMarkings) {
  struct Case { const char *layout, *level, *period, *urgency, *p2, *p3; };
  const Case cases[] = {
      {"", "秘密", "", "特急", "秘  密", "特  急"}, {"", "秘密", "1年", "特急", "秘密★1年", "特急"},
      {"", "", "1年", "特急", "特急", ""},          {"", "", "", "急件", "急  件", ""},
      {"", "内部", "", "特急", "", "特  急"},
      // The standard's words in its layout.
      {"2012", "", "", "加急", "加  急", ""},       {"2012", "机密", "5年", "加急", "机密★5年", "加急"},
      {"2012", "", "", "特急", "特  急", ""},
  };
  for (const auto& c : cases) {
    SetKey("bs", c.layout);
    // Typed into the window's boxes: a request file refuses such a level,
    // the window does not.
    adjustRequest = [&](DocumentRequest& request) {
      request.secrecyLevel = G(c.level);
      request.secrecyPeriod = G(c.period);
      request.urgency = G(c.urgency);
    };
    auto r = Generate("{}");
    ASSERT_TRUE(r.docx) << r.error;
    EXPECT_EQ(r.docx->P(2).text, c.p2) << c.level << c.period << c.urgency;
    EXPECT_EQ(r.docx->P(3).text, c.p3) << c.level << c.period << c.urgency;
    EXPECT_EQ(r.docx->P(2).eastAsiaFont, "黑体");
    EXPECT_EQ(r.docx->P(3).eastAsiaFont, "黑体");
  }
}

TEST_F(GenerationRun, UrgencyTheLayoutDoesNotOfferStopsTheRunBeforeAnythingIsUsed) {
  struct Case { const char *layout, *urgency, *error; };
  const Case cases[] = {
      {"2012", "急件", "紧急程度“急件”不能用于GB/T 9704-2012版式，可选：特急、加急。文档未生成。"},
      {"", "加急", "紧急程度“加急”不能用于模板版式，可选：急件、特急。文档未生成。"},
      {"", "急", "紧急程度“急”不能用于模板版式，可选：急件、特急。文档未生成。"},
  };
  for (const auto& c : cases) {
    SetKey("bs", c.layout);
    Ini().WriteString("jg", G("示政"), "7");
    adjustRequest = [&](DocumentRequest& request) { request.urgency = G(c.urgency); };
    auto r = Generate(R"({"agencyCode": "示政", "serialNumber": "8"})");
    EXPECT_EQ(r.error, c.error) << c.urgency;
    EXPECT_FALSE(r.docx) << c.urgency;
    // The serial number was not used up.
    EXPECT_EQ(Ini().ReadString("jg", G("示政"), ""), "7") << c.urgency;
  }
}

TEST_F(GenerationRun, EmptyRequestGivesPlaceholdersAndAnEmptyNumber) {
  auto r = Generate(R"({"numberYear": ""})");
  ASSERT_TRUE(r.docx) << r.error;
  const Docx& d = *r.docx;
  EXPECT_EQ(d.P(8).text, "〔〕号");
  EXPECT_EQ(d.P(8).alignment, "center");
  EXPECT_EQ(d.P(11).text, "[此处输入文件标题]");
  EXPECT_EQ(d.P(11).alignment, "center");
  EXPECT_EQ(d.P(13).text, "[此处输入主送机关]：");
  EXPECT_EQ(d.P(14).text, "[此处输入正文内容]");
  EXPECT_NEAR(d.P(14).firstLineChars, 2, 0.02);
  // Nothing for attachments, note, copies or copy-to: 19 template
  // paragraphs, the spacer, the recipients' empty line and the body; and
  // with the colophon the hairline of the rule under the printing line,
  // the frame's tail and its anchor.
  EXPECT_EQ(d.paragraphs.size(), 19u + 3u + 1u + 3u);
  EXPECT_EQ(LastTexts(d, 1).front().substr(0, 30), "示例市人民政府办公厅");
  // Spelling is not checked as the user types: the document hides its marks.
  EXPECT_NE(ReadZipPart(Path("out.docx"), "word/settings.xml").find("<w:hideSpellingErrors"), std::string::npos);
}

// The signature block's lines right-aligned, placed by their right
// indents alone (no padding), the date four characters in when the
// authority is not shorter, both two characters in when it is.
TEST_F(GenerationRun, SignatureBlockLayouts) {
  struct Case { const char *authority, *year, *month, *day; double authorityIndent, dateIndent; const char* date; };
  const Case cases[] = {
      {"示例县政府", "二○一三年", "十一月", "二十一日", 2, 2, "2013年11月21日"},
      {"示例市人民政府", "二○一三年", "十一月", "二十一日", 5, 4, "2013年11月21日"},
      {"示例市人民政府", "二○一三年", "三月", "五日", 4.5, 4, "2013年3月5日"},
      {"示例市人民政府", "二〇二六年", "3月", "5", 4, 4, "2026年3月5"},
  };
  for (const auto& c : cases) {
    SetProfile(c.authority);
    auto r = Generate(std::string("{\"dateYear\": \"") + c.year + "\", \"dateMonth\": \"" + c.month + "\", \"dateDay\": \"" +
                 c.day + "\"}");
    ASSERT_TRUE(r.docx) << r.error;
    const Docx& d = *r.docx;
    const int line = d.Find(c.authority);
    ASSERT_GT(line, 0) << c.authority << c.month;
    EXPECT_EQ(d.P(line + 1).text, c.date);
    EXPECT_EQ(d.P(line).alignment, "right");
    EXPECT_EQ(d.P(line + 1).alignment, "right");
    EXPECT_NEAR(d.P(line).rightChars, c.authorityIndent, 0.02) << c.authority << c.month;
    EXPECT_NEAR(d.P(line + 1).rightChars, c.dateIndent, 0.02) << c.authority << c.month;
    // The mark names the profile.
    EXPECT_EQ(d.shapes.back().text, std::string(c.authority) + "文件");
  }
}

// The attachment note below the body's one empty line, one paragraph a
// line with hanging indents ("附件" two characters in, a long name's next
// line under its first character), and the template's two empty lines
// under it.
TEST_F(GenerationRun, AttachmentNoteForOneAndForSeveral) {
  auto one = Generate(R"({"attachmentNames": ["实施方案"]})");
  ASSERT_TRUE(one.docx) << one.error;
  int at = one.docx->Find("附件：实施方案");
  ASSERT_GT(at, 0);
  EXPECT_EQ(one.docx->P(at - 1).text, "");  // template paragraph 12
  EXPECT_NE(one.docx->P(at - 2).text, "");
  EXPECT_NEAR(one.docx->P(at).firstLineChars, -3, 0.02);
  EXPECT_NEAR(one.docx->P(at).leftChars, 5, 0.02);
  EXPECT_EQ(one.docx->P(at + 1).text, "");
  EXPECT_EQ(one.docx->P(at + 2).text, "");
  EXPECT_NE(one.docx->P(at + 3).text, "");  // the signature

  auto three = Generate(R"({"attachmentNames": ["甲", "乙", "丙"]})");
  ASSERT_TRUE(three.docx) << three.error;
  at = three.docx->Find("附件：1.甲");
  ASSERT_GT(at, 0);
  EXPECT_EQ(three.docx->P(at - 1).text, "");
  EXPECT_NE(three.docx->P(at - 2).text, "");
  EXPECT_EQ(three.docx->P(at + 1).text, "2.乙");
  EXPECT_EQ(three.docx->P(at + 2).text, "3.丙");
  EXPECT_NEAR(three.docx->P(at).firstLineChars, -4, 0.02);
  for (int n = at; n <= at + 2; ++n) EXPECT_NEAR(three.docx->P(n).leftChars, 6, 0.02);
  for (int n = at + 1; n <= at + 2; ++n) EXPECT_NEAR(three.docx->P(n).firstLineChars, -1, 0.02);
  EXPECT_EQ(three.docx->P(at + 3).text, "");
  EXPECT_EQ(three.docx->P(at + 4).text, "");
  EXPECT_NE(three.docx->P(at + 5).text, "");
}

// Every line of an attachment page that shows text is indented two
// characters, also where a paragraph of the file holds a line break of its
// own and so becomes two lines; empty lines carry no indent.
TEST_F(GenerationRun, AttachmentTextLinesAreIndentedTwoCharacters) {
  WriteFile("breaks.docx", wptest::MinimalDocx(
                               R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                               R"(<w:body><w:p><w:r><w:t>甲&#10;乙</w:t></w:r></w:p><w:p/><w:p><w:r><w:t>丙</w:t></w:r></w:p>)"
                               R"(<w:p><w:r><w:t>丁&#13;</w:t></w:r></w:p></w:body></w:document>)"));
  auto r = Generate(R"({"attachmentNames": ["文档"], "attachmentPaths": ["breaks.docx"]})");
  ASSERT_TRUE(r.docx) << r.error;
  const Docx& d = *r.docx;
  const int heading = d.Find("附件1：文档");
  ASSERT_GT(heading, 0);
  const std::vector<std::string> expected = {"", "甲", "乙", "", "丙", "丁", ""};
  for (size_t i = 0; i < expected.size(); ++i) {
    const int n = heading + 1 + static_cast<int>(i);
    EXPECT_EQ(d.P(n).text, expected[i]) << n;
    EXPECT_NEAR(d.P(n).firstLineChars, expected[i].empty() ? 0 : 2, 0.02) << expected[i];
  }
}

TEST_F(GenerationRun, AttachmentPagesInSlotOrder) {
  WriteFile("plan.TXT", "a\r\nb\r\n");
  WriteFile("gbk.txt", G("第一行\r\n第二行"));
  WriteFile("utf8.txt", "\xEF\xBB\xBF第三行");
  {  // A word-processor document: ideographic spaces at the start go.
    wp::Application app;
    wp::Document doc = app.Documents().Add();
    doc.Paragraphs().Item(1).Range().InsertBefore(G("　　首行\r　 次行\r\t尾行 "));
    doc.SaveAs(Path("doc.docx"));
    app.Quit();
  }
  auto r = Generate(R"({"body": "正文。", "attachmentNames": ["甲", "方案", "", "名单", "文档", "", "", "", "", "末"],
                   "attachmentPaths": ["gbk.txt", "plan.TXT", "", "utf8.txt", "doc.docx", "", "missing.txt",
                                       "", "", "gone.doc"]})");
  ASSERT_TRUE(r.docx) << r.error;
  const Docx& d = *r.docx;
  const int first = d.Find("附件1：甲");
  ASSERT_GT(first, 0);
  const std::vector<std::string> expected = {
      "", "附件1：甲", "", "第一行", "第二行", "", "附件2：方案", "", "a", "b", "", "附件4：名单", "", "第三行",
      "", "附件5：文档", "", "首行", " 次行", "尾行", "", "附件7：", "", "", "", "附件10：末", "", "", "", "", ""};
  std::vector<std::string> pages;
  for (int n = first - 1; n <= static_cast<int>(d.paragraphs.size()) && pages.size() < expected.size(); ++n)
    pages.push_back(d.P(n).text);
  EXPECT_EQ(pages, expected);
  // Each file that cannot be opened is named once, before the run, in slot
  // order; the run does not name it again.
  ASSERT_EQ(r.host->Warnings().size(), 2u);
  const char* const named[][2] = {{"附件7：（", "missing.txt"}, {"附件10：末（", "gone.doc"}};
  for (int k = 0; k < 2; ++k) {
    const std::string& warning = r.host->Warnings()[static_cast<size_t>(k)];
    EXPECT_EQ(warning.find(named[k][0]), 0u) << warning;
    EXPECT_NE(warning.find(Path(named[k][1])), std::string::npos) << warning;
    EXPECT_NE(warning.find("No such file or directory"), std::string::npos) << warning;
  }
  EXPECT_EQ(r.outcome, GenerationOutcome::Completed);
}

// Attachment files whose bytes show that they cannot be read are named
// before any number is taken, with their reason, as a missing one is:
// cancelled, nothing is stored; gone on with, the run does not name them
// again.
TEST_F(GenerationRun, AttachmentsThatAreNoDocumentOrNoTextAreNamedBeforeTheRun) {
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  WriteFile("picture.docx", png);
  WriteFile("picture.png", png);
  WriteFile("empty.doc", "");
  WriteFile("program.txt", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10));
  ASSERT_TRUE(std::filesystem::create_directory(Path("folder.docx")));
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"picture.docx", "不是文档（Word 97-2003、RTF、Office Open XML 或 OpenDocument）"},
      {"picture.png", "不是文档（Word 97-2003、RTF、Office Open XML 或 OpenDocument）"},
      {"empty.doc", "不是文档（Word 97-2003、RTF、Office Open XML 或 OpenDocument）"},
      {"program.txt", "不是文本文件（UTF-8、UTF-16 或 GBK）"},
      {"folder.docx", "不是普通文件"},
  };
  std::string names, paths;
  for (const Case& c : cases) {
    names += std::string(names.empty() ? "" : ", ") + "\"" + c.file + "\"";
    paths += std::string(paths.empty() ? "" : ", ") + "\"" + Path(c.file) + "\"";
  }
  const std::string request = R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "5", "body": "正文。",)"
                              R"( "attachmentNames": [)" + names + R"(], "attachmentPaths": [)" + paths + "]}";
  goOnDespiteWarnings = false;
  auto cancelled = Generate(request);
  EXPECT_EQ(cancelled.outcome, GenerationOutcome::Cancelled) << cancelled.error;
  EXPECT_EQ(Ini().ReadString("jg", G("示政"), ""), "");
  ASSERT_EQ(cancelled.host->askedWarnings.size(), 1u);
  const std::vector<std::string>& asked = cancelled.host->askedWarnings[0];
  ASSERT_EQ(asked.size(), std::size(cases)) << ::testing::PrintToString(asked);
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].file);
    EXPECT_EQ(asked[k], "附件" + std::to_string(k + 1) + "：" + cases[k].file + "（" + Path(cases[k].file) +
                            "）无法读取：" + cases[k].reason + "。其附件页将只有标题。");
  }
  goOnDespiteWarnings = true;
  auto made = Generate(request);
  ASSERT_TRUE(made.docx) << made.error;
  EXPECT_EQ(made.host->printed, asked);
  EXPECT_GT(made.docx->Find("附件5：folder.docx"), 0);
}

TEST_F(GenerationRun, ColophonLines) {
  struct Case { const char* json; std::vector<std::string> tail; };
  const Case cases[] = {
      {R"({"printingDate": "2024年10月12日印发"})", {"示例市人民政府办公厅\t2024年10月12日印发"}},
      {R"({"printingDate": "2024年10月12日印发", "copies": "30", "copyRecipients": "各区人民政府"})",
       {"抄送：各区人民政府。", "示例市人民政府办公厅\t2024年10月12日印发", "（共印30份）"}},
  };
  for (const auto& c : cases) {
    auto r = Generate(c.json);
    ASSERT_TRUE(r.docx) << r.error;
    EXPECT_EQ(LastTexts(*r.docx, c.tail.size()), c.tail) << c.json;
  }
  // Without the key `name` the line begins with 印发机关.
  Ini().DeleteKey(profileName, "name");
  auto r = Generate(R"({"printingDate": "2024年10月12日印发"})");
  ASSERT_TRUE(r.docx);
  const int printingLine = r.docx->Find("印发机关\t2024年10月12日印发");
  ASSERT_GT(printingLine, 0);
  // The date at a right tab stop on the line's right end: the type area's
  // right edge less the paragraph's right indent.
  const DocxParagraph& printing = r.docx->P(printingLine);
  EXPECT_EQ(printing.alignment, "left");
  ASSERT_EQ(printing.tabs.size(), 1u);
  EXPECT_EQ(printing.tabs[0].first, "right");
  EXPECT_NEAR(printing.tabs[0].second, TwipsOfMillimetres(210 - 28 - 26) - printing.rightTwips, 2);
}

TEST_F(GenerationRun, MarkSeparatorLineMarginsAndBaseStyle) {
  struct Case { bool blue; const char* hxcx; const char* wtkd; const char* colour; const char* weightEmu; double widthMm; };
  const Case cases[] = {
      {false, nullptr, nullptr, "FF0000", "15875", 150},
      {true, "12", "160", "333399", "0", 160},
      {false, "0", "abc", "FF0000", "38100", 150},
  };
  for (const auto& c : cases) {
    SetKey("fwblue", c.blue ? "1" : "0");
    if (c.hxcx) SetKey("hxcx", c.hxcx);
    if (c.wtkd) SetKey("wtkd", c.wtkd);
    auto r = Generate("{}");
    ASSERT_TRUE(r.docx) << r.error;
    const Docx& d = *r.docx;
    ASSERT_EQ(d.shapes.size(), 6u);
    const DocxShape& mark = d.shapes.back();
    EXPECT_TRUE(mark.textBox);
    EXPECT_EQ(mark.text, "示例市人民政府文件");
    EXPECT_EQ(mark.font, "方正小标宋简体");
    EXPECT_EQ(mark.fontHalfPoints, 88);
    EXPECT_EQ(mark.scaling, 75);
    EXPECT_FALSE(mark.bold);
    EXPECT_EQ(mark.alignment, "distribute");
    EXPECT_TRUE(mark.lineHidden);
    EXPECT_NEAR(static_cast<double>(mark.width), c.widthMm * 10000 / 3527 * 12700, 127);
    EXPECT_EQ(mark.fontColour, c.blue ? "333399" : "FF0000");
    const DocxShape& line = d.shapes.front();
    EXPECT_EQ(line.lineWidth, c.weightEmu);
    EXPECT_EQ(line.lineColour, c.colour);
  }
  // Bold, size and scaling from the profile.
  SetKey("fwbold", "1");
  SetKey("fontsize", "40");
  SetKey("fontbl", "80");
  SetKey("zwsize", "18");
  SetKey("left", "30");
  auto r = Generate("{}");
  ASSERT_TRUE(r.docx) << r.error;
  EXPECT_TRUE(r.docx->shapes.back().bold);
  EXPECT_EQ(r.docx->shapes.back().fontHalfPoints, 80);
  EXPECT_EQ(r.docx->shapes.back().scaling, 80);
  auto margin = [&](const char* side) {
    return r.docx->xml.select_node((std::string("/w:document/w:body/w:sectPr/w:pgMar/@w:") + side).c_str())
        .attribute()
        .as_double();
  };
  EXPECT_NEAR(margin("top"), TwipsOfMillimetres(37), 1);
  EXPECT_NEAR(margin("bottom"), TwipsOfMillimetres(35), 1);
  EXPECT_NEAR(margin("left"), TwipsOfMillimetres(30), 1);
  EXPECT_NEAR(margin("right"), TwipsOfMillimetres(26), 1);
  pugi::xml_document styles;
  std::string bytes = ReadZipPart(Path("out.docx"), "word/styles.xml");
  ASSERT_TRUE(styles.load_buffer(bytes.data(), bytes.size()));
  pugi::xml_node normal = styles.select_node("//w:style[@w:type='paragraph'][@w:default='1']").node();
  EXPECT_EQ(std::string(normal.child("w:rPr").child("w:sz").attribute("w:val").value()), "36");
  EXPECT_EQ(std::string(normal.child("w:rPr").child("w:rFonts").attribute("w:eastAsia").value()), "仿宋_GB2312");
}

TEST_F(GenerationRun, BarcodePictureIsTheLastShapeAndTheMarkStaysInItsBox) {
  SetKey("tmbh", "ZX000999");
  auto r = Generate(R"({"title": "关于示例工作的通知", "agencyCode": "示政", "serialNumber": "5"})", true);
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.docx);
  const Docx& d = *r.docx;
  ASSERT_EQ(d.shapes.size(), 7u);
  const DocxShape& picture = d.shapes.back();
  EXPECT_TRUE(picture.picture);
  EXPECT_TRUE(picture.locked);
  // Centred on the A4 page (11,906 × 16,838 twips), its bottom edge 6 mm
  // above the page's bottom edge, its top below the type area (35 mm
  // bottom margin).
  EXPECT_EQ(picture.vFrom, "page");
  EXPECT_EQ(picture.hFrom, "page");
  EXPECT_NEAR(picture.hOffset + picture.width / 2.0, 11906 * 635 / 2.0, 2);
  const long long height =
      d.xml.select_node("(//wp:anchor[.//pic:pic])[last()]/wp:extent").node().attribute("cy").as_llong();
  EXPECT_GT(height, 0);
  EXPECT_NEAR(picture.vOffset + height, 16838 * 635 - 6 * 36000, 2);
  EXPECT_GE(picture.vOffset, 16838 * 635 - 35 * 36000);
  EXPECT_EQ(d.P(picture.paragraph).text.substr(0, 30), "示例市人民政府办公厅");
  EXPECT_EQ(d.shapes[5].text, "示例市人民政府文件");
  EXPECT_EQ(d.shapes[5].fontHalfPoints, 88);
  // The record as "下一步 >>" would store it; the next run proposes the next number.
  EXPECT_EQ(r.host->ConfirmedRecord().number, "ZX001000");
  EXPECT_EQ(cp936::ToUtf8(r.host->ConfirmedRecord().kind), "通知");
  EXPECT_EQ(Ini().ReadString(profileName, "tmbh", ""), "ZX001000");
  EXPECT_EQ(Ini().ReadString(profileName, "zzdw", ""), G("示例市人民政府办公厅"));
  auto next = Generate(R"({"barcodeRecord": {"maker": "制作单位"}})", true);
  ASSERT_TRUE(next.docx) << next.error;
  EXPECT_EQ(next.host->lastPrefill.number, "ZX001001");
  EXPECT_EQ(Ini().ReadString(profileName, "zzdw", ""), G("制作单位"));
}

TEST_F(GenerationRun, BarcodeRecordFromTheRequestIsChecked) {
  // No stored number: the prefill's empty number fails the first check and
  // nothing is stored or written.
  auto r = Generate(R"({"agencyCode": "示政", "serialNumber": "7"})", true);
  EXPECT_EQ(r.error, "注意：条码编号不能少于8个字符！（barcodeRecord.number）");
  EXPECT_FALSE(r.docx);
  EXPECT_FALSE(r.host->stoppedWithDocument);
  EXPECT_EQ(Ini().ReadString(profileName, "tmbh", "missing"), "missing");
  // A run that wrote no document stores no serial number.
  EXPECT_EQ(Ini().ReadString("jg", G("示政"), ""), "");
  r = Generate(R"({"barcodeRecord": {"number": "AB-12345678", "date": "2026"}})", true);
  EXPECT_EQ(r.error, "注意：成文日期字段长度有误！（barcodeRecord.date）");
  r = Generate(R"({"barcodeRecord": {"number": "AB-12345678"}})", true);
  ASSERT_TRUE(r.docx) << r.error;
  EXPECT_EQ(Ini().ReadString(profileName, "tmbh", ""), "AB-12345678");
}

TEST_F(GenerationRun, ErrorsStopTheRunAtTheirStep) {
  // A top margin that is not a whole number: left, right and the base font
  // are set, nothing after.
  SetKey("left", "30");
  SetKey("zwsize", "18");
  SetKey("top", "37.5");
  auto r = Generate(R"({"title": "标题"})");
  EXPECT_EQ(r.error, "'37.5' is not a valid integer value");
  ASSERT_TRUE(r.stopped);
  EXPECT_FALSE(r.docx);
  EXPECT_EQ(r.stopped->paragraphs.size(), 19u);
  EXPECT_NEAR(r.stopped->xml.select_node("//w:pgMar/@w:left").attribute().as_double(), TwipsOfMillimetres(30), 1);
  SetKey("top", "37");

  // A title size that is not a whole number: the title and its font are
  // written, its alignment and the head block are not.
  SetKey("btsize", "abc");
  r = Generate(R"({"title": "标题", "agencyCode": "示政", "secrecyLevel": "秘密"})");
  EXPECT_EQ(r.error, "'abc' is not a valid integer value");
  ASSERT_TRUE(r.stopped);
  const int title = r.stopped->Find("标题");
  ASSERT_EQ(title, 10);
  EXPECT_EQ(r.stopped->P(title).eastAsiaFont, "方正小标宋简体");
  EXPECT_EQ(r.stopped->P(title).alignment, "");
  EXPECT_EQ(r.stopped->Find("示政〔2026〕号"), 0);
  EXPECT_EQ(r.stopped->P(2).text, "");
  SetKey("btsize", "22");

  // A mark size that is empty: the mark's text and font are set, the line is not.
  SetKey("hxcx", "0");
  SetKey("fontsize", "");
  r = Generate("{}");
  EXPECT_EQ(r.error, "'' is not a valid integer value");
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->shapes.back().text, "示例市人民政府文件");
  EXPECT_EQ(r.stopped->shapes.front().lineWidth, "15875");

  // A mark scaling that is not a whole number: the size is set, the line is not.
  SetKey("fontsize", "40");
  SetKey("fontbl", "7.5");
  r = Generate("{}");
  EXPECT_EQ(r.error, "'7.5' is not a valid integer value");
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->shapes.back().fontHalfPoints, 80);
  EXPECT_EQ(r.stopped->shapes.front().lineWidth, "15875");
}

// A template that is missing or is not the template stops the run before
// anything is stored or made, with a message that names it and says how to
// get it back.
TEST_F(GenerationRun, DamagedTemplateIsNamedBeforeAnythingIsStored) {
  wp::Application blank;
  const std::string notTheTemplate = blank.Documents().Add("").SaveToBytes();
  const std::string deleteIt = "请删除该文件，程序下次启动时会重新写出模板。";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string folder;
    const char* reason;
    std::string restore;
  };
  const Case cases[] = {
      {"missing from the 党委 folder", [] {}, Path("dang"), "No such file or directory",
       "请把完好的模板文件 free.kvx（可从数据文件夹 " + dir.path().toStdString() + " 复制）放入 " + Path("dang") + "。"},
      {"not a zip package", [&] { WriteFile("free.kvx", "just some text"); }, dir.path().toStdString(),
       "not a Word document", deleteIt},
      {"a document that is not the template", [&] { WriteFile("free.kvx", notTheTemplate); }, dir.path().toStdString(),
       "it needs at least 19 and 6", deleteIt},
      {"a link to a device",
       [&] {
         std::remove(Path("free.kvx").c_str());
         ASSERT_EQ(::symlink("/dev/zero", Path("free.kvx").c_str()), 0);
       },
       dir.path().toStdString(), "not an ordinary file", deleteIt},
  };
  for (const Case& c : cases) {
    c.arrange();
    session.templateFolder = c.folder;
    auto r = Generate(R"({"agencyCode": "示政", "serialNumber": "9"})");
    EXPECT_EQ(r.error.rfind("模板文件 free.kvx 缺失或已损坏，无法生成公文（" + c.folder + "/free.kvx）：", 0), 0u)
        << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.restore), std::string::npos) << c.what << ": " << r.error;
    EXPECT_FALSE(r.host->stoppedWithDocument) << c.what;
    EXPECT_FALSE(r.docx) << c.what;
    EXPECT_EQ(Ini().ReadString("jg", G("示政"), "<none>"), "<none>") << c.what;
  }
}

TEST_F(GenerationRun, BarcodeNumberWithoutTrailingDigitsStopsBeforeTheBarcodeWindow) {
  SetKey("tmbh", "ABC");
  auto r = Generate(R"({"agencyCode": "示政", "serialNumber": "3"})", true);
  EXPECT_EQ(r.error, "'' is not a valid integer value");
  EXPECT_FALSE(r.host->barcodeAsked);
  EXPECT_FALSE(r.host->stoppedWithDocument);
  EXPECT_EQ(Ini().ReadString("jg", G("示政"), ""), "");
  EXPECT_EQ(Ini().ReadString(profileName, "tmbh", ""), "ABC");
}

TEST_F(GenerationRun, StoresOnlySerialNumbersTheNextProposalReadsBack) {
  struct Case { const char* serial; const char* stored; const char* proposed; };
  const Case cases[] = {
      // (Serial numbers that are not digits are refused before the run.)
      {"13", "13", "14"},  {"", "7", "8"},  {"2147483648", "7", "8"},  // past the proposal's whole numbers
  };
  for (const auto& c : cases) {
    Ini().WriteString("jg", G("示政"), "7");
    auto r = Generate(std::string(R"({"agencyCode": "示政", "serialNumber": ")") + c.serial + R"("})");
    EXPECT_EQ(r.error, "") << c.serial;
    EXPECT_EQ(Ini().ReadString("jg", G("示政"), ""), c.stored) << c.serial;
    EXPECT_EQ(ProposeSerialNumber(session.settingsPath, G("示政")), c.proposed) << c.serial;
  }
}

TEST_F(GenerationRun, AgencyCodeWithStrayBlanksStoresUnderTheCodeItself) {
  for (const char* code : {"示政 ", " 示政", "示政"}) {
    auto r = Generate(std::string(R"({"agencyCode": ")") + code + R"(", "serialNumber": "21"})");
    EXPECT_EQ(r.error, "") << code;
    EXPECT_EQ(ProposeSerialNumber(session.settingsPath, G("示政")), "22") << code;
  }
  // One line for the code, however often it was stored.
  const std::string file = ReadFileBytes(session.settingsPath).value_or("");
  size_t lines = 0;
  for (size_t at = file.find(G("示政=")); at != std::string::npos; at = file.find(G("示政="), at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << file;
}

TEST_F(GenerationRun, NoProfileStopsBeforeTheSerialNumberIsStored) {
  Ini().DeleteKey("kvx", "fwjg");
  auto r = Generate(R"({"agencyCode": "示政", "serialNumber": "12"})", true);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.outcome, GenerationOutcome::NoProfile);
  EXPECT_TRUE(r.host->noProfile);
  EXPECT_FALSE(r.host->barcodeAsked);
  EXPECT_FALSE(r.docx);
  ASSERT_FALSE(r.host->printed.empty());
  EXPECT_EQ(r.host->printed[0].substr(0, std::string("请先设置发文单位信息！").size()), "请先设置发文单位信息！");
  EXPECT_EQ(Ini().ReadString("jg", G("示政"), "<none>"), "<none>");
}

// The barcode number issued on confirmation, against what the settings file
// holds at that moment: another run may have issued numbers since the
// proposal was made, or the proposal may come from further ahead.
TEST(BarcodeNumberIssue, ProposalOrTheNumberAfterTheStoredOneWhicheverIsLater) {
  struct Case { const char* stored; const char* proposed; const char* confirmed; const char* issued; };
  const Case cases[] = {
      {"ZX00000100", "ZX00000101", "ZX00000101", "ZX00000101"},  // nobody came between
      {"ZX00000105", "ZX00000101", "ZX00000101", "ZX00000106"},  // other runs issued up to 105
      {"ZX00000050", "ZX00000101", "ZX00000101", "ZX00000101"},  // the proposal is further ahead
      {"ZX99", "ZX100", "ZX100", "ZX100"},
      {"ZX0999", "ZX0100", "ZX0100", "ZX1000"},
      {nullptr, "ZX00000101", "ZX00000101", "ZX00000101"},       // nothing stored
      {"AB0009", "ZX00000101", "ZX00000101", "ZX00000101"},      // another series
      {"ABC", "ZX00000101", "ZX00000101", "ZX00000101"},         // no number stored
      {"ZX00000105", "ZX00000101", "ZX00000090", "ZX00000090"},  // the user's own number
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("kvx.ini").toStdString();
    IniFile ini(path);
    ini.WriteString("kvx", "fwjg", "P");
    if (c.stored) ini.WriteString("P", "tmbh", c.stored);
    BarcodeRecord record;
    record.number = c.confirmed;
    record.maker = "M";
    EXPECT_EQ(StoreConfirmedBarcode(path, c.proposed, record), c.issued) << c.stored << " " << c.proposed;
    EXPECT_EQ(ini.ReadString("P", "tmbh", ""), c.issued);
    EXPECT_EQ(ini.ReadString("P", "zzdw", ""), "M");
  }
}

namespace {

// U+FFFE and U+FFFF make a document that no word processor opens: a request
// holding one is refused, naming the field as the window labels it, before
// anything is stored or made.
TEST_F(GenerationRun, CharactersADocumentCannotHoldAreRefusedNamingTheField) {
  const std::string nonCharacter = cp936::FromUtf8("\xEF\xBF\xBF"), reversedMark = cp936::FromUtf8("\xEF\xBF\xBE");
  struct Case {
    const char* field;
    std::function<void(DocumentRequest&)> put;
  };
  const Case cases[] = {
      {"标题", [&](DocumentRequest& r) { r.title = G("关于") + nonCharacter; }},
      {"主送机关", [&](DocumentRequest& r) { r.mainRecipients = reversedMark; }},
      {"附件2名称", [&](DocumentRequest& r) { r.attachmentNames = {G("一"), G("二") + nonCharacter}; }},
      {"正文", [&](DocumentRequest& r) { r.bodyLines = {G("第一行"), nonCharacter}; }},
      {"联合发文机关", [&](DocumentRequest& r) { r.jointAuthorities = {G("示例市财政局") + nonCharacter}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    adjustRequest = c.put;
    const auto r = Generate(R"({"title": "通知", "agencyCode": "示政", "serialNumber": "9"})");
    EXPECT_NE(r.error.find(std::string("“") + c.field + "”中有字符 U+FFF"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("文档未生成。"), std::string::npos) << r.error;
    EXPECT_FALSE(r.docx);
    EXPECT_FALSE(r.host->stoppedWithDocument);
    EXPECT_EQ(Ini().ReadString("jg", G("示政"), "<none>"), "<none>");
  }
}

// A settings file that exists but cannot be read is named, instead of
// being taken for a missing profile.
TEST_F(GenerationRun, AnUnreadableSettingsFileIsNamed) {
  const std::string folder = Path("kvx-folder.ini");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  session.settingsPath = folder;
  const auto r = Generate(R"({"title": "通知"})");
  EXPECT_NE(r.error.find("设置文件 " + folder + " 无法读取"), std::string::npos) << r.error;
  EXPECT_FALSE(r.host->noProfile);
  EXPECT_FALSE(r.docx);
}

}  // namespace

// The warnings a run can give before it starts come before any number is
// taken: cancelled (取消), the run leaves the settings file as it was and
// writes nothing, and the barcode hand-off is not reached; gone on with
// (继续生成), the document is made and the warning is not given again.
TEST_F(GenerationRun, WarningsComeBeforeAnyNumberIsTakenAndCancellingLeavesEverything) {
  SetKey("tmbh", "ZX000999");
  struct Case {
    const char* name;
    std::string request;  // given the number 示政〔2026〕5号, which a finished run stores
    bool barcode;
    std::vector<std::string> warnings;  // the beginning of each warning, in order
  };
  const std::string body = R"(, "body": "现将有关事项通知如下。")";
  const std::string outsideGbk = "\xF0\xA0\x80\x80";  // U+20000 𠀀, in GB18030 only
  const Case cases[] = {
      {"secret document without a copy number", R"({"secrecyLevel": "秘密")" + body + "}", false,
       {"涉密公文应当标注份号"}},
      {"secret letter without a copy number", R"({"kind": "letter", "secrecyLevel": "秘密")" + body + "}", false,
       {"涉密公文应当标注份号"}},
      // An order's head has no copy number: nothing to ask for.
      {"secret order", R"({"kind": "order", "orderNumber": "5", "signerName": "张三", "secrecyLevel": "秘密")" + body + "}",
       false, {}},
      {"empty body", "{}", false, {"正文为空"}},
      {"body of blank lines", R"({"body": "  \n　　\n\t"})", false, {"正文为空"}},
      {"title outside GBK in the barcode", R"({"title": "关于)" + outsideGbk + R"(的通知")" + body + "}", true,
       {"注意：以下字段含有GBK字符集以外的字符"}},
      {"barcode field set by the request outside GBK",
       R"({"barcodeRecord": {"maker": "示例)" + outsideGbk + R"(单位"})" + body + "}", true,
       {"注意：以下字段含有GBK字符集以外的字符"}},
      {"secret, empty and outside GBK at once", R"({"secrecyLevel": "秘密", "title": ")" + outsideGbk + R"("})", true,
       {"涉密公文应当标注份号", "正文为空", "注意：以下字段含有GBK字符集以外的字符"}},
      {"nothing to warn about", std::string(R"({"title": "关于示例的通知")") + body + "}", true, {}},
  };
  // An order has no document number.
  auto numbered = [](const std::string& request) {
    if (request.find(R"("order")") != std::string::npos) return request;
    return R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "5")" +
           (request == "{}" ? "}" : ", " + request.substr(1));
  };
  auto matches = [](const std::vector<std::string>& given, const std::vector<std::string>& expected) {
    if (given.size() != expected.size()) return false;
    for (size_t k = 0; k < given.size(); ++k)
      if (given[k].rfind(expected[k], 0) != 0) return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string request = numbered(c.request);
    // 取消: nothing taken, written or asked for after the warnings.
    const std::optional<std::string> settingsBefore = ReadFileBytes(session.settingsPath);
    goOnDespiteWarnings = false;
    auto cancelled = Generate(request, c.barcode);
    ASSERT_EQ(cancelled.error, "");
    if (!c.warnings.empty()) {
      ASSERT_EQ(cancelled.host->askedWarnings.size(), 1u);
      EXPECT_TRUE(matches(cancelled.host->askedWarnings[0], c.warnings))
          << ::testing::PrintToString(cancelled.host->askedWarnings[0]);
      EXPECT_EQ(cancelled.outcome, GenerationOutcome::Cancelled);
      EXPECT_FALSE(cancelled.host->barcodeAsked);
      EXPECT_FALSE(cancelled.docx);
      EXPECT_EQ(ReadFileBytes(session.settingsPath), settingsBefore);
      continue;
    }
    EXPECT_TRUE(cancelled.host->askedWarnings.empty()) << ::testing::PrintToString(cancelled.host->askedWarnings);
    EXPECT_EQ(cancelled.outcome, GenerationOutcome::Completed);
    ASSERT_TRUE(cancelled.docx);
  }
  // 继续生成: the document is made, each warning printed once (the command
  // line's way), the barcode's as well.
  goOnDespiteWarnings = true;
  for (const Case& c : cases) {
    if (c.warnings.empty()) continue;
    SCOPED_TRACE(c.name);
    auto made = Generate(numbered(c.request), c.barcode);
    ASSERT_TRUE(made.docx) << made.error;
    EXPECT_TRUE(matches(made.host->printed, c.warnings)) << ::testing::PrintToString(made.host->printed);
  }
}

// An order needs its number (令号) to be made; its page preview, while the
// number is not typed yet, shows 第×号 where the number goes.
TEST_F(GenerationRun, AnOrderWithoutItsNumberIsRefusedAndItsPreviewShowsThePlaceholder) {
  const std::string json = R"({"kind": "order", "signerTitle": "市长", "signerName": "张三", "body": "正文。"})";
  auto r = Generate(json);
  EXPECT_EQ(r.outcome, GenerationOutcome::NoProfile);
  EXPECT_NE(r.error.find("令号应为1至6位数字"), std::string::npos) << r.error;
  const std::optional<std::string> preview = MakePreviewDocx(session, WindowRequest(json));
  ASSERT_TRUE(preview.has_value());
  WriteFile("preview.docx", *preview);
  const Docx docx(Path("preview.docx"));
  bool placeholder = false;
  for (const DocxParagraph& p : docx.paragraphs) placeholder = placeholder || p.text == "第×号";
  EXPECT_TRUE(placeholder);
}
