// A full document from the generation run, rendered by LibreOffice: every
// block on the right page in the right order, the page number at the outer
// edge, and the barcode picture decoding to the payload.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>

#include "barcode/barcoderecord.h"
#include "support/generationtesthost.h"
#include "support/printedpdf.h"
#include "support/process.h"

namespace {

ProcessResult RunTool(const QString& program, const QStringList& arguments) {
  return RunProcess(program, arguments, {.timeoutMs = 180000});
}

// The page-number word ("1", "2", ...) in the footer area (below the type
// area, which ends 99 points above the bottom of the 842-point page): its
// left and right edges in points, from pdftotext's word boxes.
std::pair<double, double> PageNumberEdges(const QString& pdf, int page) {
  for (const PdfWord& w : PdfPageWords(pdf, page)) {
    QString text = w.text;
    text.remove(QChar(0x2014)).remove(' ');
    if (text == QString::number(page) && w.yMin > 745) return {w.xMin, w.xMax};
  }
  return {-1, -1};
}

}  // namespace

class GenerationInLibreOffice : public ::testing::Test, public GenerationFixture {};

TEST_F(GenerationInLibreOffice, FullDocumentRendersInOrderWithPageNumbersAndBarcode) {
  for (const char* tool : {"soffice", "pdftotext"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed; scripts/deps.sh installs it";
  session.fontNames.heiti = G("Noto Sans CJK SC");
  session.fontNames.xiaobiaosong = G("Noto Serif CJK SC");
  session.fontNames.fangsong = G("Noto Serif CJK SC");
  SetKey("tmbh", "ZX000123");
  WriteFile("plan.txt", "实施方案正文第一行\n实施方案正文第二行\n");
  WriteFile("list.txt", G("名单正文"));
  std::string body;
  for (int i = 1; i <= 30; ++i) body += (i > 1 ? "\\n" : "") + std::string("正文第") + std::to_string(i) + "段。";
  auto r = Generate(R"({"secrecyLevel": "机密", "secrecyPeriod": "1年", "urgency": "特急", "agencyCode": "示政",
      "numberYear": "2026", "serialNumber": "8", "dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日",
      "title": "关于示例工作的通知", "mainRecipients": "各区人民政府", "copyRecipients": "市委办公厅",
      "attachmentNames": ["实施方案", "名单"], "attachmentPaths": ["plan.txt", "list.txt"],
      "note": "此件公开发布", "body": ")" + body + R"(", "printingDate": "  2026年3月5日印发", "copies": "30"})",
                    true);
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.docx);

  auto converted = ConvertWithLibreOffice({QString::fromStdString(Path("out.docx"))}, "pdf", dir.path());
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  const QString pdf = QString::fromStdString(Path("out.pdf"));
  const int pages = PdfPageCount(pdf);
  ASSERT_GE(pages, 2);

  // Every block in order, and on its page: the head block and the start of
  // the body on page 1, the copies line closing the last page.
  std::string all;
  std::vector<size_t> pageStarts;
  for (int p = 1; p <= pages; ++p) {
    pageStarts.push_back(all.size());
    all += PdfPageText(pdf, p).toStdString();
  }
  auto pageOf = [&](size_t at) {
    int page = 0;
    for (size_t i = 0; i < pageStarts.size(); ++i)
      if (at >= pageStarts[i]) page = static_cast<int>(i) + 1;
    return page;
  };
  const std::vector<std::string> blocks = {
      "机密★1年", "特急", "示例市人民政府文件", "示政〔2026〕8号", "关于示例工作的通知", "各区人民政府：",
      "正文第1段。", "正文第2段。", "正文第29段。", "正文第30段。", "附件：1.实施方案", "2.名单", "示例市人民政府",
      "2026年3月5日", "（此件公开发布）", "附件1：实施方案", "实施方案正文第一行", "实施方案正文第二行",
      "附件2：名单", "名单正文", "抄送：市委办公厅。", "示例市人民政府办公厅", "2026年3月5日印发", "（共印30份）"};
  // pdftotext puts a space between a digit and a Chinese character.
  std::string compact;
  std::vector<size_t> origin;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] != ' ') {
      compact += all[i];
      origin.push_back(i);
    }
  size_t at = 0;
  for (const auto& block : blocks) {
    size_t found = compact.find(block, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << block << "\n" << all;
    const int page = pageOf(origin[found]);
    if (block == "机密★1年" || block == "示例市人民政府文件" || block == "正文第1段。") EXPECT_EQ(page, 1) << block;
    if (block == "（共印30份）") EXPECT_EQ(page, pages) << block;
    if (block == "正文第30段。") EXPECT_GE(page, 2) << block;
    at = found + block.size();
  }

  // The page number at the outer edge: right on odd pages, left on even ones.
  for (int p = 1; p <= std::min(pages, 2); ++p) {
    auto [left, right] = PageNumberEdges(pdf, p);
    ASSERT_GE(left, 0) << "no page number on page " << p;
    if (p % 2) EXPECT_GT(left, 595.0 / 2) << p;
    else EXPECT_LT(right, 595.0 / 2) << p;
  }

  // The barcode: render the colophon's page and decode it.
  const std::string png = Path("page");
  auto rendered = RunTool("pdftoppm", {"-r", "300", "-f", QString::number(pages), "-l", QString::number(pages),
                                       "-png", "-singlefile", pdf,
                                       QString::fromStdString(png)});
  ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
  auto decoded = RunTool("ZXingReader", {"-format", "PDF417", "-bytes", QString::fromStdString(png + ".png")});
  const std::string payload = BarcodePayload(r.host->ConfirmedRecord());
  EXPECT_EQ(decoded.out, payload) << decoded.err;
  EXPECT_EQ(payload.substr(0, 21), "GB0626-2005^ZX000124^");
}
