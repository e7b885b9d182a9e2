// The layout check's seal rules (GB/T 9704-2012 7.3.5.1) on documents the
// run sealed, printed by LibreOffice: they pass as made, and each fails on
// a document whose seal was moved by hand (away from its date, onto its
// neighbour).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <map>

#include "check/layoutcheck.h"
#include "check/requestedfonts.h"
#include "settings/sealpicture.h"
#include "support/generationtesthost.h"
#include "support/printedpdf.h"
#include "support/sealpictures.h"

namespace {

using check::Verdict;

class SealRules : public ::testing::Test, public GenerationFixture {};

TEST_F(SealRules, PassSealedDocumentsAndFailSealsMovedByHand) {
  session.fontNames.heiti = G("Noto Sans CJK SC");
  session.fontNames.kaiti = G("Noto Serif CJK SC");
  session.fontNames.xiaobiaosong = G("Noto Serif CJK SC");
  session.fontNames.fangsong = G("Noto Serif CJK SC");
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
  // By hand: the single seal 40 mm to the left of its date; the first of
  // the joint seals 30 mm onto the second.
  constexpr double kPointsPerMm = 72 / 25.4;
  // The seals are the document's shapes 42 mm wide, in the authorities' order.
  auto moved = [&](const QString& from, const QString& to, int sealNumber, double mm) {
    wp::Application app;
    wp::Document document = app.Documents().Open((folder + "/" + from + ".docx").toStdString());
    std::vector<wp::Shape> seals;
    for (int n = 1; n <= document.Shapes().Count(); ++n)
      if (std::abs(document.Shapes().Item(n).Width() - 42 * kPointsPerMm) < 1) seals.push_back(document.Shapes().Item(n));
    ASSERT_GT(seals.size(), static_cast<size_t>(sealNumber));
    wp::Shape& seal = seals[static_cast<size_t>(sealNumber)];
    seal.SetLeft(seal.Left() + mm * kPointsPerMm);
    document.SaveAs((folder + "/" + to + ".docx").toStdString());
    app.Quit();
  };
  moved("single", "moved", 0, -40);
  moved("joint", "touching", 0, 30);
  const QStringList names = {"single", "joint", "moved", "touching"};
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

}  // namespace
