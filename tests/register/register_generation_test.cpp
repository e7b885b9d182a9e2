// The generation run with the register (SQLite in the data folder): what a
// run that writes a document records, that a refused run records nothing,
// and that a run stopped after taking its number leaves a failed row and
// frees the number.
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

TEST_F(RegisteredRun, RefusedRunsRecordNothingAndStoppedRunsFreeTheirNumbers) {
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
    // A refused number takes no row; a run stopped after taking its number
    // leaves its row failed, with the reason.
    const std::vector<reg::Entry> rows = documentRegister->List();
    ASSERT_EQ(rows.size(), std::string(c.topMargin) == "37" ? 1u : 2u);
    if (rows.size() == 2) {
      EXPECT_EQ(rows[1].status, reg::kStatusFailed);
      EXPECT_NE(rows[1].statusReason.find(c.message), std::string::npos) << rows[1].statusReason;
      EXPECT_EQ(rows[1].title, "第二件");
    }
  }
  SetKey("top", "37");
  // The number the stopped run was to get is still free.
  auto next = Generate(R"({"title": "第二件", "agencyCode": "示政", "serialNumber": "auto"})");
  ASSERT_TRUE(next.docx) << next.error;
  EXPECT_NE(next.docx->Find("示政〔2026〕6号"), 0);
}

TEST_F(RegisteredRun, TheSameTitleUnderItsNumberIsARevisionAnotherTitleIsRefusedWithTheNextNumber) {
  ASSERT_EQ(Generate(R"({"title": "关于春季防火的通知", "agencyCode": "示政", "serialNumber": "5",
      "mainRecipients": "各区人民政府"})").error, "");
  ASSERT_EQ(Generate(R"({"title": "另一件", "agencyCode": "示政", "serialNumber": "9"})").error, "");
  const std::string firstRequest = documentRegister->List()[0].requestJson;

  // The same title, the number written another way, blanks around the
  // title: the document is made again, said on the host's warnings.
  auto revised = Generate(R"({"title": " 关于春季防火的通知 ", "agencyCode": "示政", "serialNumber": "05",
      "mainRecipients": "各区人民政府，各委办局", "body": "改过的正文。"})");
  ASSERT_EQ(revised.error, "");
  ASSERT_TRUE(revised.docx);
  EXPECT_EQ(revised.outcome, GenerationOutcome::Completed);
  EXPECT_GT(revised.docx->Find("示政〔2026〕05号"), 0);
  EXPECT_GT(revised.docx->Find("改过的正文。"), 0);
  ASSERT_EQ(revised.host->Warnings().size(), 1u);
  EXPECT_EQ(revised.host->Warnings()[0],
            "序号 05 已用于《关于春季防火的通知》（登记于 " + documentRegister->List()[0].createdAt +
                "），同一标题：作为该文的修改稿重新生成，登记中记为一次修改。");
  // One row still, which stands for the revision; the revision is kept
  // with its time and the request it replaced.
  auto rows = documentRegister->List();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].serial, "5");
  EXPECT_EQ(rows[0].revisions, 1);
  EXPECT_EQ(rows[0].revisedAt.size(), 19u);
  EXPECT_EQ(rows[0].mainRecipients, "各区人民政府，各委办局");
  EXPECT_NE(rows[0].requestJson.find("各委办局"), std::string::npos);
  auto kept = documentRegister->Db().Query(
      "SELECT document_id, created_at, previous_request_json, request_json FROM revisions");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0][0], std::to_string(rows[0].id));
  EXPECT_EQ(kept[0][1], rows[0].revisedAt);
  EXPECT_EQ(kept[0][2], firstRequest);
  EXPECT_EQ(kept[0][3], rows[0].requestJson);
  // The settings' last number is not put back to the revised one.
  EXPECT_EQ(Ini().ReadString("jg", G("示政"), ""), "9");
  ASSERT_EQ(Generate(R"({"title": "关于春季防火的通知", "agencyCode": "示政", "serialNumber": "5"})").error, "");
  EXPECT_EQ(documentRegister->List()[0].revisions, 2);

  // Another title under the same number: refused, the next number offered,
  // nothing written or recorded.
  auto refused = Generate(R"({"title": "关于夏季防汛的通知", "agencyCode": "示政", "serialNumber": "5"})");
  EXPECT_FALSE(refused.docx);
  EXPECT_NE(refused.error.find("发文序号 5 已用于 “示政〔2026〕5号”《关于春季防火的通知》"), std::string::npos)
      << refused.error;
  EXPECT_NE(refused.error.find("下一个可用的序号是 10。文档未生成。"), std::string::npos) << refused.error;
  EXPECT_EQ(documentRegister->List().size(), 2u);
  EXPECT_EQ(documentRegister->List()[0].revisions, 2);
}

}  // namespace
