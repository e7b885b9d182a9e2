// The layout check's seal rules (GB/T 9704-2012 7.3.5.1) on documents the
// run sealed, printed by LibreOffice: they pass as made, and each fails on
// a document whose seal was moved by hand (away from its date, onto its
// neighbour).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>
#include <set>

#include "check/layoutcheck.h"
#include "check/requestedfonts.h"
#include "settings/sealpicture.h"
#include "support/generationtesthost.h"
#include "support/printedpdf.h"
#include "support/sealpictures.h"

namespace {

using check::Verdict;

class SealRules : public ::testing::Test, public GenerationFixture {
 protected:
  void UseInstalledFonts() {
    session.fontNames.heiti = G("Noto Sans CJK SC");
    session.fontNames.kaiti = G("Noto Serif CJK SC");
    session.fontNames.xiaobiaosong = G("Noto Serif CJK SC");
    session.fontNames.fangsong = G("Noto Serif CJK SC");
  }
};

TEST_F(SealRules, PassSealedDocumentsAndFailSealsMovedByHand) {
  UseInstalledFonts();
  ASSERT_TRUE(WriteSealPng(QString::fromStdString(Path("seal.png"))));
  SetKey(seal::kPictureKey, "seal.png");
  SetKey("bs", "2012");
  const std::string common = R"("seal": true, "agencyCode": "示政发", "title": "关于示例工作的通知",
      "mainRecipients": "各区人民政府", "body": "正文第1段。\n正文第2段。", "copyRecipients": "市委办公厅",
      "copies": "30", "dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日")";
  const QString folder = QString::fromStdString(Path("checked"));
  ASSERT_TRUE(QDir().mkpath(folder));
  auto made = [&](const std::string& json, const QString& name) {
    ASSERT_EQ(Generate(json).error, "") << name.toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + "/" + name + ".docx"));
  };
  made("{" + common + R"(, "serialNumber": "1"})", "single");
  made(R"({"jointAuthorities": ["示例市财政局"], "jointSeals": ["seal.png"], )" + common + R"(, "serialNumber": "2"})",
       "joint");
  // By hand: the single seal 40 mm to the left of its date, 15 mm down
  // (its top more than a line under the text), or 30 mm to the right (out
  // of the type area); the first of the joint seals 30 mm onto the second.
  constexpr double kPointsPerMm = 72 / 25.4;
  // The seals are the document's shapes 42 mm wide, in the authorities' order.
  auto moved = [&](const QString& from, const QString& to, int sealNumber, double mm, double downMm = 0) {
    wp::Application app;
    wp::Document document = app.Documents().Open((folder + "/" + from + ".docx").toStdString());
    std::vector<wp::Shape> seals;
    for (int n = 1; n <= document.Shapes().Count(); ++n)
      if (std::abs(document.Shapes().Item(n).Width() - 42 * kPointsPerMm) < 1) seals.push_back(document.Shapes().Item(n));
    ASSERT_GT(seals.size(), static_cast<size_t>(sealNumber));
    wp::Shape& seal = seals[static_cast<size_t>(sealNumber)];
    seal.SetLeft(seal.Left() + mm * kPointsPerMm);
    seal.SetTop(seal.Top() + downMm * kPointsPerMm);
    document.SaveAs((folder + "/" + to + ".docx").toStdString());
    app.Quit();
  };
  moved("single", "moved", 0, -40);
  moved("single", "lowered", 0, 0, 15);
  moved("single", "outside", 0, 30);
  moved("joint", "touching", 0, 30);
  const QStringList names = {"single", "joint", "moved", "lowered", "outside", "touching"};
  QStringList documents;
  for (const QString& name : names) documents << folder + "/" + name + ".docx";
  const ProcessResult converted = ConvertWithLibreOffice(documents, "pdf", folder);
  ASSERT_EQ(converted.exitCode, 0) << converted.err;

  std::map<QString, std::map<std::string, check::RuleResult>> results;
  for (const QString& name : names) {
    const std::string docx = (folder + "/" + name + ".docx").toStdString();
    const auto fonts = check::RequestedFontsOfDocx(*ReadFileBytes(docx));
    const check::CheckReport report =
        check::MeasurePdf(*ReadFileBytes((folder + "/" + name + ".pdf").toStdString()), docx,
                          check::Layout::Standard2012, &fonts);
    for (const auto& r : report.results) results[name][r.id] = r;
  }
  const struct {
    const char* document;
    const char* rule;
    Verdict verdict;
  } expected[] = {
      {"single", "main.seal.text", Verdict::Pass},     {"single", "main.seal.place", Verdict::Pass},
      {"single", "main.seal.area", Verdict::Pass},     {"single", "main.seal.apart", Verdict::NotFound},
      {"joint", "main.seal.text", Verdict::Pass},      {"joint", "main.seal.place", Verdict::Pass},
      {"joint", "main.seal.area", Verdict::Pass},      {"joint", "main.seal.apart", Verdict::Pass},
      {"moved", "main.seal.place", Verdict::Fail},     {"moved", "main.seal.text", Verdict::Pass},
      {"lowered", "main.seal.text", Verdict::Fail},    {"lowered", "main.seal.area", Verdict::Pass},
      {"outside", "main.seal.area", Verdict::Fail},    {"outside", "main.seal.text", Verdict::Pass},
      {"touching", "main.seal.apart", Verdict::Fail},  {"touching", "main.seal.place", Verdict::Pass},
  };
  for (const auto& e : expected) {
    const auto& byId = results[e.document];
    ASSERT_TRUE(byId.count(e.rule)) << e.rule;
    const check::RuleResult& r = byId.at(e.rule);
    EXPECT_EQ(r.verdict, e.verdict) << e.document << " " << e.rule << ": " << r.measured;
    if (e.verdict == Verdict::Fail) EXPECT_FALSE(r.marks.empty()) << e.document << " " << e.rule;
    std::cout << e.document << " " << e.rule << ": " << r.measured << "\n";
  }
}


// An order signed with the signer's signature seal (GB/T 9704-2012
// 7.3.5.3) is judged by the seal: its right edge 右空四字, the title two
// characters to its left on its middle, the date one line under it 右空四字,
// its top two lines under the text. The same order signed by name is judged
// by the name; a seal moved by hand fails, with a mark on the page.
TEST_F(SealRules, OrderSignatureJudgedBySealOrByName) {
  UseInstalledFonts();
  ASSERT_TRUE(WriteSealPng(QString::fromStdString(Path("signature.png"))));
  SetKey(seal::kDiameterKey, "30");
  const std::string order = R"({"kind": "order", "orderNumber": "5", "signerTitle": "市长", "signerName": "张三",
      "body": "《示例市城市管理办法》已经2026年2月20日市人民政府第10次常务会议通过，现予公布，自2026年4月1日起施行。\n本办法由市司法局负责解释。",
      "dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日", "barcode": false)";
  const QString folder = QString::fromStdString(Path("orders"));
  ASSERT_TRUE(QDir().mkpath(folder));
  auto made = [&](const std::string& json, const QString& name) {
    ASSERT_EQ(Generate(json).error, "") << name.toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("out.docx")), folder + "/" + name + ".docx"));
  };
  made(order + "}", "named");
  made(order + R"(, "signatureSeal": "signature.png"})", "sealed");
  // By hand: the seal (the document's one shape 30 mm wide) moved 20 mm to
  // the left, or one line (10 mm) up towards the text.
  constexpr double kPointsPerMm = 72 / 25.4;
  auto moved = [&](const QString& to, double leftMm, double upMm) {
    wp::Application app;
    wp::Document document = app.Documents().Open((folder + "/sealed.docx").toStdString());
    std::vector<wp::Shape> seals;
    for (int n = 1; n <= document.Shapes().Count(); ++n)
      if (std::abs(document.Shapes().Item(n).Width() - 30 * kPointsPerMm) < 1) seals.push_back(document.Shapes().Item(n));
    ASSERT_EQ(seals.size(), 1u);
    seals[0].SetLeft(seals[0].Left() - leftMm * kPointsPerMm);
    seals[0].SetTop(seals[0].Top() - upMm * kPointsPerMm);
    document.SaveAs((folder + "/" + to + ".docx").toStdString());
    app.Quit();
  };
  moved("left", 20, 0);
  moved("up", 0, 10);
  const QStringList names = {"named", "sealed", "left", "up"};
  QStringList documents;
  for (const QString& name : names) documents << folder + "/" + name + ".docx";
  const ProcessResult converted = ConvertWithLibreOffice(documents, "pdf", folder);
  ASSERT_EQ(converted.exitCode, 0) << converted.err;

  const struct {
    const char* document;
    Verdict verdict;
    const char* measuredFrom;           // what the finding says it measured
    std::vector<const char*> marks;     // the failure marks' texts
  } expected[] = {
      {"named", Verdict::Pass, "签名右空", {}},
      {"sealed", Verdict::Pass, "签名章右空", {}},
      {"left", Verdict::Fail, "签名章右空", {"签发人签名章应右空四字", "职务应在签名章左空二字"}},
      {"up", Verdict::Fail, "签名章右空", {"签名章应在正文下空二行", "成文日期应在签名章下空一行"}},
  };
  for (const auto& e : expected) {
    const std::string docx = (folder + "/" + e.document + ".docx").toStdString();
    const auto fonts = check::RequestedFontsOfDocx(*ReadFileBytes(docx));
    const check::CheckReport report =
        check::MeasurePdf(*ReadFileBytes((folder + "/" + e.document + ".pdf").toStdString()), docx,
                          check::Layout::Standard2012, &fonts);
    const auto r = std::find_if(report.results.begin(), report.results.end(),
                                [](const check::RuleResult& r) { return r.id == "order.signature"; });
    ASSERT_NE(r, report.results.end()) << e.document;
    if (e.verdict == Verdict::Pass)
      for (const check::RuleResult& other : report.results)
        EXPECT_NE(other.verdict, Verdict::Fail) << e.document << " " << other.id << ": " << other.measured;
    std::cout << e.document << " order.signature: " << r->measured << "\n";
    EXPECT_EQ(r->verdict, e.verdict) << e.document << ": " << r->measured;
    EXPECT_NE(r->measured.find(e.measuredFrom), std::string::npos) << e.document << ": " << r->measured;
    std::set<std::string> labels;
    for (const check::Mark& m : r->marks) labels.insert(m.label);
    for (const char* label : e.marks) EXPECT_TRUE(labels.count(label)) << e.document << " lacks the mark " << label;
    if (e.marks.empty()) EXPECT_TRUE(r->marks.empty()) << e.document;
  }
}

}  // namespace
