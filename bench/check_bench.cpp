// The layout check of a 2-page and a 20-page document made by Vellumark,
// the conversion by LibreOffice apart from the measuring (reading the pages
// with Poppler, rendering them and applying the rule table).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "benchsupport.h"
#include "check/layoutcheck.h"
#include "platform/files.h"

namespace {

// Documents made by vellumark-cli (beside this program) in a data folder of
// their own: the .docx and its printed PDF, by page count.
struct Documents {
  QTemporaryDir home;
  std::map<int, std::string> docx, pdf;

  bool Cli(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path());
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + "/vellumark-cli", arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
  }

  Documents() {
    BenchApplication();
    Cli({"init-profile", "示例市人民政府", "--printing-authority", "示例市人民政府办公厅"});
    // About 20 full body lines make a page.
    for (auto [pages, paragraphs] : {std::pair{2, 12}, std::pair{20, 200}}) {
      const std::string body = NumberedBody(paragraphs, "用于测量版式检查的速度，每段文字排成两行左右，以便页面排满。");
      const std::string request = home.filePath("r.json").toStdString();
      // Each document its own number: the register refuses a repeat.
      ReplaceFileAtomically(request, R"({"agencyCode": "示政", "serialNumber": ")" + std::to_string(pages) + R"(", "title": "关于示例工作的通知",
          "mainRecipients": "各区人民政府", "copyRecipients": "市委办公厅", "barcode": false, "body": ")" + body + "\"}");
      const std::string out = home.filePath(QString("doc%1.docx").arg(pages)).toStdString();
      Cli({"generate", QString::fromStdString(request), "--out", QString::fromStdString(out)});
      docx[pages] = out;
      pdf[pages] = check::PrintToPdf(out);
    }
  }
};

Documents& Docs() {
  static Documents documents;
  return documents;
}

void BM_CheckConversion(benchmark::State& state) {
  const std::string& docx = Docs().docx.at(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(check::PrintToPdf(docx));
}
BENCHMARK(BM_CheckConversion)->Arg(2)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CheckMeasuring(benchmark::State& state) {
  const std::string& pdf = Docs().pdf.at(static_cast<int>(state.range(0)));
  size_t pages = 0;
  for (auto _ : state) {
    const check::CheckReport report = check::MeasurePdf(pdf, "bench.pdf", check::Layout::Template);
    pages = report.document.pages.size();
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_CheckMeasuring)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
