#include "barcode/barcoderecord.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "support/barcodeexample.h"
#include "support/gbk.h"

namespace {

}  // namespace

TEST(BarcodeRecordChecks, EachCheckInItsOrderWithItsMessage) {
  struct Case {
    void (*spoil)(BarcodeRecord&);
    const char* control;
    const char* message;
  };
  const Case cases[] = {
      {[](BarcodeRecord& r) { r.number = "1234567"; }, "Edit1", "注意：条码编号不能少于8个字符！"},
      {[](BarcodeRecord& r) { r.number = std::string(21, 'A'); }, "Edit1", "注意：条码编号不能大于20个字符！"},
      {[](BarcodeRecord& r) { r.date = "2013035"; }, "Edit7", "注意：成文日期字段长度有误！"},
      {[](BarcodeRecord& r) { r.period = G("长期期"); }, "Edit6", "注意：保密期限不能超过2个汉字长度！"},
      {[](BarcodeRecord& r) { r.documentNumber = ""; }, "Edit4", "注意：发文字号或期号不能为空！"},
      {[](BarcodeRecord& r) { r.documentNumber = std::string(31, '1'); }, "Edit4", "注意：发文字号或期号超过规定长度！"},
      {[](BarcodeRecord& r) { r.makeDate = "201303061"; }, "Edit9", "注意：条码制作日期字段长度有误！"},
      {[](BarcodeRecord& r) { r.releaseLevel = G("市地师级级"); }, "ComboBox3", "注意：发布层次不能超过4个汉字！"},
      {[](BarcodeRecord& r) { r.maker = std::string(21, 'm'); }, "Edit8", "注意：条码制作单位不能大于10个汉字长度！"},
      // Last: the payload's separator "^" and closing mark "|" in any field.
      {[](BarcodeRecord& r) { r.issuer += "^"; }, "Edit2", "注意：发文单位不能含有“^”或“|”！"},
      {[](BarcodeRecord& r) { r.kind = "|"; }, "Edit3", "注意：文种或刊名不能含有“^”或“|”！"},
      {[](BarcodeRecord& r) { r.documentNumber = "5^"; }, "Edit4", "注意：文号或期号不能含有“^”或“|”！"},
      {[](BarcodeRecord& r) { r.recipients += "|"; }, "Edit5", "注意：主送单位不能含有“^”或“|”！"},
      {[](BarcodeRecord& r) { r.title = G("关于^^的通知"); }, "Memo1", "注意：文件标题不能含有“^”或“|”！"},
      {[](BarcodeRecord& r) { r.period = "1|"; }, "Edit6", "注意：保密期限不能含有“^”或“|”！"},
      {[](BarcodeRecord& r) { r.date = "2013^305"; }, "Edit7", "注意：成文日期不能含有“^”或“|”！"},
      {[](BarcodeRecord& r) { r.releaseLevel = "^"; }, "ComboBox3", "注意：发布层次不能含有“^”或“|”！"},
      {[](BarcodeRecord& r) { r.makeDate = "2013|306"; }, "Edit9", "注意：条码制作日期不能含有“^”或“|”！"},
      {[](BarcodeRecord& r) { r.maker = "a|b"; }, "Edit8", "注意：条码制作单位不能含有“^”或“|”！"},
      {[](BarcodeRecord& r) { r.custom = "x\r\n^"; }, "Memo2", "注意：自定义字段不能含有“^”或“|”！"},
  };
  EXPECT_FALSE(CheckBarcodeRecord(ExampleBarcodeRecord()).has_value());
  for (const auto& c : cases) {
    BarcodeRecord r = ExampleBarcodeRecord();
    c.spoil(r);
    auto failure = CheckBarcodeRecord(r);
    ASSERT_TRUE(failure.has_value()) << c.message;
    EXPECT_STREQ(failure->control, c.control);
    EXPECT_EQ(failure->message, c.message);
  }
  // Limits themselves pass: 8 and 20 bytes of number, 4 of period, 30 of
  // number, 8 of release level, 20 of maker.
  BarcodeRecord edge = ExampleBarcodeRecord();
  edge.number = std::string(20, 'A');
  edge.period = G("长期");
  edge.documentNumber = std::string(30, '1');
  edge.releaseLevel = G("市地师级");
  edge.maker = std::string(20, 'm');
  EXPECT_FALSE(CheckBarcodeRecord(edge).has_value());
  // The first failure wins: a 7-byte number and a 7-byte date report the number.
  BarcodeRecord both = ExampleBarcodeRecord();
  both.number = "1234567";
  both.date = "1234567";
  EXPECT_STREQ(CheckBarcodeRecord(both)->control, "Edit1");
  // "^" and "|" as second bytes of Chinese characters (癪 B0 5E, 皘 B0 7C) pass.
  BarcodeRecord trail = ExampleBarcodeRecord();
  trail.title = "\xB0\x5E\xB0\x7C";
  trail.custom = "\xB0\x7C";
  EXPECT_FALSE(CheckBarcodeRecord(trail).has_value());
}

// Characters outside GBK are no failed check but a warning that names each
// field and its characters; the first such field gets the focus.
TEST(BarcodeRecordChecks, CharactersOutsideGbkAreNamedByField) {
  EXPECT_FALSE(CharactersOutsideGbkWarning(ExampleBarcodeRecord()).has_value());
  BarcodeRecord r = ExampleBarcodeRecord();
  r.title = G("关于𠀀字的通知𠀀");
  r.custom = G("😀");
  r.issuer = G("示例市");  // GBK only
  auto warning = CharactersOutsideGbkWarning(r);
  ASSERT_TRUE(warning.has_value());
  EXPECT_STREQ(warning->control, "Memo1");
  EXPECT_EQ(warning->message,
            "注意：以下字段含有GBK字符集以外的字符，按GBK读取条码的设备无法识别这些字符：\n文件标题：“𠀀”\n自定义字段：“😀”");
  EXPECT_FALSE(CheckBarcodeRecord(r).has_value());
}

TEST(BarcodeRecordPayload, TheExampleRecordGives139Bytes) {
  std::string payload = BarcodePayload(ExampleBarcodeRecord());
  EXPECT_EQ(cp936::ToUtf8(payload), kExampleBarcodePayload);
  EXPECT_EQ(payload.size(), 139u);
}

TEST(BarcodeRecordPayload, EmptyFieldsAndLineBreaksStay) {
  BarcodeRecord r;
  EXPECT_EQ(BarcodePayload(r), "GB0626-2005^^^^^^^^^^^^^^|");
  r.secrecy = G("秘密");
  r.period = G("1年");
  r.custom = "a\r\nb^|";
  std::string payload = BarcodePayload(r);
  EXPECT_NE(payload.find(G("秘密1年^")), std::string::npos);
  EXPECT_EQ(payload.substr(payload.size() - 8), "a\r\nb^|^|");
}

TEST(BarcodeRecordItems, PickOnlyBoxes) {
  EXPECT_TRUE(IsSecrecyItem(G("无")));
  EXPECT_TRUE(IsSecrecyItem(G("绝密")));
  EXPECT_FALSE(IsSecrecyItem(G("内部")));
  EXPECT_FALSE(IsSecrecyItem(""));
  EXPECT_TRUE(IsUrgencyItem("-------"));
  EXPECT_TRUE(IsUrgencyItem(G("特提")));
  EXPECT_FALSE(IsUrgencyItem(G("急")));
  int count = 0;
  UrgencyItemsUtf8(&count);
  EXPECT_EQ(count, 8);
}

TEST(BarcodeRecordFieldTable, HeadingLinesAndBreaksOfThePreviewText) {
  BarcodeRecord r = ExampleBarcodeRecord();
  r.period = G("1年");
  r.secrecy = G("秘密");
  r.custom = "a\r\nb";
  EXPECT_EQ(cp936::ToUtf8(BarcodeFieldTable(r)),
            "公文二维条码信息字段表\n\r"
            "条码版本标识：GB0626-2005\r"
            "条码编号：ZX000124\r"
            "发文单位：示例市人民政府\r"
            "文种或刊名：通知\r"
            "文号或期号：示政〔2013〕5号\r"
            "主送单位：各区人民政府\r"
            "文件标题：关于示例工作的通知\r"
            "秘密等级：秘密1年\r"
            "紧急程度：特急\r"
            "成文日期：20130305\r"
            "发布层次：\r"
            "条码制作单位：示例市人民政府办公厅\r"
            "条码制作日期：20130306\r"
            "自定义字段：a\r\nb\n\r");
}

TEST(Barcode, NextBarcodeNumber) {
  const char* cases[][2] = {
      {"ZX000123", "ZX000124"}, {"ZW-0999", "ZW-1000"},   {"X99", "X100"},
      {"ZX000999", "ZX001000"}, {"0099", "0100"},         {"", ""},
      {"7", "8"},               {"A-9-0009", "A-9-0010"}, {"9223372036854775806", "9223372036854775807"},
      {"00000000000000000000001", "00000000000000000000002"},
  };
  for (auto& c : cases) EXPECT_EQ(NextBarcodeNumber(c[0]), c[1]) << c[0];
}

TEST(Barcode, NextBarcodeNumberFailsWithTheDigitRun) {
  const char* cases[][2] = {
      {"ABC", "''"},
      {"ZX12-", "''"},
      {"X99999999999999999999", "'99999999999999999999'"},
      {"N9223372036854775807", "'9223372036854775807'"},  // the sum would not fit
      {"X18446744073709551616", "'18446744073709551616'"},  // 2^64 must not wrap round to 0
      {"X36893488147419103233", "'36893488147419103233'"},  // 2^65 + 1 must not wrap round to 1
  };
  for (auto& c : cases) {
    try {
      NextBarcodeNumber(c[0]);
      ADD_FAILURE() << c[0] << " was accepted";
    } catch (const VmError& error) {
      EXPECT_EQ(std::string(error.what()), std::string(c[1]) + " is not a valid integer value") << c[0];
    }
  }
}
