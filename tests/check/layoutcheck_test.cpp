// The layout check on real printed pages: documents made by Vellumark and
// the same documents spoiled by hand in one rule each, printed by
// LibreOffice in one run and read back with Poppler; the command line on a
// .docx, a .pdf and files it cannot read.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <set>

#include "check/checkwindow.h"
#include "check/layoutcheck.h"
#include "check/printingnotices.h"
#include "check/report.h"
#include "check/requestedfonts.h"
#include "platform/files.h"
#include "wordprocessor/desktop.h"
#include "wordprocessor/package.h"
#include "support/printbeside.h"
#include "support/process.h"

namespace {

using check::Layout;
using check::Verdict;

// A notice whose closing blocks stand on the first page with the body.
constexpr const char* kRequest = R"({
  "agencyCode": "示政", "numberYear": "2026", "serialNumber": "12",
  "dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日",
  "title": "关于做好冬季安全生产工作的通知",
  "mainRecipients": "各区人民政府，市政府各部门",
  "body": "为切实做好冬季安全生产工作，保障人民群众生命财产安全，现就有关事项通知如下。\n一、高度重视冬季安全生产工作。",
  "note": "此件公开发布",
  "copyRecipients": "市委办公厅，市人大常委会办公厅",
  "printingDate": "2026年3月5日印发",
  "barcode": false
})";

// Documents of the other head blocks, each made in a layout: signers (签发人)
// beside the document number, and authorities issuing jointly (联合行文);
// and a note of three attachments, the second wrapping, with copies.
struct MadeDocument {
  const char* name;
  Layout layout;
  const char* request;
};

const std::vector<MadeDocument>& MadeDocuments() {
  static const std::vector<MadeDocument> documents = {
      {"notice", Layout::Template, kRequest},
      {"signers3", Layout::Standard2012,
       R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "21", "title": "关于申请示例工作专项资金的请示",
           "mainRecipients": "省人民政府", "signers": ["张三", "李四", "王五"],
           "body": "为推进示例工作，现申请专项资金，请予审批。\n妥否，请批示。"})"},
      {"signers5", Layout::Template,
       R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "22", "title": "关于示例工作的报告",
           "mainRecipients": "省人民政府", "signers": ["欧阳一二", "李四", "王五", "赵六", "钱七"],
           "body": "现将示例工作情况报告如下。"})"},
      {"signers1", Layout::Standard2012,
       R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "23", "title": "关于示例工作的请示",
           "mainRecipients": "省人民政府", "signers": ["张三"], "body": "妥否，请批示。"})"},
      {"joint3", Layout::Standard2012,
       R"({"agencyCode": "示政联", "numberYear": "2026", "serialNumber": "3", "title": "关于联合开展示例工作检查的通知",
           "mainRecipients": "各区人民政府", "jointAuthorities": ["示例市财政局", "示例市发展改革委"],
           "body": "经研究，决定联合开展示例工作检查。"})"},
      {"attachments", Layout::Standard2012,
       R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "24", "title": "关于印发示例工作方案的通知",
           "mainRecipients": "各区人民政府", "body": "现将有关方案印发给你们，请认真贯彻执行。",
           "attachmentNames": ["示例工作实施方案", "关于进一步加强和改进示例工作若干具体措施的实施意见及其配套的任务分工方案",
                               "工作联系人名单"], "copies": "30"})"},
      // The last name longer than the names' width: condensed on its line.
      {"joint-long", Layout::Standard2012,
       R"({"agencyCode": "示政联", "numberYear": "2026", "serialNumber": "5", "title": "关于联合开展示例工作检查的通知",
           "mainRecipients": "各区人民政府", "jointAuthorities": ["示例市财政局", "示例省发展和改革委员会办公室"],
           "body": "经研究，决定联合开展示例工作检查。"})"},
      // The template's layout sets the copies line under the colophon's last
      // rule; here the colophon, with the head's markings taking lines,
      // opens the second page.
      {"copies-template", Layout::Template,
       R"({"copyNumber": "1", "secrecyLevel": "机密", "secrecyPeriod": "5年", "urgency": "特急",
           "agencyCode": "示政发", "numberYear": "2026", "serialNumber": "12",
           "dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日", "printingDate": "  2026年3月5日印发",
           "title": "关于做好示例物资储备工作的通知", "mainRecipients": "各区人民政府，市政府各部门",
           "body": "为做好示例物资储备工作，现将有关事项通知如下。\n一、各单位要明确专人负责。\n二、请于本月底前报送储备情况。",
           "copyRecipients": "市委办公厅", "copies": "20"})"},
      // One page, secrecy and urgency without a copy number.
      {"markings", Layout::Standard2012,
       R"({"secrecyLevel": "秘密", "urgency": "特急", "agencyCode": "示政", "numberYear": "2026", "serialNumber": "25",
           "title": "关于示例工作的通知", "mainRecipients": "各区人民政府", "body": "现将有关事项通知如下。"})"},
      {"joint2", Layout::Template,
       R"({"agencyCode": "示政联", "numberYear": "2026", "serialNumber": "4", "title": "关于联合开展示例工作的通知",
           "mainRecipients": "各区人民政府", "jointAuthorities": ["示例市财政局"], "body": "现将有关事项通知如下。"})"},
  };
  return documents;
}

Layout LayoutOf(const std::string& document) {
  for (const MadeDocument& d : MadeDocuments())
    if (d.name == document) return d.layout;
  return Layout::Template;
}

// The parts of a .docx changed by a spoiling: part, text, replacement (the
// first occurrence only).
struct Edit {
  const char* part;
  std::string from, to;
};

struct SpoiledCase {
  const char* name;
  std::vector<Edit> edits;
  std::set<std::string> fails;  // the rules that must fail, and no other
  const char* base = "notice";  // the made document spoiled
};


class LayoutCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = new QTemporaryDir;
    ASSERT_EQ(Cli({"init-profile", "示例市人民政府", "--printing-authority", "示例市人民政府办公厅"}).exitCode, 0);
    std::vector<std::string> paths;
    made = new std::map<std::string, std::string>;
    for (const MadeDocument& d : MadeDocuments()) {
      const char* layout = d.layout == Layout::Standard2012 ? "2012" : "template";
      ASSERT_EQ(Cli({"init-profile", "示例市人民政府", "--layout", layout}).exitCode, 0);
      const QString request = home->filePath(QString(d.name) + ".json");
      QFile file(request);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(d.request);
      file.close();
      const std::string path = Path(std::string(d.name) + ".docx");
      auto r = Cli({"generate", request, "--out", QString::fromStdString(path)});
      ASSERT_EQ(r.exitCode, 0) << d.name << r.err;
      (*made)[d.name] = *ReadFileBytes(path);
      paths.push_back(path);
    }

    // Every document printed in one LibreOffice run.
    for (const SpoiledCase& c : Cases()) {
      wp::Package package = wp::Package::FromZip(made->at(c.base), std::string(c.base) + ".docx");
      for (const Edit& e : c.edits) {
        std::string xml = package.Get(e.part);
        const size_t at = xml.find(e.from);
        ASSERT_NE(at, std::string::npos) << c.name << ": " << e.from;
        xml.replace(at, e.from.size(), e.to);
        package.Set(e.part, xml);
      }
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

  static ProcessResult Cli(const QStringList& arguments) {
    return RunProcess(CliProgram(), arguments, {.environment = CliEnvironment(home->path())});
  }

  // Measures a printed document, with the fonts its .docx asked for.
  static std::map<std::string, check::RuleResult> Measure(const std::string& docx, Layout layout) {
    const auto fonts = check::RequestedFontsOfDocx(*ReadFileBytes(docx));
    const check::CheckReport report = check::MeasurePdf(pdfs->at(docx), docx, layout, &fonts);
    std::map<std::string, check::RuleResult> byId;
    for (const auto& r : report.results) byId[r.id] = r;
    return byId;
  }

  static std::set<std::string> Failing(const std::map<std::string, check::RuleResult>& results) {
    std::set<std::string> ids;
    for (const auto& [id, r] : results)
      if (r.verdict == Verdict::Fail) ids.insert(id);
    return ids;
  }

  static const std::vector<SpoiledCase>& Cases() {
    static const std::vector<SpoiledCase> cases = {
        // 21 lines of the grid's pitch fill the block: 225 mm / 21.
        {"lines21", {{"word/document.xml", "w:linePitch=\"579\"", "w:linePitch=\"607\""}}, {"grid.lines"}},
        {"number", {{"word/document.xml", "示政〔2026〕12号", "示政[2026]第12号"}}, {"head.number"}},
        {"date", {{"word/document.xml", ">2026年3月5日<", ">2026年03月05日<"}}, {"main.date"}},
        {"pagenumber",
         {{"word/footer1.xml", "<w:jc w:val=\"right\"/>", "<w:jc w:val=\"center\"/>"},
          {"word/footer2.xml", "<w:jc w:val=\"left\"/>", "<w:jc w:val=\"center\"/>"}},
         {"pagenumber.side"}},
        // The first colophon rule 111 mm long in place of 156 mm (the
        // colophon's rules are lines set in its text, the first one first).
        {"colophon",
         {{"word/document.xml", "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"5614035\"",
           "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"4000000\""},
          {"word/document.xml", "<a:ext cx=\"5614035\" cy=\"0\"/></a:xfrm><a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"12700\">",
           "<a:ext cx=\"4000000\" cy=\"0\"/></a:xfrm><a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"12700\">"}},
         {"colophon.rules"}},
        // With signers, the number centred as if there were none.
        {"signers-number",
         {{"word/document.xml", "<w:ind w:firstLine=\"315\"/><w:jc w:val=\"left\"/></w:pPr><w:r><w:t>示政〔2026〕21号",
           "<w:jc w:val=\"left\"/></w:pPr><w:r><w:t>示政〔2026〕21号"}},
         {"head.number"},
         "signers3"},
        // "签发人：" 600 twips (10.6 mm) further left, the names with it.
        {"signers-label",
         {{"word/document.xml", "<w:tab w:val=\"left\" w:pos=\"5695\"/>", "<w:tab w:val=\"left\" w:pos=\"5095\"/>"}},
         {"head.signers"},
         "signers3"},
        // The second authority's name centred instead of spread like the others.
        {"joint-name",
         {{"word/document.xml", "<w:spacing w:line=\"1056\" w:lineRule=\"exact\"/><w:jc w:val=\"distribute\"/>",
           "<w:spacing w:line=\"1056\" w:lineRule=\"exact\"/><w:jc w:val=\"center\"/>"}},
         {"head.mark.joint"},
         "joint3"},
        // The second attachment's number one character left of "1." (its
        // paragraph's hanging indent one character deeper).
        {"attachments-number", {{"word/document.xml", "w:hanging=\"315\"/>", "w:hanging=\"630\"/>"}},
         {"main.attachments"},
         "attachments"},
    };
    return cases;
  }

  static QTemporaryDir* home;
  static std::map<std::string, std::string>* made;  // .docx bytes by document name
  static std::map<std::string, std::string>* pdfs;
};

QTemporaryDir* LayoutCheck::home = nullptr;
std::map<std::string, std::string>* LayoutCheck::made = nullptr;
std::map<std::string, std::string>* LayoutCheck::pdfs = nullptr;

}  // namespace

TEST_F(LayoutCheck, VellumarkDocumentPassesWhatItsLayoutMust) {
  const auto results = Measure(Path("notice.docx"), Layout::Template);
  EXPECT_EQ(Failing(results), std::set<std::string>{});
  // Each part was found and measured, not passed for want of it.
  for (const char* id : {"page.size", "margin.left", "margin.right", "grid.lines", "grid.chars", "head.mark.colour",
                         "head.number", "head.separator", "main.title", "main.recipients", "main.headings", "main.date",
                         "main.signature", "main.note", "colophon.rules", "colophon.copyto", "colophon.printing",
                         "pagenumber.form", "pagenumber.side"})
    EXPECT_EQ(results.at(id).verdict, Verdict::Pass) << id << ": " << results.at(id).measured;
  // The template's own layout departs from the standard in these places:
  // shown, not required.
  const std::set<std::string> departures = {"head.mark.position", "head.separator.gap", "pagenumber.gap",
                                            "colophon.position", "main.headings.fonts"};
  for (const auto& id : departures) EXPECT_EQ(results.at(id).verdict, Verdict::NotRequired) << id;
  // Against the standard's own layout they fail.
  EXPECT_EQ(Failing(Measure(Path("notice.docx"), Layout::Standard2012)), departures);
}

// Signers, joint authorities and attachment notes as Vellumark places them,
// which is where GB/T 9704-2012 puts them: the number alone is read as the
// number, at the left with signers; the stacked mark is measured as one
// block; a wrapped attachment name is told from the next number. Nothing
// fails in the layout each was made in.
TEST_F(LayoutCheck, SignersJointMarksAndAttachmentNotesAreReadAsTheStandardLaysThemOut) {
  for (const MadeDocument& d : MadeDocuments()) {
    SCOPED_TRACE(d.name);
    const auto results = Measure(Path(std::string(d.name) + ".docx"), d.layout);
    EXPECT_EQ(Failing(results), std::set<std::string>{});
    const std::string name = d.name;
    const bool signers = name.starts_with("signers"), joint = name.starts_with("joint");
    EXPECT_EQ(results.at("head.signers").verdict, signers ? Verdict::Pass : Verdict::NotFound)
        << results.at("head.signers").measured;
    EXPECT_EQ(results.at("head.mark.joint").verdict, joint ? Verdict::Pass : Verdict::NotFound)
        << results.at("head.mark.joint").measured;
    // The number read alone, without the last signer's name.
    const std::string number = results.at("head.number").measured;
    EXPECT_EQ(results.at("head.number").verdict, Verdict::Pass) << number;
    EXPECT_TRUE(number.ends_with("号") || number.find("号，") != std::string::npos) << number;
    // The mark's place is measured on the whole stack: centred in both
    // layouts (the template's own sets it higher).
    const check::RuleResult& mark = results.at("head.mark.position");
    if (d.layout == Layout::Standard2012) EXPECT_EQ(mark.verdict, Verdict::Pass) << mark.measured;
    for (const check::Mark& m : mark.marks) EXPECT_NE(m.label, "标志未居中") << mark.measured;
    // The head block's lines are not taken for the text block's edge.
    EXPECT_NE(results.at("margin.right").verdict, Verdict::Fail) << results.at("margin.right").measured;
    EXPECT_NE(results.at("block.size").verdict, Verdict::Fail) << results.at("block.size").measured;
    EXPECT_EQ(results.at("main.attachments").verdict, name == "attachments" ? Verdict::Pass : Verdict::NotFound)
        << results.at("main.attachments").measured;
    // The colophon's last rule on the type area's bottom edge, the copies
    // line above it.
    if (name == "attachments") EXPECT_EQ(results.at("colophon.position").verdict, Verdict::Pass);
    // The copies line under the template's last rule: the colophon all the
    // same, on a page of its own, which it opens.
    if (name == "markings") EXPECT_EQ(results.at("margin.top").verdict, Verdict::Pass) << results.at("margin.top").measured;
    if (name == "copies-template") {
      for (const char* id : {"colophon.rules", "colophon.copyto", "colophon.printing", "margin.top"})
        EXPECT_EQ(results.at(id).verdict, Verdict::Pass) << id << ": " << results.at(id).measured;
      EXPECT_EQ(results.at("colophon.rules").page, 2);
    }
  }
}

TEST_F(LayoutCheck, EachSpoiledDocumentFailsItsRuleAndOnlyThat) {
  for (const SpoiledCase& c : Cases()) {
    const auto results = Measure(Path(std::string(c.name) + ".docx"), LayoutOf(c.base));
    EXPECT_EQ(Failing(results), c.fails) << c.name;
    for (const auto& id : c.fails) {
      EXPECT_FALSE(results.at(id).marks.empty()) << c.name << ": no place marked";
      EXPECT_GT(results.at(id).page, 0) << c.name;
    }
  }
}

TEST_F(LayoutCheck, CommandChecksADocxAndAPdfAndWritesMarkedPages) {
  // A .docx goes through LibreOffice; its table names every rule with its
  // clause, and the fonts it asked for are known.
  auto r = Cli({"check", QString::fromStdString(Path("notice.docx")), "--layout", "template", "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  const auto json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["layout"], "template");
  EXPECT_TRUE(json["pass"].get<bool>());
  std::map<std::string, nlohmann::json> rows;
  for (const auto& row : json["rules"]) rows[row["id"].get<std::string>()] = row;
  EXPECT_EQ(rows.at("grid.lines")["clause"], "5.2.3");
  EXPECT_EQ(rows.at("head.separator.gap")["verdict"], "not-required");
  EXPECT_NE(rows.at("fonts")["verdict"], "not-found");

  // The same document as a .pdf, against the standard's layout: the four
  // places where the template departs fail, and the pages that carry them
  // are drawn.
  const QString pages = QString::fromStdString(Path("pages"));
  r = Cli({"check", QString::fromStdString(Path("notice.pdf")), "--pages", pages});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("7.2.4"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("不通过"), std::string::npos) << r.out;
  EXPECT_TRUE(QFile::exists(pages + "/page-1.png")) << r.err;

  // The page number in the centre fails as a .pdf too.
  r = Cli({"check", QString::fromStdString(Path("pagenumber.pdf")), "--layout", "template"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
}

TEST_F(LayoutCheck, CommandRefusesFilesItCannotReadWithExitTwo) {
  QFile broken(QString::fromStdString(Path("broken.pdf")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("%PDF-1.4\nthis is not a document\n");
  broken.close();
  QFile text(QString::fromStdString(Path("notes.txt")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("plain text");
  text.close();
  // Files that must not reach LibreOffice: a pipe (opening it would wait
  // for a writer), an endless device, and a web page named as a document.
  ASSERT_EQ(::mkfifo(Path("pipe.docx").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", Path("zero.docx").c_str()), 0);
  QFile page(QString::fromStdString(Path("page.doc")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html><body><img src=\"http://example.invalid/a.png\">通知</body></html>");
  page.close();
  struct Case {
    std::string file, message;
  };
  const Case cases[] = {
      {Path("missing.docx"), "无法读取文件“" + Path("missing.docx") + "”"},
      {Path("broken.pdf"), "无法读取文件“" + Path("broken.pdf") + "”"},
      {Path("notes.txt"), "只能检查 .docx、.doc 或 .pdf 文件"},
      {Path("pipe.docx"), "无法读取文件“" + Path("pipe.docx") + "”：它不是普通文件"},
      {Path("zero.docx"), "无法读取文件“" + Path("zero.docx") + "”：它不是普通文件"},
      {Path("page.doc"), "无法检查文件“" + Path("page.doc") + "”：它不是文字处理文档"},
  };
  for (const Case& c : cases) {
    auto r = Cli({"check", QString::fromStdString(c.file)});
    EXPECT_EQ(r.exitCode, 2) << c.file;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_EQ(Cli({"check"}).exitCode, 2);
  EXPECT_EQ(Cli({"check", QString::fromStdString(Path("notice.pdf")), "--layout", "1999"}).exitCode, 2);
}

// A document made by another word processor, as LibreOffice would print it
// differently: a "lines and characters" grid with Word's negative character
// spacing (LibreOffice gives a 16-point character two cells), a page number
// framed at the outside edge, saved with the extension WPS gives its OOXML
// files. The report says so at its head, the grid is printed at Word's
// character pitch (28 characters a line), and the fonts asked for are read.
TEST_F(LayoutCheck, DocumentsThatLibreOfficeLaysOutDifferentlyAreNamedAndTheGridCorrected) {
  wp::Package package = wp::Package::FromZip(made->at("notice"), "notice.docx");
  const std::vector<Edit> edits = {
      {"word/document.xml", "<w:docGrid w:type=\"lines\" w:linePitch=\"579\"/>",
       "<w:docGrid w:type=\"linesAndChars\" w:linePitch=\"579\" w:charSpace=\"-845\"/>"},
      {"word/styles.xml", "<w:spacing w:val=\"-5\"/>", ""},
      {"word/footer1.xml", "<w:jc w:val=\"right\"/>", "<w:framePr w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"margin\" w:xAlign=\"outside\" w:y=\"1\"/><w:jc w:val=\"right\"/>"},
  };
  for (const Edit& e : edits) {
    std::string xml = package.Get(e.part);
    const size_t at = xml.find(e.from);
    ASSERT_NE(at, std::string::npos) << e.from;
    xml.replace(at, e.from.size(), e.to);
    package.Set(e.part, xml);
  }
  const std::string path = Path("grid.wps");
  ASSERT_EQ(ReplaceFileAtomically(path, package.ToZip()), 0);
  const check::CheckReport report = check::CheckFile(path, Layout::Template);
  std::string notices;
  for (const std::string& n : report.notices) notices += n + "\n";
  EXPECT_NE(notices.find("文字对齐字符网格"), std::string::npos) << notices;
  EXPECT_NE(notices.find("15.79 磅"), std::string::npos) << notices;
  EXPECT_NE(notices.find("页码框按“外侧”对齐"), std::string::npos) << notices;
  EXPECT_NE(notices.find("建议检查作者用自己的文字处理软件"), std::string::npos) << notices;
  std::map<std::string, check::RuleResult> byId;
  for (const auto& r : report.results) byId[r.id] = r;
  EXPECT_EQ(byId.at("grid.chars").verdict, Verdict::Pass) << byId.at("grid.chars").measured;
  EXPECT_NE(byId.at("fonts").verdict, Verdict::NotFound) << byId.at("fonts").measured;
  // The notices head the printed report.
  const std::string table = check::ReportTable(report, Layout::Template);
  ASSERT_NE(table.find("注意："), std::string::npos) << table;
  EXPECT_LT(table.find("注意："), table.find("规则")) << table;
}

// The other differences named before printing: a document without a page
// size (LibreOffice takes US Letter) and a binary .wps (a Word 97 file that
// WPS names so), made from Vellumark's notice by LibreOffice itself.
TEST_F(LayoutCheck, APageSizeLeftUnsetAndABinaryWpsFileAreNamed) {
  wp::Package package = wp::Package::FromZip(made->at("notice"), "notice.docx");
  std::string xml = package.Get("word/document.xml");
  const size_t from = xml.find("<w:pgSz ");
  ASSERT_NE(from, std::string::npos);
  xml.erase(from, xml.find("/>", from) + 2 - from);
  package.Set("word/document.xml", xml);
  const check::PreparedDocument unsized = check::PrepareForPrinting(package.ToZip(), "docx");
  ASSERT_FALSE(unsized.notices.empty());
  EXPECT_NE(unsized.notices.front().find("文档未设定纸张大小"), std::string::npos) << unsized.notices.front();

  const wp::ConversionResult doc = wp::ConvertWithLibreOffice({Path("notice.docx")}, "doc:MS Word 97");
  ASSERT_EQ(doc.failure, wp::ConversionFailure::None);
  const check::PreparedDocument wps = check::PrepareForPrinting(doc.outputs.front(), "wps");
  ASSERT_FALSE(wps.notices.empty());
  EXPECT_NE(wps.notices.front().find("二进制 .wps 文件"), std::string::npos) << wps.notices.front();
  EXPECT_EQ(wps.bytes, doc.outputs.front());
  // Vellumark's own document prints as it is, with nothing to say.
  const check::PreparedDocument own = check::PrepareForPrinting(made->at("notice"), "docx");
  EXPECT_TRUE(own.notices.empty());
  EXPECT_EQ(own.bytes, made->at("notice"));
}

namespace {

// Runs the event loop until the window's check ends; false on time-out.
bool WaitForCheck(TFormCheck& window, int timeoutMs) {
  QEventLoop loop;
  QObject::connect(&window, &TFormCheck::CheckEnded, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
  return loop.exec() == 0;
}

}  // namespace

TEST_F(LayoutCheck, WindowShowsTheMarkedPageBesideTheRulesAndCancelsALongCheck) {
  TFormCheck window;
  window.LayoutBox->setCurrentIndex(window.LayoutBox->findText("GB/T 9704-2012"));
  window.StartCheck(QString::fromStdString(Path("notice.pdf")));
  ASSERT_TRUE(WaitForCheck(window, 120000));
  ASSERT_NE(window.Report(), nullptr) << window.StatusLabel->text().toStdString();
  ASSERT_EQ(window.RuleTable->rowCount(), static_cast<int>(window.Report()->results.size()));
  std::map<QString, QString> verdicts;
  for (int row = 0; row < window.RuleTable->rowCount(); ++row)
    verdicts[window.RuleTable->item(row, 0)->text()] = window.RuleTable->item(row, 4)->text();
  EXPECT_EQ(verdicts.at("发文机关标志位置"), "不通过");
  EXPECT_EQ(verdicts.at("发文字号"), "通过");
  // The first page, which carries the mark's failure, is shown, drawn.
  EXPECT_EQ(window.ShownPage(), 1);
  EXPECT_FALSE(window.PageView->pixmap().isNull());
  EXPECT_TRUE(window.PageBox->itemText(0).contains("有不符之处"));
  // Choosing the colophon's row shows its page.
  for (int row = 0; row < window.RuleTable->rowCount(); ++row)
    if (window.RuleTable->item(row, 0)->text() == "版记位置") window.RuleTable->setCurrentCell(row, 0);
  EXPECT_EQ(window.ShownPage(), window.RuleTable->item(window.RuleTable->currentRow(), 5)->text().toInt());

  // A .docx waits for LibreOffice; cancelling ends the check at once and
  // keeps the last report.
  window.StartCheck(QString::fromStdString(Path("notice.docx")));
  EXPECT_TRUE(window.ButtonCancel->isEnabled());
  window.ButtonCancel->click();
  ASSERT_TRUE(WaitForCheck(window, 60000));
  EXPECT_EQ(window.StatusLabel->text(), "版式检查已取消。");
  EXPECT_NE(window.Report(), nullptr);
  EXPECT_FALSE(window.IsChecking());
}
