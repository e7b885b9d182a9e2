// Signers (签发人) of a document to a higher authority: the names as typed,
// the lines of the document-number line (GB/T 9704-2012 7.2.5, 7.2.6: the
// names end one character from the right edge, two a line, the following
// lines under the first name, the number on the last line, indented one
// character), the request file's field and the document written.
#include <gtest/gtest.h>

#include "generation/composition.h"
#include "support/generationtesthost.h"

namespace {

std::string U(const std::string& gbk) { return cp936::ToUtf8(gbk); }

std::vector<std::string> Gs(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const std::string& s : utf8) out.push_back(G(s));
  return out;
}

TEST(Signers, TypedNamesAreSplitAtTheSeparator) {
  struct Case { const char* typed; std::vector<std::string> names; };
  const Case cases[] = {
      {"", {}},
      {"张三", {"张三"}},
      {"张三、李四", {"张三", "李四"}},
      {" 张三 、　李四　、、王五、", {"张三", "李四", "王五"}},
      {"张三,李四", {"张三,李四"}},
  };
  for (const Case& c : cases) EXPECT_EQ(gen::SignerNames(G(c.typed)), Gs(c.names)) << c.typed;
}

TEST(Signers, LinesOfTheDocumentNumber) {
  // A line of 28 characters: the names end at character 27.
  struct Case {
    std::vector<std::string> signers;
    std::vector<std::string> lines;
    double labelAt, firstNameAt, secondNameAt;
  };
  const Case cases[] = {
      {{"张三"}, {"示政〔2026〕5号\t签发人：张三"}, 21, 25, 0},
      {{"张三", "李四四"}, {"示政〔2026〕5号\t签发人：张三\t李四四"}, 17, 21, 24},
      {{"张三", "李四四", "王五"}, {"\t签发人：张三\t李四四", "示政〔2026〕5号\t王五"}, 17, 21, 24},
      {{"欧阳一二", "李四", "王五", "赵六", "钱七"},
       {"\t签发人：欧阳一二\t李四", "\t王五\t赵六", "示政〔2026〕5号\t钱七"}, 16, 20, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signers.size());
    const gen::SignerBlock block = gen::SignerLines(Gs(c.signers), G("示政〔2026〕5号"), 28);
    ASSERT_EQ(block.lines.size(), c.lines.size());
    size_t name = 0;
    for (size_t l = 0; l < c.lines.size(); ++l) {
      EXPECT_EQ(U(block.lines[l].text), c.lines[l]);
      // Each name where the line's text holds it, counted in characters.
      for (auto [first, count] : block.lines[l].names) {
        const std::u32string text = QString::fromStdString(c.lines[l]).toStdU32String();
        EXPECT_EQ(QString::fromStdU32String(text.substr(first, count)).toStdString(), c.signers[name++]);
      }
    }
    EXPECT_EQ(name, c.signers.size());
    EXPECT_DOUBLE_EQ(block.labelAt, c.labelAt);
    EXPECT_DOUBLE_EQ(block.firstNameAt, c.firstNameAt);
    EXPECT_DOUBLE_EQ(block.secondNameAt, c.secondNameAt);
  }
  EXPECT_TRUE(gen::SignerLines({}, G("示政〔2026〕5号"), 28).lines.empty());
}

// The East Asian face of each piece of a paragraph's text, read from the
// saved XML: text of the run → its face ("" when the run sets none).
std::vector<std::pair<std::string, std::string>> RunFaces(const Docx& d, int paragraph) {
  std::vector<std::pair<std::string, std::string>> faces;
  const std::string path = "/w:document/w:body/w:p[" + std::to_string(paragraph) + "]/w:r[w:t]";
  for (const auto& x : d.xml.select_nodes(path.c_str())) {
    pugi::xml_node run = x.node();
    faces.emplace_back(run.child("w:t").text().get(), run.child("w:rPr").child("w:rFonts").attribute("w:eastAsia").value());
  }
  return faces;
}

class SignersRun : public ::testing::Test, public GenerationFixture {};

// The request's signers: the number paragraph left-aligned with the names
// in the 楷体 face; "签发人：" and the number keep the body face. Names a
// window cannot give are refused.
TEST_F(SignersRun, RequestFieldWritesTheLinesAndRefusesWhatNoWindowGives) {
  SetKey("ktzt", "楷体_GB2312");
  auto r = Generate(R"({"agencyCode": "示政", "serialNumber": "5", "signers": ["张三", "李四", "王五"]})");
  ASSERT_TRUE(r.docx) << r.error;
  const Docx& d = *r.docx;
  const int first = d.Find("\t签发人：张三\t李四");
  ASSERT_GT(first, 0);
  EXPECT_EQ(d.P(first + 1).text, "示政〔2026〕5号\t王五");
  EXPECT_EQ(d.P(first).alignment, "left");
  EXPECT_EQ(d.P(first + 1).alignment, "left");
  EXPECT_EQ(d.P(first + 2).text, "") << "the separator's paragraph follows";
  // The names in the profile's 楷体 face, the rest in the body's.
  for (int p : {first, first + 1}) {
    for (const auto& [text, face] : RunFaces(d, p)) {
      const bool name = text == "张三" || text == "李四" || text == "王五";
      EXPECT_EQ(face == "楷体_GB2312", name) << text << " in " << face;
    }
  }

  for (const char* json : {R"({"signers": [""]})", R"({"signers": ["张三、李四"]})", R"({"signers": [" 张三"]})",
                           R"({"signers": "张三"})", R"({"jointAuthorities": ["示例县人民政府 "]})"}) {
    try {
      ParseRequestFile(json, "r.json", {2026, 3, 5});
      ADD_FAILURE() << json << " was accepted";
    } catch (const VmError& error) {
      EXPECT_NE(std::string(error.what()).find("field \""), std::string::npos) << error.what();
    }
  }
  RequestFile file = ParseRequestFile(R"({"signers": ["张三", "李四"], "jointAuthorities": ["示例县人民政府"]})",
                                      "r.json", {2026, 3, 5});
  const DocumentRequest again =
      ParseRequestFile(RequestFileJson(file.request, nullptr), "r.json", {2026, 3, 5}).request;
  EXPECT_EQ(again.signers, Gs({"张三", "李四"}));
  EXPECT_EQ(again.jointAuthorities, Gs({"示例县人民政府"}));
}

}  // namespace
