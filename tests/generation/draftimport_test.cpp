// The draft import: drafts made here as other tools make them (a .docx
// written part by part, an .rtf converted by LibreOffice, plain text), each
// checked field by field against what the draft says; files that are no
// draft. The round trip through the command line is in
// tests/cli/import_command_test.cpp.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "generation/draftimport.h"
#include "generation/requestfile.h"
#include "platform/errors.h"
#include "support/draftfiles.h"
#include "support/gbk.h"

namespace {

using nlohmann::json;

// The form the drafts are imported into: a day's defaults and a few fields
// already filled, which a draft that does not hold them leaves alone.
DocumentRequest Form() {
  DocumentRequest form = DefaultRequest({2026, 3, 5});
  form.agencyCode = G("旧代字");
  form.urgency = G("急件");
  form.copies = "50";
  form.copyRecipients = G("市委办公厅");
  form.note = G("旧附注");
  form.bodyLines = {G("旧正文")};
  form.attachmentNames = {G("旧附件")};
  form.attachmentPaths[0] = "/tmp/old-attachment.txt";
  return form;
}

const draft::ProfileNames kProfile{G("示例市人民政府"), G("示例市人民政府办公厅")};

json AsJson(const DocumentRequest& request) { return json::parse(RequestFileJson(request, nullptr, false)); }

enum class Kind { Docx, Rtf, Text };

struct DraftCase {
  const char* name;
  Kind kind;
  std::vector<DraftPara> paragraphs;  // Docx and Rtf
  std::string text;                   // Text
  json expected;                      // the fields the draft sets; the others keep the form's
  std::vector<std::string> warnings;  // a part of each warning, in order; no others
  std::vector<std::pair<std::string, int>> sources;  // a field and a line it came from
};

// Unformatted: every line flush left in one face and size.
std::vector<DraftPara> Unformatted() {
  std::vector<DraftPara> paragraphs;
  for (const char* line : {"示例县人民政府文件", "示县政〔2026〕8号", "关于开展示例工作", "专项检查的通知",
                           "各乡镇人民政府，县政府各部门：", "为进一步做好示例工作，现就开展专项检查有关事项通知如下。",
                           "一、检查范围", "全县各乡镇和县直各部门。", "附件：1.专项检查工作方案", "2.检查情况统计表",
                           "示例县人民政府", "二〇二六年三月五日", "（此件公开发布）", "抄送：县委办公室。",
                           "示例县人民政府办公室 2026年3月6日印发"})
    paragraphs.push_back(DraftPara{line, "", 24});
  return paragraphs;
}

// A typical office draft: a line before the title, the title centred and
// bold over two lines, the body indented (by format, or by ideographic
// spaces) with a soft line break, one attachment whose name wraps, the
// authority and the date at the right, a note under them.
std::vector<DraftPara> OfficeDraft() {
  return {
      {"内部资料 注意保存", "left"},
      {"关于做好2026年度示例", "center", 44, true, "", 0, "方正小标宋简体"},
      {"工作的通知", "center", 44, true, "", 0, "方正小标宋简体"},
      {""},
      {"各区人民政府：", "left", 32},
      {"为做好本年度示例工作，\v现将有关事项通知如下。", "both", 32, false, "", 200},
      {"一、明确工作目标", "both", 32, false, "", 200, "黑体"},
      {"　　各区要按照要求，认真组织实施。", "both", 32},
      {""},
      {"附件：关于示例工作的实施方案和", "both", 32, false, "", 200},
      {"　　　配套任务分工", "both", 32},
      {""},
      {"示例市人民政府", "right", 32},
      {"2026年3月5日", "right", 32},
      {"（联系人：张三，电话：12345678）", "both", 32, false, "", 200},
  };
}
json OfficeDraftFields() {
  return {{"title", "关于做好2026年度示例工作的通知"},
          {"mainRecipients", "各区人民政府"},
          {"body", "内部资料 注意保存\n为做好本年度示例工作，现将有关事项通知如下。\n一、明确工作目标\n各区要按照要求，认真组织实施。"},
          {"attachmentNames", {"关于示例工作的实施方案和配套任务分工"}},
          {"attachmentPaths", {"/tmp/old-attachment.txt"}},
          {"dateYear", "二○二六年"},
          {"dateMonth", "三月"},
          {"dateDay", "五日"},
          {"note", "联系人：张三，电话：12345678"}};
}

// A finished document from another tool: copy number, secrecy with its
// period, urgency, a red mark in large type, the document number in
// ［ ］, a separator, the colophon between rules.
std::vector<DraftPara> FinishedDocument() {
  return {
      {"000123", "left", 32, false, "", 0, "黑体"},
      {"机密★1年", "left", 32, false, "", 0, "黑体"},
      {"特急", "left", 32, false, "", 0, "黑体"},
      {""},
      {"示例市教育局文件", "center", 72, true, "FF0000", 0, "方正小标宋简体"},
      {""},
      {"示教发［2026］15号", "center", 32},
      {"——————————————————", "center", 32, false, "FF0000"},
      {""},
      {"关于加强校园安全管理的通知", "center", 44, false, "", 0, "方正小标宋简体"},
      {""},
      {"各区教育局，市直属各学校：", "left", 32},
      {"为加强校园安全管理，现通知如下。", "both", 32, false, "", 200},
      {"（一）落实安全责任。", "both", 32, false, "", 200, "楷体_GB2312"},
      {""},
      {"                                示例市教育局", "left", 32},
      {"2026年12月1日", "right", 32},
      {""},
      {"————————————————————", "left", 28},
      {"抄送：市教育局各处室。", "left", 28},
      {"示例市教育局办公室          2026年12月1日印发", "distribute", 28},
      {"（共印20份）", "right", 28},
  };
}
json FinishedDocumentFields() {
  return {{"copyNumber", "000123"},
          {"secrecyLevel", "机密"},
          {"secrecyPeriod", "1年"},
          {"urgency", "特急"},
          {"agencyCode", "示教发"},
          {"numberYear", "2026"},
          {"serialNumber", "15"},
          {"title", "关于加强校园安全管理的通知"},
          {"mainRecipients", "各区教育局，市直属各学校"},
          {"body", "为加强校园安全管理，现通知如下。\n（一）落实安全责任。"},
          {"dateYear", "二○二六年"},
          {"dateMonth", "十二月"},
          {"dateDay", "一日"},
          {"copyRecipients", "市教育局各处室"},
          {"printingDate", " 2026年12月1日印发"},
          {"copies", "20"}};
}
const std::vector<std::string> kFinishedDocumentWarnings = {"示例市教育局", "示例市教育局办公室"};

std::vector<DraftCase> Cases() {
  return {
      {"unformatted", Kind::Docx, Unformatted(), "",
       {{"agencyCode", "示县政"},
        {"numberYear", "2026"},
        {"serialNumber", "8"},
        {"title", "关于开展示例工作专项检查的通知"},
        {"mainRecipients", "各乡镇人民政府，县政府各部门"},
        {"body", "为进一步做好示例工作，现就开展专项检查有关事项通知如下。\n一、检查范围\n全县各乡镇和县直各部门。"},
        {"attachmentNames", {"专项检查工作方案", "检查情况统计表"}},
        {"dateYear", "二○二六年"},
        {"dateMonth", "三月"},
        {"dateDay", "五日"},
        {"note", "此件公开发布"},
        {"copyRecipients", "县委办公室"},
        {"printingDate", "  2026年3月6日印发"}},
       {"示例县人民政府", "示例县人民政府办公室"},
       {{"mark", 1}, {"title", 3}, {"title", 4}, {"attachmentNames", 10}, {"dateDay", 12}, {"printingDate", 15}}},
      {"office draft", Kind::Docx, OfficeDraft(), "", OfficeDraftFields(), {"第1行“内部资料 注意保存”"},
       {{"title", 2}, {"title", 3}, {"body", 6}, {"attachmentNames", 10}, {"dateYear", 14}, {"note", 15}}},
      {"office draft as RTF", Kind::Rtf, OfficeDraft(), "", OfficeDraftFields(), {"第1行“内部资料 注意保存”"},
       {{"title", 2}, {"dateYear", 14}}},
      {"finished document", Kind::Docx, FinishedDocument(), "", FinishedDocumentFields(), kFinishedDocumentWarnings,
       {{"copyNumber", 1}, {"mark", 5}, {"agencyCode", 7}, {"separator", 8}, {"title", 10}, {"copies", 22}}},
      {"finished document as RTF", Kind::Rtf, FinishedDocument(), "", FinishedDocumentFields(),
       kFinishedDocumentWarnings, {{"mark", 5}, {"title", 10}}},
      // The authority set right by spaces, as the profile names it: an RTF
      // reader gives the spaces as U+2006, which are blanks all the same.
      {"signature spaced right as RTF", Kind::Rtf,
       {{"关于示例事项的通知", "center", 44},
        {"各单位：", "left", 32},
        {"现将有关事项通知如下。", "both", 32, false, "", 200},
        {"                                示例市人民政府", "left", 32},
        {"                              2026年3月5日", "left", 32}},
       "",
       {{"title", "关于示例事项的通知"},
        {"mainRecipients", "各单位"},
        {"body", "现将有关事项通知如下。"},
        {"dateYear", "二○二六年"},
        {"dateMonth", "三月"},
        {"dateDay", "五日"}},
       {},
       {{"authority", 4}, {"dateDay", 5}}},
      {"plain text", Kind::Text, {},
       "秘密★5年\n"
       "示例市人民政府文件\n"
       "示政（2026）3号　　　　签发人：张三　李四\n"
       "\n"
       "关于申请示例工作经费的请示\n"
       "\n"
       "省财政厅：\n"
       "　　为推进示例工作，现申请专项经费。\n"
       "　　妥否，请批示。\n"
       "\n"
       "示例市人民政府\n"
       "二○二六年二月二十八日\n",
       {{"secrecyLevel", "秘密"},
        {"secrecyPeriod", "5年"},
        {"agencyCode", "示政"},
        {"numberYear", "2026"},
        {"serialNumber", "3"},
        {"signers", {"张三", "李四"}},
        {"title", "关于申请示例工作经费的请示"},
        {"mainRecipients", "省财政厅"},
        {"body", "为推进示例工作，现申请专项经费。\n妥否，请批示。"},
        {"dateYear", "二○二六年"},
        {"dateMonth", "二月"},
        {"dateDay", "二十八日"}},
       {},
       {{"mark", 2}, {"signers", 3}, {"title", 5}, {"dateDay", 12}}},
      {"plain text marked 加急", Kind::Text, {},
       "加急\n"
       "\n"
       "关于示例事项的函\n"
       "\n"
       "省财政厅：\n"
       "　　现将有关事项函告如下。\n"
       "\n"
       "示例市人民政府\n"
       "2026年3月5日\n",
       {{"urgency", "加急"},
        {"title", "关于示例事项的函"},
        {"mainRecipients", "省财政厅"},
        {"body", "现将有关事项函告如下。"},
        {"dateYear", "二○二六年"},
        {"dateMonth", "三月"},
        {"dateDay", "五日"}},
       {},
       {{"urgency", 1}, {"title", 3}}},
  };
}

std::string WriteDraft(const QTemporaryDir& dir, const DraftCase& c, int n) {
  const char* extension = c.kind == Kind::Docx ? ".docx" : c.kind == Kind::Rtf ? ".rtf" : ".txt";
  const std::string path = dir.filePath(QString("draft%1").arg(n) + extension).toStdString();
  if (c.kind == Kind::Docx) WriteDocxDraft(path, c.paragraphs);
  else if (c.kind == Kind::Rtf) WriteRtfDraft(path, c.paragraphs);
  else WriteTextDraft(path, c.text);
  return path;
}

TEST(DraftImport, EachDraftFillsEveryFieldItHoldsAndLeavesTheOthers) {
  QTemporaryDir dir;
  int n = 0;
  for (const DraftCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const draft::Draft read = draft::ReadDraft(WriteDraft(dir, c, ++n));
    EXPECT_EQ(read.formatted, c.kind != Kind::Text);
    const draft::DraftImport result = draft::RecogniseDraft(read, Form(), kProfile, {2026, 3, 5});

    json expected = AsJson(Form());
    for (const auto& [key, value] : c.expected.items()) expected[key] = value;
    const json actual = AsJson(result.request);
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(actual[key], value) << key;

    ASSERT_EQ(result.warnings.size(), c.warnings.size()) << json(result.warnings).dump();
    for (size_t k = 0; k < c.warnings.size(); ++k)
      EXPECT_NE(result.warnings[k].find(c.warnings[k]), std::string::npos) << result.warnings[k];

    for (const auto& [field, line] : c.sources) {
      const bool found = std::any_of(result.placed.begin(), result.placed.end(), [&](const draft::PlacedLine& p) {
        return p.field == field && p.line == line;
      });
      EXPECT_TRUE(found) << field << " from line " << line;
    }
    // The date boxes' texts are their items, as if picked from the boxes.
    if (c.expected.contains("dateMonth")) {
      EXPECT_GE(result.request.dateYearIndex, 0);
      EXPECT_GE(result.request.dateMonthIndex, 0);
      EXPECT_GE(result.request.dateDayIndex, 0);
    }
  }
}

// The date wordings a draft's signature may have, each to the window's
// own items; the brackets of a document number.
TEST(DraftImport, DatesInEitherNumeralsAndNumbersInEachBracket) {
  struct Case {
    const char* date;
    const char* year;
    const char* month;
    const char* day;
  };
  const Case dates[] = {
      {"2026年3月5日", "二○二六年", "三月", "五日"},
      {"２０２６年１１月２１日", "二○二六年", "十一月", "二十一日"},
      {"二〇二六年十月十日", "二○二六年", "十月", "十日"},
      {"二零二五年十二月三十一日", "二○二五年", "十二月", "三十一日"},
      {"二○○九年一月二十日", "二○○九年", "一月", "二十日"},
      {"2026 年 6 月 30 日", "二○二六年", "六月", "三十日"},
  };
  for (const Case& c : dates) {
    draft::Draft d;
    d.paragraphs = {{G("关于示例的通知")}, {G("各单位：")}, {G("特此通知。")}, {G("示例市人民政府")}, {G(c.date)}};
    const DocumentRequest r = draft::RecogniseDraft(d, DefaultRequest({2026, 3, 5}), kProfile, {2026, 3, 5}).request;
    EXPECT_EQ(r.dateYear, G(c.year)) << c.date;
    EXPECT_EQ(r.dateMonth, G(c.month)) << c.date;
    EXPECT_EQ(r.dateDay, G(c.day)) << c.date;
  }
  for (const char* number : {"示政〔2026〕12号", "示政[2026]12号", "示政［2026］12号", "示政(2026)12号",
                             "示政（2026）12号", "示政 〔 2026 〕 12 号"}) {
    draft::Draft d;
    d.paragraphs = {{G(number)}, {G("关于示例的通知")}, {G("特此通知。")}};
    const DocumentRequest r = draft::RecogniseDraft(d, DefaultRequest({2026, 3, 5}), kProfile, {2026, 3, 5}).request;
    EXPECT_EQ(r.agencyCode, G("示政")) << number;
    EXPECT_EQ(r.numberYear, "2026") << number;
    EXPECT_EQ(r.serialNumber, "12") << number;
    EXPECT_EQ(r.title, G("关于示例的通知")) << number;
  }
}

// Text that fits no field stays in the body, in its place, and is named.
TEST(DraftImport, TextItCannotPlaceStaysInTheBodyAndIsNamed) {
  draft::Draft d;
  d.formatted = true;
  d.paragraphs = {{G("关于示例的通知"), draft::Alignment::Centre, 22},
                  {G("各单位：")},
                  {G("特此通知。")},
                  {G("示例市人民政府"), draft::Alignment::Right},
                  {G("2026年3月5日"), draft::Alignment::Right},
                  {G("附件1"), draft::Alignment::Left, 16, false, G("黑体")},
                  {G("示例工作方案"), draft::Alignment::Centre, 22},
                  {G("一、总体要求")}};
  const draft::DraftImport result = draft::RecogniseDraft(d, DefaultRequest({2026, 3, 5}), kProfile, {2026, 3, 5});
  EXPECT_EQ(result.request.bodyLines,
            (std::vector<std::string>{G("特此通知。"), G("附件1"), G("示例工作方案"), G("一、总体要求")}));
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_NE(result.warnings[0].find("第6行起的3段"), std::string::npos) << result.warnings[0];
}

// A file that is no draft is refused with the reason, before anything is
// recognised.
TEST(DraftImport, BinaryEmptyAndPictureFilesAreRefusedClearly) {
  QTemporaryDir dir;
  auto write = [&](const char* name, const std::string& bytes) {
    const std::string path = dir.filePath(name).toStdString();
    WriteTextDraft(path, bytes);
    return path;
  };
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
  const std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0", 20);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {write("empty.txt", ""), "holds no text"},
      {write("blank.txt", "\r\n  \n\t\n"), "holds no text"},
      {write("empty.docx", ""), "not a Word document"},
      {write("picture.png", png), "not a Word document"},
      {write("picture.docx", png), "not a Word document"},
      {write("program.txt", binary), "not a text file"},
      {write("program.doc", binary), "not a Word document"},
      {dir.filePath("missing.docx").toStdString(), "No such file"},
  };
  for (const auto& c : cases) {
    try {
      draft::ReadDraft(c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const VmError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("Cannot open file \"" + c.path + "\""), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
  // A document without any text is refused as well.
  const std::string noText = dir.filePath("notext.docx").toStdString();
  WriteDocxDraft(noText, {{""}, {"   "}});
  EXPECT_THROW(draft::ReadDraft(noText), VmError);
}

}  // namespace
