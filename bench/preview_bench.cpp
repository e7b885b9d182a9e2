// From a change in the form to the shown page: the preview's dry run made
// in memory, converted to PDF by the shared office, and page 1 rendered with
// Qt PDF at the preview's size. Warm (the office running), cold (the office
// started for the change) and, for comparison, a cold `soffice
// --convert-to pdf` of the same document; for a one-page and a ten-page
// document. The "pages" counter is the PDF's page count, "median_ms" the
// median of the iterations, "office_MB" the office's resident memory after
// them.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPdfDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include "benchsupport.h"
#include "generation/generationrun.h"
#include "generation/previewrun.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "session/session.h"
#include "settings/inifile.h"
#include "settings/profile.h"
#include "wordprocessor/officeconverter.h"
#include "wordprocessor/wordprocessor.h"

namespace {

// The office converts in a folder of the set-up's own; the profile takes
// the GB/T 9704-2012 layout, as a new profile does.
struct Setup : BenchSetup {
  Setup() {
    wp::SetConverterFolder(Path("converter"));
    IniFile(session.settingsPath).WriteString(cp936::FromUtf8("示例市人民政府"), profile::kLayoutKey, profile::kStandardLayoutValue);
  }
  ~Setup() {
    wp::StopOffice();
    wp::SetConverterFolder("");
  }
};

// A notice of `pages` pages (the "pages" counter shows what it printed
// on): body paragraphs of one line, twenty-two a page less the lines of
// the head, the signature (with room for a seal) and the colophon; with a
// third paragraph the one-page notice's colophon goes to a second page.
DocumentRequest Request(int pages) {
  DocumentRequest r;
  r.agencyCode = cp936::FromUtf8("示政");
  r.numberYear = "2026";
  r.serialNumber = "5";
  r.title = cp936::FromUtf8("关于示例工作的通知");
  r.mainRecipients = cp936::FromUtf8("各区人民政府");
  const int paragraphs = pages == 1 ? 2 : pages * 22 - 40;
  for (int i = 0; i < paragraphs; ++i)
    r.bodyLines.push_back(cp936::FromUtf8("这是正文的第" + std::to_string(i + 1) + "段，用于测量预览从改动到页面的时间。"));
  return r;
}

// Renders page 1 as the preview shows it (about 500 pixels wide).
int ShowFirstPage(const std::string& pdf) {
  QByteArray bytes(pdf.data(), static_cast<qsizetype>(pdf.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  const QImage page = document.render(0, QSize(500, 707));
  benchmark::DoNotOptimize(page.constBits());
  return document.pageCount();
}

// The resident memory of the office's processes (its process group), in MB.
double OfficeResidentMegabytes() {
  const long office = wp::RunningOfficeProcess();
  if (office == 0) return 0;
  double kilobytes = 0;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    std::ifstream stat(("/proc/" + entry + "/stat").toStdString());
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    // After "pid (name)": state, ppid, pgrp.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string processState;
    long parent = 0, group = 0;
    if (!(fields >> processState >> parent >> group) || group != office) continue;
    std::ifstream status(("/proc/" + entry + "/status").toStdString());
    for (std::string key; status >> key;) {
      if (key == "VmRSS:") {
        double value = 0;
        status >> value;
        kilobytes += value;
        break;
      }
      status.ignore(1 << 12, '\n');
    }
  }
  return kilobytes / 1024;
}

// The preview's document as .docx bytes, without the conversion.
std::string PreviewDocx(const Session& session, const DocumentRequest& request) {
  return MakePreviewDocx(session, request).value_or("");
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void ChangeToShownPage(benchmark::State& state, bool warm) {
  Setup setup;
  const DocumentRequest request = Request(static_cast<int>(state.range(0)));
  int pages = 0;
  if (warm) ShowFirstPage(MakePreview(setup.session, request).pdf);
  std::vector<double> milliseconds;
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      wp::StopOffice();
      state.ResumeTiming();
    }
    const auto started = std::chrono::steady_clock::now();
    const PreviewResult made = MakePreview(setup.session, request);
    if (made.pdf.empty()) {
      state.SkipWithError(made.message.c_str());
      return;
    }
    pages = ShowFirstPage(made.pdf);
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  state.counters["pages"] = pages;
  if (!milliseconds.empty()) state.counters["median_ms"] = Median(milliseconds);
  state.counters["office_MB"] = OfficeResidentMegabytes();
}

void BM_ChangeToShownPage_Warm(benchmark::State& state) { ChangeToShownPage(state, true); }

// Where the warm time goes: the medians of its three stages, the document
// made in memory (generate_ms), converted by the running office
// (convert_ms) and page 1 rendered (render_ms).
void BM_ChangeToShownPage_WarmStages(benchmark::State& state) {
  Setup setup;
  const DocumentRequest request = Request(static_cast<int>(state.range(0)));
  ShowFirstPage(MakePreview(setup.session, request).pdf);
  std::vector<double> generate, convert, render;
  auto since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const std::string docx = PreviewDocx(setup.session, request);
    generate.push_back(since(start));
    start = std::chrono::steady_clock::now();
    const std::string pdf = wp::PrintReadyPdf(docx, "preview");
    convert.push_back(since(start));
    start = std::chrono::steady_clock::now();
    ShowFirstPage(pdf);
    render.push_back(since(start));
  }
  state.counters["generate_ms"] = Median(generate);
  state.counters["convert_ms"] = Median(convert);
  state.counters["render_ms"] = Median(render);
}
void BM_ChangeToShownPage_ColdOffice(benchmark::State& state) { ChangeToShownPage(state, false); }

// The way before the shared office: the same document, a new soffice
// process with its own new profile converting it.
void BM_ChangeToShownPage_SofficeConvertTo(benchmark::State& state) {
  Setup setup;
  const DocumentRequest request = Request(static_cast<int>(state.range(0)));
  const QString soffice = QStandardPaths::findExecutable("soffice");
  int pages = 0;
  for (auto _ : state) {
    QTemporaryDir work;
    // The document made as the preview makes it, then written for soffice.
    ReplaceFileAtomically(work.filePath("d.docx").toStdString(), PreviewDocx(setup.session, request));
    QProcess process;
    process.start(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(work.filePath("profile")).toString(),
                            "--headless", "--norestore", "--convert-to", "pdf", "--outdir", work.path(),
                            work.filePath("d.docx")});
    process.waitForFinished(300000);
    const auto pdf = ReadFileBytes(work.filePath("d.pdf").toStdString());
    if (!pdf) {
      state.SkipWithError("soffice wrote no PDF");
      return;
    }
    pages = ShowFirstPage(*pdf);
  }
  state.counters["pages"] = pages;
}

}  // namespace

BENCHMARK(BM_ChangeToShownPage_Warm)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChangeToShownPage_WarmStages)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChangeToShownPage_ColdOffice)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChangeToShownPage_SofficeConvertTo)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
