// The kinds of document in a request file: the kind and its own fields
// read, a field the kind does not print refused by name, and a request
// written back as a file that reads the same.
#include <gtest/gtest.h>

#include "generation/documentkind.h"
#include "generation/documentrequest.h"
#include "generation/requestfile.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "support/gbk.h"

namespace {

const gen::CalendarDate kToday{2026, 3, 5};

std::string ErrorOf(const std::string& json) {
  try {
    ParseRequestFile(json, "/req/doc.json", kToday);
  } catch (const VmError& error) {
    return error.what();
  }
  return "(accepted)";
}

TEST(DocumentKindRequest, TheKindAndItsOwnFieldsAreRead) {
  const DocumentRequest order = ParseRequestFile(
      R"({"kind": "order", "orderNumber": "12", "orderWord": "命令", "signerTitle": "市长", "signerName": "张三",
          "body": "现予公布。"})", "/req/o.json", kToday).request;
  EXPECT_EQ(order.kind, gen::Kind::Order);
  EXPECT_EQ(order.orderNumber, "12");
  EXPECT_EQ(order.orderWord, G("命令"));
  EXPECT_EQ(order.signerTitle, G("市长"));
  EXPECT_EQ(order.signerName, G("张三"));
  const DocumentRequest minutes = ParseRequestFile(
      R"({"kind": "minutes", "meetingName": "常务会议", "present": "张三、李四", "onLeave": "王五",
          "attending": "市财政局"})", "/req/m.json", kToday).request;
  EXPECT_EQ(minutes.kind, gen::Kind::Minutes);
  EXPECT_EQ(minutes.meetingName, G("常务会议"));
  EXPECT_EQ(minutes.present, G("张三、李四"));
  EXPECT_EQ(minutes.onLeave, G("王五"));
  EXPECT_EQ(minutes.attending, G("市财政局"));
  EXPECT_EQ(ParseRequestFile("{}", "/req/d.json", kToday).request.kind, gen::Kind::Document);
  EXPECT_EQ(ParseRequestFile(R"({"kind": "letter"})", "/req/l.json", kToday).request.kind, gen::Kind::Letter);
}

TEST(DocumentKindRequest, AFieldTheKindDoesNotPrintIsRefusedByName) {
  const struct {
    const char* kind;
    const char* field;
  } refused[] = {
      {"document", "orderNumber"},  {"document", "signerName"},  {"document", "meetingName"},
      {"document", "present"},      {"letter", "printingDate"},  {"letter", "signers"},
      {"letter", "jointAuthorities"}, {"letter", "orderWord"},   {"order", "agencyCode"},
      {"order", "serialNumber"},    {"order", "title"},          {"order", "mainRecipients"},
      {"order", "copyNumber"},      {"order", "attending"},      {"minutes", "dateYear"},
      {"minutes", "numberYear"},    {"minutes", "title"},        {"minutes", "signerTitle"},
  };
  for (const auto& c : refused) {
    const std::string value = std::string(c.field) == "signers" || std::string(c.field) == "jointAuthorities"
                                  ? R"(["张三"])"
                                  : R"("1")";
    const std::string error =
        ErrorOf(std::string(R"({"kind": ")") + c.kind + R"(", ")" + c.field + R"(": )" + value + "}");
    EXPECT_NE(error.find(std::string("field \"") + c.field + "\""), std::string::npos) << c.kind << " " << error;
    EXPECT_NE(error.find(std::string("\"") + c.kind + "\""), std::string::npos) << error;
  }
  // The kind is read first wherever it stands in the file.
  EXPECT_NE(ErrorOf(R"({"title": "关于", "kind": "order", "orderNumber": "1"})").find("field \"title\""),
            std::string::npos);
}

TEST(DocumentKindRequest, BadKindsAndOrderValuesAreRefused) {
  const struct {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"kind": "notice"})", "kind"},
      {R"({"kind": 2})", "kind"},
      {R"({"kind": "order", "orderNumber": "十二"})", "orderNumber"},
      {R"({"kind": "order", "orderNumber": "1234567"})", "orderNumber"},
      {R"({"kind": "order", "orderNumber": ""})", "orderNumber"},
      {R"({"kind": "order", "orderWord": "命"})", "orderWord"},
      {R"({"kind": "minutes", "present": "张三\n李四"})", "present"},
  };
  for (const auto& c : cases)
    EXPECT_NE(ErrorOf(c.json).find(std::string("field \"") + c.field + "\""), std::string::npos) << c.json;
}

// A joint order: one signer a row under the first, each with the full
// title and the name.
TEST(DocumentKindRequest, AJointOrdersSignersAreReadAndRefusedByField) {
  const DocumentRequest order = ParseRequestFile(
      R"({"kind": "order", "orderNumber": "3", "signerTitle": "示例市人民政府市长", "signerName": "张三",
          "jointSigners": [{"title": "示例市财政局局长", "name": "李四"}, {"name": "王五", "title": "示例市教育局局长"}]})",
      "/req/j.json", kToday).request;
  const std::vector<OrderSigner> expected = {
      {G("示例市人民政府市长"), G("张三")}, {G("示例市财政局局长"), G("李四")}, {G("示例市教育局局长"), G("王五")}};
  EXPECT_EQ(gen::OrderSigners(order), expected);
  EXPECT_EQ(gen::WidestSignerName(expected), 2);

  const std::string first = R"({"kind": "order", "signerTitle": "市长", "signerName": "张三", )";
  const struct {
    std::string json;
    const char* field;
  } refused[] = {
      {first + R"("jointSigners": {"title": "局长", "name": "李四"}})", "jointSigners"},
      {first + R"("jointSigners": ["李四"]})", "jointSigners[0]"},
      {first + R"("jointSigners": [{"title": "局长"}]})", "jointSigners[0].name"},
      {first + R"("jointSigners": [{"title": "", "name": "李四"}]})", "jointSigners[0].title"},
      {first + R"("jointSigners": [{"title": "局长", "name": " 李四"}]})", "jointSigners[0].name"},
      {first + R"("jointSigners": [{"title": "局长", "name": "李四"}, {"title": "局长", "name": "王五", "seal": "x"}]})",
       "jointSigners[1].seal"},
      {R"({"kind": "order", "signerName": "张三", "jointSigners": [{"title": "局长", "name": "李四"}]})", "jointSigners"},
      {R"({"jointSigners": [{"title": "局长", "name": "李四"}]})", "jointSigners"},
      {first + R"("signatureSeal": "seal.png", "jointSigners": [{"title": "局长", "name": "李四"}]})", "jointSigners"},
  };
  for (const auto& c : refused)
    EXPECT_NE(ErrorOf(c.json).find(std::string("field \"") + c.field + "\""), std::string::npos)
        << c.json << "\n" << ErrorOf(c.json);
}

TEST(DocumentKindRequest, AWrittenRequestReadsBackTheSame) {
  for (const char* json : {
           R"({"kind": "order", "orderNumber": "7", "signerTitle": "市长", "signerName": "张三", "body": "公布。"})",
           R"({"kind": "order", "orderNumber": "8", "signerTitle": "市长", "signerName": "张三",
               "jointSigners": [{"title": "示例市财政局局长", "name": "李四"}]})",
           R"({"kind": "minutes", "meetingName": "常务会议", "present": "张三", "onLeave": "李四", "attending": "王五"})",
           R"({"kind": "letter", "agencyCode": "示政函", "serialNumber": "3", "title": "关于示例的函"})"}) {
    const DocumentRequest first = ParseRequestFile(json, "/req/a.json", kToday).request;
    const DocumentRequest again = ParseRequestFile(RequestFileJson(first, nullptr), "/req/b.json", kToday).request;
    EXPECT_EQ(again.kind, first.kind) << json;
    EXPECT_EQ(again.jointSigners, first.jointSigners) << json;
    for (auto member : {&DocumentRequest::orderNumber, &DocumentRequest::signerTitle, &DocumentRequest::signerName,
                        &DocumentRequest::meetingName, &DocumentRequest::present, &DocumentRequest::onLeave,
                        &DocumentRequest::attending, &DocumentRequest::agencyCode, &DocumentRequest::title})
      EXPECT_EQ(again.*member, first.*member) << json;
  }
}

TEST(DocumentKindRequest, TheWindowsRequestDropsWhatItsKindDoesNotUse) {
  DocumentRequest r;
  r.kind = gen::Kind::Order;
  r.agencyCode = G("示政");
  r.title = G("关于");
  r.signers = {G("张三")};
  r.orderNumber = "5";
  r.meetingName = G("常务会议");
  r.jointSigners = {{G("局长"), G("李四")}};
  gen::DropUnusedFields(r);
  EXPECT_TRUE(r.agencyCode.empty());
  EXPECT_TRUE(r.title.empty());
  EXPECT_TRUE(r.signers.empty());
  EXPECT_TRUE(r.meetingName.empty());
  EXPECT_EQ(r.orderNumber, "5");
  EXPECT_EQ(r.jointSigners.size(), 1u);
  r.kind = gen::Kind::Document;
  gen::DropUnusedFields(r);
  EXPECT_TRUE(r.jointSigners.empty());
}

}  // namespace
