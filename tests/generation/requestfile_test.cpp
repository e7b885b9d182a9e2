/*
 * Tests the request-file reader. ParseRequestFile takes the JSON text, the file's path and a fixed
 * "today" and returns a RequestFile, or throws VmError with a message naming the file and the
 * field. The returned request holds GBK text, attachment paths resolved against the file's folder,
 * and zero-based date indices. ApplyBarcodeRecord later copies the file's barcode fields onto an
 * existing record. LoadRequestFile reads from disk first, and the last test drives
 * StoreSerialNumber and ReadRunProfile against one IniFile, with the second run depending on what
 * the first stored.
 */
#include "generation/requestfile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "generation/runprofile.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "settings/inifile.h"
#include "support/gbk.h"

namespace {
// Request fields come back as GBK bytes, so each is turned back into UTF-8 before being compared
// with the UTF-8 literals here.
std::string U(const std::string& gbk) { return cp936::ToUtf8(gbk); }
// With a fixed today, the defaulted dates are predictable: 2026-03-05 yields 二○二六年, 三月 and 五日
// below.
const gen::CalendarDate kToday{2026, 3, 5};

// Returns the VmError message, or "(accepted)" when parsing succeeds, so a case that should be
// refused fails its substring search instead of passing; other exception types are not caught.
std::string ErrorOf(const std::string& json) {
  try {
    ParseRequestFile(json, "/req/doc.json", kToday);
  } catch (const VmError& error) {
    return error.what();
  }
  return "(accepted)";
}
}  // namespace

// An empty object takes every value from today; the indices are zero-based, so year 2026 gives
// 2026 - 2007 = 19, March gives 2 and the 5th gives 4.
TEST(RequestFile, MissingFieldsTakeTheWindowDefaults) {
  RequestFile file = ParseRequestFile("{}", "/req/doc.json", kToday);
  const DocumentRequest& r = file.request;
  EXPECT_EQ(r.numberYear, "2026");
  // The default printing date keeps two leading spaces in front of the date.
  EXPECT_EQ(U(r.printingDate), "  2026年3月5日印发");
  EXPECT_EQ(U(r.dateYear), "二○二六年");
  EXPECT_EQ(U(r.dateMonth), "三月");
  EXPECT_EQ(U(r.dateDay), "五日");
  EXPECT_EQ(r.dateYearIndex, 2026 - 2007);
  EXPECT_EQ(r.dateMonthIndex, 2);
  EXPECT_EQ(r.dateDayIndex, 4);
  EXPECT_TRUE(r.title.empty());
  EXPECT_TRUE(r.bodyLines.empty());
  EXPECT_TRUE(r.attachmentNames.empty());
  for (const auto& path : r.attachmentPaths) EXPECT_TRUE(path.empty());
  EXPECT_FALSE(file.barcode.has_value());
  EXPECT_TRUE(file.barcodeRecord.empty());
}

TEST(RequestFile, EveryFieldIsRead) {
  RequestFile file = ParseRequestFile(R"({
    "secrecyLevel": "秘密", "secrecyPeriod": "1年", "urgency": "特急", "agencyCode": "示政",
    "numberYear": "2025", "serialNumber": "12", "dateYear": "二○二五年", "dateMonth": "3月", "dateDay": "二十日",
    "title": "关于示例工作的通知", "mainRecipients": "各区人民政府", "copyRecipients": "市委办公厅",
    "attachmentNames": ["方案", "名单"], "attachmentPaths": ["a.txt", null, "/abs/b.docx"],
    "note": "此件公开发布", "body": "第一行\n  第二行\r\n", "printingDate": "2025年3月20日印发",
    "copies": "30", "barcode": true,
    "barcodeRecord": {"number": "ZX000001", "releaseLevel": "公开发布", "secrecy": "秘密", "urgency": "-------"}
  })", "/req/doc.json", kToday);
  const DocumentRequest& r = file.request;
  EXPECT_EQ(U(r.secrecyLevel), "秘密");
  EXPECT_EQ(U(r.secrecyPeriod), "1年");
  EXPECT_EQ(U(r.urgency), "特急");
  EXPECT_EQ(U(r.agencyCode), "示政");
  EXPECT_EQ(r.numberYear, "2025");
  EXPECT_EQ(r.serialNumber, "12");
  // 二十日 is the 20th day, so its zero-based index is 19, while 3月, written with a digit, gets -1.
  EXPECT_EQ(r.dateYearIndex, 2025 - 2007);
  EXPECT_EQ(r.dateMonthIndex, -1);  // typed
  EXPECT_EQ(r.dateDayIndex, 19);
  EXPECT_EQ(U(r.title), "关于示例工作的通知");
  EXPECT_EQ(U(r.copyRecipients), "市委办公厅");
  ASSERT_EQ(r.attachmentNames.size(), 2u);
  EXPECT_EQ(U(r.attachmentNames[1]), "名单");
  // a.txt is relative, so it is joined to the request file's folder /req; the null entry becomes
  // an empty path and the absolute path is kept as given.
  EXPECT_EQ(r.attachmentPaths[0], "/req/a.txt");
  EXPECT_EQ(r.attachmentPaths[1], "");
  EXPECT_EQ(r.attachmentPaths[2], "/abs/b.docx");
  // "第一行\n  第二行\r\n" splits only at LF into three lines: the second keeps its leading spaces and
  // its CR, and the trailing LF leaves an empty third line.
  ASSERT_EQ(r.bodyLines.size(), 3u);
  EXPECT_EQ(U(r.bodyLines[1]), "  第二行\r");  // the run trims
  EXPECT_EQ(r.bodyLines[2], "");
  EXPECT_EQ(r.copies, "30");
  EXPECT_EQ(file.barcode, true);
  // The record is pre-filled so the test shows that number is overwritten by the file's value
  // while maker, which the file leaves out, stays as it was.
  BarcodeRecord record;
  record.number = "old";
  record.maker = "kept";
  file.ApplyBarcodeRecord(record);
  EXPECT_EQ(record.number, "ZX000001");
  EXPECT_EQ(U(record.releaseLevel), "公开发布");
  EXPECT_EQ(record.urgency, "-------");
  EXPECT_EQ(record.maker, "kept");
}

// Each expected text is searched for as a substring of the message, so a case may give only its
// distinctive part.
TEST(RequestFile, ErrorsNameTheFileAndTheField) {
  struct Case { const char* json; const char* expected; };
  // More lines than the word processor opens as paragraphs (200,000), by
  // LF and by lone CR.
  std::string manyLines = "{\"body\": \"a", manyBreaks = manyLines;
  // 200,000 breaks after "a" make 200,001 lines, one over the limit; the second string shows that
  // a lone CR counts as a break just as LF does.
  for (int i = 0; i < 200000; ++i) manyLines += "\\n", manyBreaks += "\\r";
  manyLines += "b\"}", manyBreaks += "b\"}";
  // The c_str pointers point into manyLines and manyBreaks, which live until the end of the test,
  // so they outlast the array.
  const Case cases[] = {
      {manyLines.c_str(), "field \"body\" has 200001 lines; at most 200000 are allowed."},
      {manyBreaks.c_str(), "field \"body\" has 200001 lines; at most 200000 are allowed."},
      {"{\"title\": 5}", "Request file \"/req/doc.json\": field \"title\" must be a text (in double quotes), not a number."},
      {"{\"copies\": 30}", "field \"copies\" must be a text"},
      {"{\"barcode\": \"yes\"}", "field \"barcode\" must be true or false, not a text."},
      {"{\"attachmentNames\": \"a\"}", "field \"attachmentNames\" must be a list of texts"},
      {"{\"attachmentNames\": [\"a\", 3]}", "field \"attachmentNames[1]\" must be a text, not a number."},
      {"{\"attachmentNames\": [\"a\\nb\"]}", "field \"attachmentNames[0]\" must be one line."},
      {"{\"attachmentPaths\": [\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"k\"]}",
       "field \"attachmentPaths\" has 11 entries; at most 10 are allowed."},
      {"{\"barcodeRecord\": []}", "field \"barcodeRecord\" must be an object"},
      {"{\"barcodeRecord\": {\"date\": 20130305}}", "field \"barcodeRecord.date\" must be a text"},
      {"{\"barcodeRecord\": {\"colour\": \"red\"}}", "unknown field \"barcodeRecord.colour\""},
      {"{\"barcodeRecord\": {\"secrecy\": \"内部\"}}",
       "field \"barcodeRecord.secrecy\" must be one of \"无\", \"秘密\", \"机密\", \"绝密\"."},
      {"{\"barcodeRecord\": {\"urgency\": \"急\"}}", "field \"barcodeRecord.urgency\" must be one of \"无\", \"急件\", \"特急\", \"-------\""},
      {"{\"tilte\": \"x\"}", "Request file \"/req/doc.json\": unknown field \"tilte\"."},
      {"[1, 2]", "Request file \"/req/doc.json\" must hold one JSON object"},
      {"{\"title\": \"x\",}", "Request file \"/req/doc.json\" is not valid JSON: "},
      {"", "Request file \"/req/doc.json\" is not valid JSON: "},
      {"{\"title\": \"\xB9\xD8\"}", "is not valid JSON"},  // GBK bytes, not UTF-8
      // Values no window can produce.
      {"{\"urgency\": \"平急\"}", "field \"urgency\" must be empty or one of \"特急\", \"加急\", \"急件\"."},
      {"{\"secrecyLevel\": \"内部\"}", "field \"secrecyLevel\" must be empty or one of \"秘密\", \"机密\", \"绝密\"."},
      {"{\"copies\": \"3\\n0\"}", "field \"copies\" must be one line."},
      {"{\"title\": \"a\\r\"}", "field \"title\" must be one line."},
      {"{\"title\": \"a\\u0001b\"}", "field \"title\" holds a control character (code 1), which no window can take."},
      {"{\"note\": \"a\\tb\"}", "field \"note\" holds a control character (code 9)"},
      {"{\"body\": \"a\\u0007\"}", "field \"body\" holds a control character (code 7)"},
      {"{\"copies\": \"3\\u007f\"}", "field \"copies\" holds a control character (code 127)"},
      {"{\"attachmentNames\": [\"a\\u001fb\"]}", "field \"attachmentNames[0]\" holds a control character (code 31)"},
      {"{\"attachmentPaths\": [\"a\\nb.txt\"]}", "field \"attachmentPaths[0]\" must be one line."},
      // Characters an XML document cannot hold.
      {"{\"title\": \"\\uffff\"}", "field \"title\" holds the character U+FFFF, which a document cannot hold."},
      {"{\"body\": \"正文\\ufffe\"}", "field \"body\" holds the character U+FFFE"},
      {"{\"attachmentNames\": [\"甲\", \"\\uffff\"]}", "field \"attachmentNames[1]\" holds the character U+FFFF"},
      // The barcode payload's separator and closing mark.
      {"{\"barcodeRecord\": {\"title\": \"甲^乙\"}}",
       "field \"barcodeRecord.title\" must not hold \"^\" or \"|\", which separate the barcode's fields."},
      {"{\"barcodeRecord\": {\"custom\": \"x|y\"}}", "field \"barcodeRecord.custom\" must not hold \"^\" or \"|\""},
      {"{\"barcodeRecord\": {\"maker\": \"^\"}}", "field \"barcodeRecord.maker\" must not hold"},
      {"{\"barcodeRecord\": {\"issuer\": \"a\\nb\"}}", "field \"barcodeRecord.issuer\" must be one line."},
      // The number fields hold digits only, as the window's fields do.
      {"{\"serialNumber\": \"三\"}", "field \"serialNumber\" must hold digits only (0-9) or be \"auto\", not \"三\"."},
      {"{\"serialNumber\": \"Auto\"}", "field \"serialNumber\" must hold digits only"},
      {"{\"serialNumber\": \"12a\"}", "field \"serialNumber\" must hold digits only"},
      {"{\"serialNumber\": \" 12\"}", "field \"serialNumber\" must hold digits only"},
      {"{\"numberYear\": \"二〇二六\"}", "field \"numberYear\" must hold digits only (0-9), not \"二〇二六\"."},
      {"{\"copies\": \"30份\"}", "field \"copies\" must hold digits only"},
  };
  for (const auto& c : cases) {
    std::string message = ErrorOf(c.json);
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.json << " gave: " << message;
  }
}

// What the windows take is taken: line breaks and tabs in the body and in
// the barcode window's two multi-line fields, and characters whose second
// byte in GBK is "^" or "|" (癪 B0 5E, 皘 B0 7C).
TEST(RequestFile, AcceptsWhatTheWindowsTake) {
  // Tabs and CRLF pass in the body and in the barcode title and custom fields; 癪皘 passes the check
  // on "^" and "|" even though its GBK bytes contain 0x5E and 0x7C.
  RequestFile file = ParseRequestFile(R"({"body": "甲\t乙\r\n丙", "secrecyLevel": "", "urgency": "急件",
    "barcodeRecord": {"title": "第一行\r\n第二行", "custom": "a\tb\nc", "issuer": "癪皘"}})",
                                      "/req/doc.json", kToday);
  // The tab and the CR stay, because the body is split only at LF.
  EXPECT_EQ(U(file.request.bodyLines[0]), "甲\t乙\r");
  // As many lines as the word processor opens.
  std::string longest = "{\"body\": \"a";
  // "a" followed by 199,999 breaks is exactly 200,000 lines, the largest count that is accepted.
  for (int i = 1; i < 200000; ++i) longest += "\\n";
  EXPECT_EQ(ParseRequestFile(longest + "\"}", "/req/doc.json", kToday).request.bodyLines.size(), 200000u);
  BarcodeRecord record;
  file.ApplyBarcodeRecord(record);
  EXPECT_EQ(U(record.title), "第一行\r\n第二行");
  EXPECT_EQ(record.custom, "a\tb\nc");
  // This is compared as raw bytes, without U, to show that both second bytes really are "^" (5E)
  // and "|" (7C).
  EXPECT_EQ(record.issuer, "\xB0\x5E\xB0\x7C");
}

TEST(RequestFile, UnreadableFile) {
  QTemporaryDir dir;
  std::string missing = dir.filePath("none.json").toStdString();
  try {
    LoadRequestFile(missing, kToday);
    FAIL();
  } catch (const VmError& error) {
    // For a missing file the message names the path and then adds the system's reason text.
    EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + missing + "\". No such file or directory");
  }
  // A directory path cannot be read as a request file either, so it is refused.
  EXPECT_THROW(LoadRequestFile(dir.path().toStdString(), kToday), VmError);
  std::string good = dir.filePath("ok.json").toStdString();
  std::ofstream(good) << R"({"title": "通知", "attachmentPaths": ["sub/a.txt"]})";
  RequestFile file = LoadRequestFile(good, kToday);
  EXPECT_EQ(U(file.request.title), "通知");
  // The relative attachment path is resolved against the folder of the file that was loaded.
  EXPECT_EQ(file.request.attachmentPaths[0], dir.filePath("sub/a.txt").toStdString());
}

TEST(RunProfile, DefaultsSerialNumberAndValues) {
  QTemporaryDir dir;
  IniFile ini(dir.filePath("kvx.ini").toStdString());
  fonts::StandardFontNames fontNames;
  fontNames.xiaobiaosong = G("方正小标宋简体");
  fontNames.fangsong = G("仿宋");
  DocumentRequest request;
  request.agencyCode = G("示政");
  request.serialNumber = "12";
  // The serial number is stored in section "jg", under the GBK agency code as key; this happens
  // before any profile exists.
  StoreSerialNumber(ini, request);
  RunProfile p = ReadRunProfile(ini, fontNames);
  // No profile in the file: every default; the serial number is stored.
  EXPECT_TRUE(p.IsUnset());
  EXPECT_EQ(ini.ReadString("jg", G("示政"), ""), "12");
  EXPECT_EQ(U(p.printingAuthority), "印发机关");
  EXPECT_EQ(p.fontsize, "44");
  EXPECT_EQ(p.fontbl, "75");
  EXPECT_EQ(U(p.fwzt), "方正小标宋简体");
  EXPECT_EQ(U(p.btzt), "方正小标宋简体");
  EXPECT_EQ(U(p.zwzt), "仿宋");
  EXPECT_EQ(p.btsize, "22");
  EXPECT_EQ(p.zwsize, "16");
  EXPECT_EQ(p.top, "37");
  EXPECT_EQ(p.foot, "35");
  EXPECT_EQ(p.left, "28");
  EXPECT_EQ(p.right, "26");
  EXPECT_EQ(p.wtkd, 150);
  EXPECT_EQ(p.hxcx, 7);
  EXPECT_FALSE(p.fwbold);
  EXPECT_FALSE(p.fwblue);
  EXPECT_EQ(p.tmbh, "");

  const std::string name = G("示例市人民政府");
  // kvx/fwjg names the profile's section, and the keys written to that section then override the
  // defaults.
  ini.WriteString("kvx", "fwjg", name);
  ini.WriteString(name, "top", "37.5");
  // "abc" cannot be read for wtkd, so wtkd keeps its default 150, while "0x3" is read as 3 for
  // hxcx.
  ini.WriteString(name, "wtkd", "abc");
  ini.WriteString(name, "hxcx", "0x3");
  ini.WriteString(name, "fwblue", "1");
  ini.WriteString(name, "name", "");
  ini.WriteString(name, "tmbh", "ZX000999");
  // With an empty code and 99, the second store must leave the 12 stored earlier unchanged.
  request.agencyCode = "";
  request.serialNumber = "99";
  StoreSerialNumber(ini, request);
  p = ReadRunProfile(ini, fontNames);
  EXPECT_FALSE(p.IsUnset());
  EXPECT_EQ(p.name, name);
  EXPECT_EQ(p.top, "37.5");  // converted only where it is used
  EXPECT_EQ(p.wtkd, 150);
  EXPECT_EQ(p.hxcx, 3);
  EXPECT_TRUE(p.fwblue);
  EXPECT_EQ(p.printingAuthority, "");  // present but empty is not the default
  EXPECT_EQ(p.tmbh, "ZX000999");
  EXPECT_EQ(ini.ReadString("jg", G("示政"), ""), "12");  // an empty agency code stores nothing
}
