// The copy number (份号): six digits in the body size, flush left on the
// first line of the head block, above the secrecy and urgency markings;
// refused when it is not one to six digits; a secret document without one
// is generated with a warning.
#include <gtest/gtest.h>

#include "generation/composition.h"
#include "support/generationtesthost.h"

namespace {

TEST(CopyNumber, PaddedToSixDigitsOrRefused) {
  struct Case { const char *typed, *printed; };
  const Case accepted[] = {{"", ""}, {"1", "000001"}, {"123", "000123"}, {"000123", "000123"}, {"999999", "999999"}};
  for (const auto& c : accepted) EXPECT_EQ(gen::CopyNumberText(c.typed), c.printed) << c.typed;
  for (const char* typed : {"1234567", "12a", "-1", " 12", "12 ", "1.5", "１２", "〇一"}) {
    try {
      gen::CopyNumberText(G(typed));
      ADD_FAILURE() << typed << " was accepted";
    } catch (const VmError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("份号应为1至6位数字，“") + typed + "”不是。");
    }
  }
}

class CopyNumberRun : public ::testing::Test, public GenerationFixture {};

TEST_F(CopyNumberRun, FirstLineAboveTheMarkingsAndTheWarningForSecretDocuments) {
  struct Case {
    const char *copyNumber, *level, *urgency;
    const char *p1, *p2, *p3;
    bool warned;
  };
  const Case cases[] = {
      {"7", "机密", "特急", "000007", "机  密", "特  急", false},
      {"123456", "", "急件", "123456", "急  件", "", false},
      {"", "秘密", "", "", "秘  密", "", true},
      {"", "", "特急", "", "特  急", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.copyNumber) + "/" + c.level + "/" + c.urgency);
    auto r = Generate(std::string(R"({"copyNumber": ")") + c.copyNumber + R"(", "secrecyLevel": ")" + c.level +
                      R"(", "urgency": ")" + c.urgency + R"("})");
    ASSERT_TRUE(r.docx) << r.error;
    const Docx& d = *r.docx;
    EXPECT_EQ(d.P(1).text, c.p1);
    EXPECT_EQ(d.P(2).text, c.p2);
    EXPECT_EQ(d.P(3).text, c.p3);
    if (*c.p1) {
      EXPECT_EQ(d.P(1).alignment, "left");
      EXPECT_EQ(d.P(1).size, 0) << "takes the body size of the base style";
    }
    // The anchors of the mark box stay where they were.
    EXPECT_EQ(d.P(1).anchors, 2);
    const bool warned = std::find(r.host->Warnings().begin(), r.host->Warnings().end(),
                                  std::string("涉密公文应当标注份号")) != r.host->Warnings().end();
    EXPECT_EQ(warned, c.warned);
  }
}

TEST_F(CopyNumberRun, RequestFileRefusesWhatIsNotOneToSixDigits) {
  struct Case { const char *json, *message; };
  const Case cases[] = {
      {R"({"copyNumber": "1234567"})", "field \"copyNumber\" is refused: 份号应为1至6位数字，“1234567”不是。"},
      {R"({"copyNumber": "A12"})", "field \"copyNumber\" is refused: 份号应为1至6位数字，“A12”不是。"},
      {R"({"copyNumber": 12})", "field \"copyNumber\" must be a text"},
  };
  for (const auto& c : cases) {
    try {
      ParseRequestFile(c.json, "r.json", {2026, 3, 5});
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const VmError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  // A request written back keeps its copy number.
  RequestFile file = ParseRequestFile(R"({"copyNumber": "42"})", "r.json", {2026, 3, 5});
  EXPECT_EQ(ParseRequestFile(RequestFileJson(file.request, nullptr), "r.json", {2026, 3, 5}).request.copyNumber, "42");
}

}  // namespace
