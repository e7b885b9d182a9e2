// The layout check of the special formats (the letter, the order, the
// minutes), the party star and documents for pre-printed head paper:
// Vellumark's own output of each kind, and the same documents spoiled by
// hand in one rule each, printed by LibreOffice in one run and measured
// with the kind given and with the kind judged from the page. The figures
// the rules expect are GB/T 9704-2012's (clause 10 and 7.3.5.3).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "check/checkwindow.h"
#include "check/layoutcheck.h"
#include "check/requestedfonts.h"
#include "platform/files.h"
#include "support/printbeside.h"
#include "support/process.h"
#include "wordprocessor/desktop.h"
#include "wordprocessor/package.h"

namespace {

using check::Kind;
using check::Verdict;

constexpr const char* kDate = R"("dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日", "barcode": false)";

// The profile a document is made under: plain paper, the party star in the
// separator, or pre-printed head paper.
enum class Paper { Plain, Star, Preprinted };

struct MadeDocument {
  std::string name;
  Kind kind;
  Paper paper;
  std::string request;
};

// A sweep of body lengths crossing a page for each special kind: one
// paragraph a line, an attachment note in every third, a note and copies in
// all, the barcode in every other.
std::string BodyOfLines(int n) {
  std::string body;
  for (int i = 1; i <= n; ++i) body += (i > 1 ? "\\n" : "") + std::string("正文第") + std::to_string(i) + "段。";
  return body;
}

std::vector<MadeDocument> SweepDocuments() {
  std::vector<MadeDocument> list;
  const std::pair<Kind, const char*> kinds[] = {{Kind::Letter, "letter"}, {Kind::Order, "order"}, {Kind::Minutes, "minutes"}};
  for (const auto& [kind, name] : kinds)
    for (int n : {6, 12, 16, 20, 24}) {
      std::string number = std::to_string(100000 * (1 + static_cast<int>(kind)) + n);
      std::string common = std::string(R"("body": ")") + BodyOfLines(n) + R"(", "copyRecipients": "市委办公厅", "note": "此件公开发布",
          "copies": "30", "barcode": )" + (n % 2 ? "false" : "true") + R"(, "barcodeRecord": {"number": "ZX)" + number + R"("}, )" +
          (n % 3 == 0 ? R"("attachmentNames": ["示例清单"], )" : "");
      std::string request;
      if (kind == Kind::Letter)
        request = R"({"kind": "letter", "agencyCode": "示政函", "numberYear": "2026", "serialNumber": ")" + std::to_string(n) +
                  R"(", "secrecyLevel": "秘密", "copyNumber": "12", "title": "关于示例工作的函", "mainRecipients": "示例县人民政府", )" +
                  common + R"("dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日"})";
      else if (kind == Kind::Order)
        request = R"({"kind": "order", "orderNumber": ")" + std::to_string(n) + R"(", "signerTitle": "市长", "signerName": "张三", )" +
                  common + R"("dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日"})";
      else
        request = R"({"kind": "minutes", "meetingName": "示例市人民政府常务会议", )" + common +
                  R"("present": "张三、李四、王五、赵六、孙七、周八、吴九、郑十、冯十一、陈十二、褚十三、卫十四、蒋十五",
                     "onLeave": "沈十六", "attending": "市政府办公厅、市财政局"})";
      list.push_back({std::string(name) + "-" + std::to_string(n), kind, Paper::Plain, request});
    }
  return list;
}

const std::vector<MadeDocument>& MadeDocuments() {
  static const std::string letter =
      R"({"kind": "letter", "agencyCode": "示政函", "numberYear": "2026", "serialNumber": "8", "secrecyLevel": "秘密",
          "copyNumber": "12", "title": "关于商请支持示例工作的函", "mainRecipients": "示例县人民政府",
          "body": "为推进示例工作，现商请贵单位给予支持，有关事项函告如下。\n一、请于三月底前报送相关材料。\n二、请指定一名联系人。\n特此函告。",
          "copyRecipients": "市政府办公厅", )" + std::string(kDate) + "}";
  static const std::string order =
      R"({"kind": "order", "orderNumber": "5", "signerTitle": "市长", "signerName": "张三",
          "body": "《示例市城市管理办法》已经2026年2月20日市人民政府第10次常务会议通过，现予公布，自2026年4月1日起施行。", )" +
      std::string(kDate) + "}";
  // Three authorities' signers, titles in full of three lengths, names of
  // two and three characters.
  static const std::string jointOrder =
      R"({"kind": "order", "orderNumber": "6", "signerTitle": "示例市人民政府市长", "signerName": "张三",
          "jointSigners": [{"title": "示例市财政局局长", "name": "李四"}, {"title": "示例市发展和改革委员会主任", "name": "欧阳五"}],
          "body": "《示例市城市管理办法》已经2026年2月20日市人民政府第10次常务会议通过，现予公布，自2026年4月1日起施行。", )" +
      std::string(kDate) + "}";
  // The names present wrap onto a second line.
  static const std::string minutes =
      R"({"kind": "minutes", "meetingName": "示例市人民政府常务会议",
          "body": "2026年3月5日，市长张三主持召开市政府常务会议，研究示例工作。纪要如下：\n一、会议听取了示例工作进展情况的汇报。\n二、会议研究了下一步工作安排。",
          "present": "张三、李四、王五、赵六、孙七、周八、吴九、郑十、冯十一、陈十二、褚十三、卫十四、蒋十五",
          "onLeave": "沈十六", "attending": "市政府办公厅、市财政局", "copyRecipients": "市委办公厅", "barcode": false})";
  static const std::string notice =
      R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "12", "title": "关于做好冬季安全生产工作的通知",
          "mainRecipients": "各区人民政府", "body": "为切实做好冬季安全生产工作，保障人民群众生命财产安全，现就有关事项通知如下。\n一、高度重视冬季安全生产工作。",
          "copyRecipients": "市委办公厅", )" + std::string(kDate) + "}";
  static const std::vector<MadeDocument> documents = [&] {
    std::vector<MadeDocument> list = {
      {"letter", Kind::Letter, Paper::Plain, letter},
      {"order", Kind::Order, Paper::Plain, order},
      {"order-joint", Kind::Order, Paper::Plain, jointOrder},
      {"minutes", Kind::Minutes, Paper::Plain, minutes},
      {"star", Kind::Document, Paper::Star, notice},
      {"letter-pre", Kind::Letter, Paper::Preprinted, letter},
      {"order-pre", Kind::Order, Paper::Preprinted, order},
      {"minutes-pre", Kind::Minutes, Paper::Preprinted, minutes},
      {"notice-pre", Kind::Document, Paper::Preprinted, notice},
    };
    for (const MadeDocument& sweep : SweepDocuments()) list.push_back(sweep);
    return list;
  }();
  return documents;
}

// ---- Spoiling a document's XML ---------------------------------------------

using Spoil = std::function<void(std::string& xml)>;

// The text from `from` replaced by `to`: the first occurrence, or every one.
Spoil Replace(std::string from, std::string to, bool every = false) {
  return [=](std::string& xml) {
    size_t at = xml.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    do {
      xml.replace(at, from.size(), to);
      at = xml.find(from, at + to.size());
    } while (every && at != std::string::npos);
  };
}

// The paragraph that holds `text`: its start and end.
std::pair<size_t, size_t> ParagraphOf(const std::string& xml, const std::string& text) {
  const size_t at = xml.find(text);
  if (at == std::string::npos) return {std::string::npos, std::string::npos};
  size_t start = xml.rfind("<w:p>", at);
  const size_t withProperties = xml.rfind("<w:p ", at);
  if (withProperties != std::string::npos && (start == std::string::npos || withProperties > start)) start = withProperties;
  return {start, xml.find("</w:p>", at) + 6};
}

// In the paragraph holding `text`, `from` replaced by `to`.
Spoil InParagraphOf(std::string text, std::string from, std::string to) {
  return [=](std::string& xml) {
    const auto [start, end] = ParagraphOf(xml, text);
    ASSERT_NE(start, std::string::npos) << text;
    std::string paragraph = xml.substr(start, end - start);
    const size_t at = paragraph.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << paragraph;
    paragraph.replace(at, from.size(), to);
    xml.replace(start, end - start, paragraph);
  };
}

// The drawing anchored where `marker` stands moved by `emu` (914400 to the
// inch), across or down.
Spoil MoveShape(std::string marker, bool down, long emu) {
  return [=](std::string& xml) {
    const size_t at = xml.find(marker);
    ASSERT_NE(at, std::string::npos) << marker;
    const size_t anchor = xml.rfind("<wp:anchor", at);
    const size_t axis = xml.find(down ? "<wp:positionV" : "<wp:positionH", anchor);
    const size_t open = xml.find("<wp:posOffset>", axis) + 14;
    const size_t close = xml.find("</wp:posOffset>", open);
    ASSERT_LT(close, at);
    xml.replace(open, close - open, std::to_string(std::stol(xml.substr(open, close - open)) + emu));
  };
}

constexpr long kEmuPerMm = 36000;

struct SpoiledCase {
  const char* name;
  const char* base;  // the made document spoiled
  std::vector<Spoil> spoils;
  std::set<std::string> fails;  // the rules that must fail, and no other
};

const std::vector<SpoiledCase>& SpoiledCases() {
  static const std::vector<SpoiledCase> cases = {
      // The mark 10 mm right of the middle.
      {"letter-mark", "letter", {MoveShape("name=\"发文机关标志\"", false, 10 * kEmuPerMm)}, {"letter.mark.position"}},
      // The upper pair's thick line as thin as the thin one (0.75 pt).
      {"letter-upper", "letter", {Replace("<a:ln w=\"28575\">", "<a:ln w=\"9525\">")}, {"letter.lines.upper"}},
      // The lower pair's thick line (the second thick one) 10 mm shorter.
      {"letter-lower",
       "letter",
       {[](std::string& xml) {
         const size_t first = xml.find("<a:ln w=\"28575\">");
         const size_t second = xml.find("<a:ln w=\"28575\">", first + 1);
         ASSERT_NE(second, std::string::npos);
         const size_t anchor = xml.rfind("<wp:anchor", second);
         for (const std::string tag : {"<wp:extent cx=\"", "<a:ext cx=\""}) {
           const size_t at = xml.find(tag, anchor) + tag.size();
           const size_t end = xml.find('"', at);
           xml.replace(at, end - at, std::to_string(std::stol(xml.substr(at, end - at)) - 10 * kEmuPerMm));
         }
       }},
       {"letter.lines.lower"}},
      // The copy number one character in from the left edge.
      {"letter-markings", "letter", {Replace("<w:t>000012</w:t>", "<w:t>\u3000000012</w:t>")}, {"letter.markings"}},
      // The number's right tab one and a half characters short of the edge.
      {"letter-number", "letter", {Replace("<w:tab w:val=\"right\" w:pos=\"8845\"/>", "<w:tab w:val=\"right\" w:pos=\"8372\"/>")},
       {"letter.number"}},
      // The first page's own (empty) footer given up: its page number shows.
      {"letter-pagenumber", "letter", {Replace("<w:titlePg/>", "")}, {"letter.pagenumber"}},
      // The colophon's rules drawn.
      {"letter-colophon", "letter",
       {Replace("<a:ln w=\"12700\"><a:noFill/></a:ln>",
                "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>", true)},
       {"letter.colophon"}},
      // The mark 5 mm lower.
      {"order-mark", "order", {MoveShape("name=\"发文机关标志\"", true, 5 * kEmuPerMm)}, {"order.mark.position"}},
      // "第5号" at the left, or a document number in its place.
      {"order-number-left", "order", {InParagraphOf("第5号", "<w:jc w:val=\"center\"/>", "<w:jc w:val=\"left\"/>")},
       {"order.number"}},
      {"order-document-number", "order", {Replace("<w:t>第5号</w:t>", "<w:t>示政〔2026〕5号</w:t>")}, {"order.number"}},
      // The signer's name one character further right (three characters
      // from the edge), the date where it was.
      {"order-signature", "order",
       {[](std::string& xml) {
         const auto [start, end] = ParagraphOf(xml, "张三</w:t>");
         ASSERT_NE(start, std::string::npos);
         const std::string tab = "<w:tab w:val=\"left\" w:pos=\"";
         const size_t at = xml.find(tab, start) + tab.size();
         ASSERT_LT(at, end);
         const size_t close = xml.find('"', at);
         xml.replace(at, close - at, std::to_string(std::stoi(xml.substr(at, close - at)) + 315));
       }},
       {"order.signature"}},
      // A joint order's second name one character right of the others.
      {"order-joint-name", "order-joint", {Replace("<w:t>李四</w:t>", "<w:t>\u3000李四</w:t>")}, {"order.signature"}},
      {"minutes-mark", "minutes", {MoveShape("name=\"发文机关标志\"", true, 5 * kEmuPerMm)}, {"minutes.mark.position"}},
      // "出席：" in the names' face, not 黑体.
      {"minutes-attendance-face", "minutes",
       {[](std::string& xml) {
         // The label's run without its properties (its 黑体 face).
         const size_t text = xml.find("<w:t>出席：");
         ASSERT_NE(text, std::string::npos);
         const size_t run = xml.rfind("<w:r>", text);
         const size_t properties = xml.find("<w:rPr>", run);
         ASSERT_LT(properties, text);
         xml.erase(properties, text - properties);
       }},
       {"minutes.attendance"}},
      // The names that "出席：" wraps onto one character further in than
      // its first name.
      {"minutes-attendance-wrap", "minutes",
       {InParagraphOf("出席：", "w:left=\"1575\" w:hanging=\"945\"", "w:left=\"1890\" w:hanging=\"1260\"")},
       {"minutes.attendance"}},
      // The party's star 2 mm above the line.
      {"star-high", "star", {MoveShape("prst=\"star5\"", true, -2 * kEmuPerMm)}, {"head.separator.star"}},
  };
  return cases;
}

Kind KindOf(const std::string& document) {
  for (const MadeDocument& d : MadeDocuments())
    if (d.name == document) return d.kind;
  return Kind::Document;
}

class KindCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = new QTemporaryDir;
    made = new std::map<std::string, std::string>;
    std::vector<std::string> paths;
    const std::map<Paper, QStringList> profiles = {
        {Paper::Plain, {}}, {Paper::Star, {"--party-star"}}, {Paper::Preprinted, {"--preprinted"}}};
    for (const auto& [paper, options] : profiles) {
      const auto r = Cli(paper, QStringList{"init-profile", "示例市人民政府", "--printing-authority", "示例市人民政府办公厅",
                                            "--layout", "2012"} + options);
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    for (const MadeDocument& d : MadeDocuments()) {
      const std::string request = Path(d.name + ".json");
      ASSERT_EQ(ReplaceFileAtomically(request, d.request), 0);
      const std::string path = Path(d.name + ".docx");
      const auto r = Cli(d.paper, {"generate", QString::fromStdString(request), "--out", QString::fromStdString(path)});
      ASSERT_EQ(r.exitCode, 0) << d.name << r.err;
      (*made)[d.name] = *ReadFileBytes(path);
      paths.push_back(path);
    }
    for (const SpoiledCase& c : SpoiledCases()) {
      wp::Package package = wp::Package::FromZip(made->at(c.base), std::string(c.base) + ".docx");
      std::string xml = package.Get("word/document.xml");
      for (const Spoil& spoil : c.spoils) {
        spoil(xml);
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << c.name;
      }
      package.Set("word/document.xml", xml);
      const std::string path = Path(std::string(c.name) + ".docx");
      ASSERT_EQ(ReplaceFileAtomically(path, package.ToZip()), 0);
      paths.push_back(path);
    }
    pdfs = new std::map<std::string, std::string>;
    PrintBesideEachDocument(paths, *pdfs);
  }
  static void TearDownTestSuite() {
    delete pdfs;
    delete made;
    delete home;
  }

  static std::string Path(const std::string& name) { return home->filePath(QString::fromStdString(name)).toStdString(); }
  static QString DataHome(Paper paper) {
    return home->filePath(paper == Paper::Plain ? "plain" : paper == Paper::Star ? "star" : "preprinted");
  }
  static ProcessResult Cli(Paper paper, const QStringList& arguments) {
    return RunProcess(CliProgram(), arguments, {.environment = CliEnvironment(DataHome(paper))});
  }

  // Measures a printed document, with the fonts its .docx asked for.
  static check::CheckReport Measure(const std::string& name, const check::CheckOptions& options) {
    const std::string docx = Path(name + ".docx");
    const auto fonts = check::RequestedFontsOfDocx(*ReadFileBytes(docx));
    return check::MeasurePdf(pdfs->at(docx), docx, options, &fonts);
  }
  static check::CheckOptions Options(std::optional<Kind> kind, bool preprinted = false) {
    check::CheckOptions options;
    options.kind = kind;
    options.preprinted = preprinted;
    return options;
  }

  static std::set<std::string> Failing(const check::CheckReport& report) {
    std::set<std::string> ids;
    for (const auto& r : report.results)
      if (r.verdict == Verdict::Fail) ids.insert(r.id);
    return ids;
  }
  static std::string Failures(const check::CheckReport& report) {
    std::string out;
    for (const auto& r : report.results)
      if (r.verdict == Verdict::Fail) out += r.id + ": " + r.measured + "\n";
    return out;
  }
  static const check::RuleResult& Result(const check::CheckReport& report, const std::string& id) {
    static const check::RuleResult none{"(none)"};
    for (const auto& r : report.results)
      if (r.id == id) return r;
    return none;
  }

  static QTemporaryDir* home;
  static std::map<std::string, std::string>* made;
  static std::map<std::string, std::string>* pdfs;
};

QTemporaryDir* KindCheck::home = nullptr;
std::map<std::string, std::string>* KindCheck::made = nullptr;
std::map<std::string, std::string>* KindCheck::pdfs = nullptr;

}  // namespace

// Each kind's own document passes every rule of its kind, with the kind
// given and judged from the page; its own rules are measured, not passed
// for want of the part; the 文件 format's head rules are not applied.
TEST_F(KindCheck, EachKindsOwnDocumentPassesItsRules) {
  const std::map<std::string, std::vector<std::string>> measured = {
      {"letter",
       {"letter.mark.position", "letter.lines.upper", "letter.lines.lower", "letter.markings", "letter.number",
        "letter.pagenumber", "letter.colophon", "main.title", "main.signature.place", "colophon.copyto"}},
      {"order", {"order.mark.position", "order.number", "order.signature", "main.date", "colophon.rules"}},
      {"order-joint", {"order.signature", "margin.left"}},
      {"minutes", {"minutes.mark.position", "minutes.attendance", "colophon.copyto", "colophon.rules"}},
      {"star", {"head.separator", "head.separator.star", "head.number", "head.mark.position"}},
  };
  for (const auto& [name, ids] : measured) {
    for (const std::optional<Kind> given : {std::optional<Kind>(KindOf(name)), std::optional<Kind>()}) {
      SCOPED_TRACE(name + (given ? " (kind given)" : " (kind judged)"));
      const check::CheckReport report = Measure(name, Options(given));
      EXPECT_EQ(report.kind, KindOf(name));
      EXPECT_EQ(report.kindDetected, !given);
      EXPECT_EQ(Failing(report), std::set<std::string>{}) << Failures(report);
      for (const std::string& id : ids)
        EXPECT_EQ(Result(report, id).verdict, Verdict::Pass) << id << ": " << Result(report, id).measured;
      if (KindOf(name) != Kind::Document)
        for (const char* id : {"head.number", "head.separator", "head.separator.gap", "head.mark.position"})
          EXPECT_EQ(Result(report, id).id, "(none)") << id << " applied to " << name;
    }
  }
}

// The sweep: every document of each kind passes, its kind judged from the
// page, wherever the page boundary falls in its closing blocks.
TEST_F(KindCheck, EachKindsSweepOfBodyLengthsPasses) {
  for (const MadeDocument& d : SweepDocuments()) {
    SCOPED_TRACE(d.name);
    const check::CheckReport report = Measure(d.name, Options(std::nullopt));
    EXPECT_EQ(report.kind, d.kind);
    // 24 lines of body do not fit the 22 lines of a page.
    if (d.name.ends_with("-24")) EXPECT_GE(report.document.pages.size(), 2u);
    EXPECT_EQ(Failing(report), std::set<std::string>{}) << Failures(report);
    const char* closing = d.kind == Kind::Letter ? "letter.colophon"
                          : d.kind == Kind::Order ? "order.signature"
                                                  : "minutes.attendance";
    EXPECT_EQ(Result(report, closing).verdict, Verdict::Pass) << closing << ": " << Result(report, closing).measured;
  }
}

// Checked as another kind, a document fails that kind's rules: the kind
// decides what is measured.
TEST_F(KindCheck, ADocumentCheckedAsAnotherKindFailsThatKindsRules) {
  const std::set<std::string> asDocument = Failing(Measure("letter", Options(Kind::Document)));
  EXPECT_TRUE(asDocument.count("head.mark.position")) << Failures(Measure("letter", Options(Kind::Document)));
  const std::set<std::string> asLetter = Failing(Measure("order", Options(Kind::Letter)));
  EXPECT_TRUE(asLetter.count("letter.mark.position") && asLetter.count("letter.lines.upper"))
      << Failures(Measure("order", Options(Kind::Letter)));
}

TEST_F(KindCheck, EachSpoiledDocumentFailsItsRuleAndOnlyThat) {
  for (const SpoiledCase& c : SpoiledCases()) {
    for (const std::optional<Kind> given : {std::optional<Kind>(KindOf(c.base)), std::optional<Kind>()}) {
      SCOPED_TRACE(std::string(c.name) + (given ? " (kind given)" : " (kind judged)"));
      const check::CheckReport report = Measure(c.name, Options(given));
      EXPECT_EQ(report.kind, KindOf(c.base));
      EXPECT_EQ(Failing(report), c.fails) << Failures(report);
      for (const auto& id : c.fails) {
        EXPECT_FALSE(Result(report, id).marks.empty()) << id << ": no place marked";
        EXPECT_GT(Result(report, id).page, 0) << id;
      }
    }
  }
}

// On head paper the red parts are printed already: checked so, every kind
// passes and the kind is still judged from the page; checked as plain
// paper, the missing parts fail.
TEST_F(KindCheck, PreprintedDocumentsPassOnlyWhenCheckedForHeadPaper) {
  const std::map<std::string, std::set<std::string>> missing = {
      {"letter-pre", {"head.mark.colour", "letter.lines.upper", "letter.lines.lower"}},
      {"order-pre", {"head.mark.colour"}},
      {"minutes-pre", {"head.mark.colour"}},
      {"notice-pre", {"head.mark.colour", "head.separator"}},
  };
  for (const auto& [name, fails] : missing) {
    SCOPED_TRACE(name);
    const check::CheckReport onHeadPaper = Measure(name, Options(std::nullopt, true));
    EXPECT_EQ(onHeadPaper.kind, KindOf(name));
    EXPECT_TRUE(onHeadPaper.kindDetected);
    EXPECT_EQ(Failing(onHeadPaper), std::set<std::string>{}) << Failures(onHeadPaper);
    EXPECT_NE(Result(onHeadPaper, "head.mark.colour").measured.find("由红头纸印出"), std::string::npos);
    // The parts that do print are found and measured where they stand.
    const char* printed = name == "letter-pre"  ? "letter.number"
                          : name == "order-pre" ? "order.number"
                          : name == "minutes-pre" ? "minutes.attendance"
                                                  : "head.number";
    EXPECT_EQ(Result(onHeadPaper, printed).verdict, Verdict::Pass) << printed << ": " << Result(onHeadPaper, printed).measured;
    const check::CheckReport onPlainPaper = Measure(name, Options(KindOf(name)));
    EXPECT_EQ(Failing(onPlainPaper), fails) << Failures(onPlainPaper);
  }
}

TEST_F(KindCheck, CommandTakesTheKindAndHeadPaperAndReportsTheKind) {
  const QString letter = QString::fromStdString(Path("letter.docx"));
  auto r = Cli(Paper::Plain, {"check", letter, "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  auto json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["kind"], "letter");
  EXPECT_TRUE(json["kindDetected"].get<bool>());
  std::map<std::string, nlohmann::json> rows;
  for (const auto& row : json["rules"]) rows[row["id"].get<std::string>()] = row;
  EXPECT_EQ(rows.at("letter.lines.upper")["clause"], "10.1");
  EXPECT_EQ(rows.count("head.separator"), 0u);

  // Told it is an order, the letter fails the order's rules.
  r = Cli(Paper::Plain, {"check", letter, "--kind", "order"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.out.find("文种：命令格式（按指定）"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("10.2"), std::string::npos) << r.out;

  // Head paper: the letter without its red parts passes only so checked.
  const QString preprinted = QString::fromStdString(Path("letter-pre.pdf"));
  r = Cli(Paper::Plain, {"check", preprinted, "--preprinted"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("文种：信函格式（按页面判断），红头纸套印"), std::string::npos) << r.out;
  EXPECT_EQ(Cli(Paper::Plain, {"check", preprinted}).exitCode, 1);

  EXPECT_EQ(Cli(Paper::Plain, {"check", letter, "--kind", "memo"}).exitCode, 2);
  EXPECT_EQ(Cli(Paper::Plain, {"check", letter, "--kind"}).exitCode, 2);
}

namespace {

bool WaitForCheck(TFormCheck& window, int timeoutMs) {
  QEventLoop loop;
  QObject::connect(&window, &TFormCheck::CheckEnded, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
  return loop.exec() == 0;
}

}  // namespace

TEST_F(KindCheck, WindowShowsTheKindItJudgedByAndTakesTheKindAndHeadPaper) {
  TFormCheck window;
  window.resize(1366, 740);
  window.show();
  window.StartCheck(QString::fromStdString(Path("minutes.pdf")));
  ASSERT_TRUE(WaitForCheck(window, 120000));
  ASSERT_NE(window.Report(), nullptr) << window.StatusLabel->text().toStdString();
  EXPECT_EQ(window.KindLabel->text(), "文种：纪要格式（按页面判断）");
  std::map<QString, QString> verdicts;
  for (int row = 0; row < window.RuleTable->rowCount(); ++row)
    verdicts[window.RuleTable->item(row, 0)->text()] = window.RuleTable->item(row, 4)->text();
  EXPECT_EQ(verdicts.at("出席、请假、列席"), "通过");
  EXPECT_EQ(verdicts.count("版头分隔线"), 0u);
  if (const char* shots = std::getenv("VELLUMARK_SCREENSHOTS")) window.grab().save(QString(shots) + "/check-minutes.png");

  // The letter on head paper: judged a letter, its missing lines accepted
  // when the box is ticked.
  window.PreprintedBox->setChecked(true);
  window.StartCheck(QString::fromStdString(Path("letter-pre.pdf")));
  ASSERT_TRUE(WaitForCheck(window, 120000));
  EXPECT_EQ(window.KindLabel->text(), "文种：信函格式（按页面判断），红头纸套印");
  EXPECT_EQ(check::AllRequiredPass(window.Report()->results), true);

  // A kind chosen in the box is the kind checked.
  window.PreprintedBox->setChecked(false);
  window.KindBox->setCurrentIndex(window.KindBox->findText("命令格式"));
  window.StartCheck(QString::fromStdString(Path("letter.pdf")));
  ASSERT_TRUE(WaitForCheck(window, 120000));
  EXPECT_EQ(window.KindLabel->text(), "文种：命令格式（按指定）");
  EXPECT_FALSE(check::AllRequiredPass(window.Report()->results));
  if (const char* shots = std::getenv("VELLUMARK_SCREENSHOTS")) window.grab().save(QString(shots) + "/check-letter-as-order.png");
}
