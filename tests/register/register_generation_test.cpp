// The generation run with the register (SQLite in the data folder): what a
// run that writes a document records, and that a run refused or stopped
// writes and records nothing.
#include <gtest/gtest.h>

#include <QFile>

#include "support/generationtesthost.h"
#include "register/registerlocation.h"

namespace {

class RegisteredRun : public ::testing::Test, public GenerationFixture {
 protected:
  void SetUp() override { documentRegister = reg::OpenRegister(reg::ConfiguredLocation(session.settingsPath)); }

  // Runs the generation with the register; the result as the fixture
  // gives it.
  Result Generate(const std::string& json, reg::Register* withRegister) {
    return GenerationFixture::Generate(json, false, {2026, 3, 5}, withRegister);
  }
  Result Generate(const std::string& json) { return Generate(json, documentRegister.get()); }

  std::unique_ptr<reg::Register> documentRegister;
};

TEST_F(RegisteredRun, AWrittenDocumentIsRecordedWithItsNumberAndRequest) {
  SetKey("tmbh", "ZX00000041");
  const char* request = R"({"title": "关于春季防火的通知", "agencyCode": "示政", "numberYear": "2026",
      "serialNumber": "auto", "mainRecipients": "各区人民政府", "copyRecipients": "市委办公室",
      "secrecyLevel": "秘密", "secrecyPeriod": "1年", "urgency": "特急", "copies": "30", "body": "第一段。\n第二段。"})";
  auto first = Generate(request);
  ASSERT_EQ(first.error, "");
  ASSERT_TRUE(first.docx);
  EXPECT_NE(first.docx->Find("示政〔2026〕1号"), 0);
  auto second = Generate(std::string(request).replace(1, 0, R"("barcode": true, )"));
  ASSERT_EQ(second.error, "");
  ASSERT_TRUE(second.docx);
  EXPECT_NE(second.docx->Find("示政〔2026〕2号"), 0);
  // The window's next proposal follows the number the register gave.
  EXPECT_EQ(Ini().ReadString("jg", G("示政"), ""), "2");

  const auto rows = documentRegister->List();
  ASSERT_EQ(rows.size(), 2u);
  const reg::Entry& e = rows[1];
  EXPECT_EQ(e.profile, "示例市人民政府");
  EXPECT_EQ(e.agencyCode, "示政");
  EXPECT_EQ(e.year, "2026");
  EXPECT_EQ(e.serial, "2");
  EXPECT_EQ(e.documentNumber, "示政〔2026〕2号");
  EXPECT_EQ(e.title, "关于春季防火的通知");
  EXPECT_EQ(e.secrecy, "秘密");
  EXPECT_EQ(e.urgency, "特急");
  EXPECT_EQ(e.mainRecipients, "各区人民政府");
  EXPECT_EQ(e.copyRecipients, "市委办公室");
  EXPECT_EQ(e.copies, "30");
  EXPECT_EQ(rows[0].barcodeNumber, std::nullopt);
  EXPECT_EQ(e.barcodeNumber, "ZX00000042");
  EXPECT_EQ(e.outputPath, Path("out.docx"));
  EXPECT_EQ(e.createdAt.size(), 19u);

  // The stored request makes the same document again, number and barcode
  // included.
  const std::vector<std::string> made = second.docx->Texts();
  auto again = Generate(e.requestJson, nullptr);
  ASSERT_EQ(again.error, "");
  ASSERT_TRUE(again.docx);
  EXPECT_EQ(again.docx->Texts(), made);
  EXPECT_EQ(again.host->ConfirmedRecord().number, "ZX00000042");
}

TEST_F(RegisteredRun, RefusedAndStoppedRunsWriteAndRecordNothing) {
  ASSERT_EQ(Generate(R"({"title": "第一件", "agencyCode": "示政", "serialNumber": "5",
      "barcode": true, "barcodeRecord": {"number": "ZX00000100"}})").error, "");
  struct Case {
    const char* name;
    const char* request;
    const char* message;  // part of the error
    const char* topMargin = "37";
  };
  const Case cases[] = {
      {"serial already registered", R"({"title": "第二件", "agencyCode": "示政", "serialNumber": "05"})",
       "发文序号 05 已用于 “示政〔2026〕5号”《第一件》"},
      {"barcode number already registered",
       R"({"title": "第二件", "agencyCode": "示政", "serialNumber": "6", "barcode": true,
           "barcodeRecord": {"number": "ZX00000100"}})",
       "条码编号 ZX00000100 已用于 “示政〔2026〕5号”《第一件》"},
      {"run stopped by a profile value", R"({"title": "第二件", "agencyCode": "示政", "serialNumber": "auto"})",
       "'37.5' is not a valid integer value", "37.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetKey("top", c.topMargin);
    auto r = Generate(c.request);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_FALSE(r.docx);
    EXPECT_EQ(documentRegister->List().size(), 1u);
  }
  SetKey("top", "37");
  // The number the stopped run was to get is still free.
  auto next = Generate(R"({"title": "第二件", "agencyCode": "示政", "serialNumber": "auto"})");
  ASSERT_TRUE(next.docx) << next.error;
  EXPECT_NE(next.docx->Find("示政〔2026〕6号"), 0);
}

}  // namespace
