// The whole generation run, from a document request to the saved .docx:
// a one-page notice, and a long document (a body of N paragraphs and ten
// text attachments of 100 KB each), each without and with the barcode.
// Peak memory (maximum resident set size of the process) is reported as a
// counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "benchsupport.h"
#include "generation/commandlinehost.h"
#include "generation/generationrun.h"
#include "generation/requestfile.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "settings/inifile.h"
#include "session/session.h"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"

namespace {

class QuietHost : public CommandLineHost {
 public:
  using CommandLineHost::CommandLineHost;

 protected:
  void Print(const std::string&) override {}
};

using Setup = BenchSetup;

std::string OnePageRequest() {
  return R"({"secrecyLevel": "秘密", "urgency": "特急", "agencyCode": "示政", "serialNumber": "5",
    "title": "关于示例工作的通知", "mainRecipients": "各区人民政府", "copyRecipients": "市委办公厅",
    "body": "第一段正文。\n第二段正文。\n第三段正文。", "note": "此件公开发布", "copies": "30",
    "barcodeRecord": {"number": "ZX00000001"}})";
}

std::string Body(int paragraphs) { return NumberedBody(paragraphs, "用于测量生成的速度。"); }

// A body of `paragraphs` lines and ten attachment files of 100 KB.
std::string LongRequest(const Setup& setup, int paragraphs) {
  const std::string body = Body(paragraphs);
  std::string line = "附件正文，一行四十个字节左右的文字。abcdefgh\n";
  std::string attachment;
  while (attachment.size() < 100 * 1024) attachment += line;
  std::string paths, names;
  for (int k = 1; k <= 10; ++k) {
    std::string file = "att" + std::to_string(k) + ".txt";
    ReplaceFileAtomically(setup.Path(file.c_str()), attachment);
    paths += (k > 1 ? ", \"" : "\"") + file + "\"";
    names += (k > 1 ? ", \"附件" : "\"附件") + std::to_string(k) + "\"";
  }
  return R"({"title": "关于长文档的通知", "mainRecipients": "各区人民政府", "body": ")" + body +
         R"(", "attachmentNames": [)" + names + R"(], "attachmentPaths": [)" + paths +
         R"(], "barcodeRecord": {"number": "ZX00000001"}})";
}

void Generate(benchmark::State& state, const Setup& setup, const std::string& json, bool barcode) {
  RequestFile file = ParseRequestFile(json, setup.Path("request.json"), gen::LocalToday());
  file.request.barcode = barcode;
  const std::string out = setup.Path("out.docx");
  for (auto _ : state) {
    QuietHost host(setup.session, file, out);
    if (RunGeneration(setup.session, file.request, host) != GenerationOutcome::Completed)
      state.SkipWithError("run did not complete");
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OnePage(benchmark::State& state) {
  Setup setup;
  Generate(state, setup, OnePageRequest(), state.range(0) != 0);
}
BENCHMARK(BM_OnePage)->ArgName("barcode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LongDocument(benchmark::State& state) {
  Setup setup;
  Generate(state, setup, LongRequest(setup, static_cast<int>(state.range(1))), state.range(0) != 0);
}
BENCHMARK(BM_LongDocument)
    ->ArgNames({"barcode", "paragraphs"})
    ->Args({0, 2000})
    ->Args({1, 2000})
    ->Args({0, 4000})
    ->Args({0, 8000})
    ->Unit(benchmark::kMillisecond);

// The body alone, to show that the run grows linearly with it.
void BM_BodyOnly(benchmark::State& state) {
  Setup setup;
  Generate(state, setup, R"({"title": "通知", "body": ")" + Body(static_cast<int>(state.range(0))) + R"("})", false);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BodyOnly)->ArgName("paragraphs")->Arg(2000)->Arg(8000)->Arg(32000)->Complexity()->Unit(benchmark::kMillisecond);

// The process's peak resident memory since the last reset, in MB: each
// benchmark below reports its own.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMemoryMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// A one-page notice with one .docx attachment of N paragraphs: of text
// (a long real attachment), or empty (a few kilobytes zipped, the kind of
// file that must not blow up the memory). Peak memory grows in proportion.
void BM_DocxAttachment(benchmark::State& state) {
  Setup setup;
  const int paragraphs = static_cast<int>(state.range(0));
  const bool empty = state.range(1) != 0;
  {
    wp::Application app;
    wp::Document doc = app.Documents().Add("");
    std::string text;
    const std::string line = cp936::FromUtf8("附件正文，一段二十来个汉字的文字，用于测量内存。");
    for (int i = 0; i < paragraphs; ++i) text += (empty ? std::string() : line) + "\r";
    doc.Paragraphs().Item(1).Range().InsertBefore(text);
    doc.SaveAs(setup.Path("attachment.docx"));
  }
  {
    std::ifstream in(setup.Path("attachment.docx"), std::ios::binary);
    const std::string zipped{std::istreambuf_iterator<char>(in), {}};
    state.counters["file_KB"] = static_cast<double>(zipped.size()) / 1024.0;
    // What the attachment unpacks to, the measure its peak memory is held to.
    const wp::Package package = wp::Package::FromZip(zipped, "attachment.docx");
    size_t unpacked = 0;
    for (const std::string& part : package.Names()) unpacked += package.Get(part).size();
    state.counters["unpacked_KB"] = static_cast<double>(unpacked) / 1024.0;
  }
  const std::string json = R"({"title": "关于附件的通知", "attachmentNames": ["附件"], "attachmentPaths": ["attachment.docx"]})";
  RequestFile file = ParseRequestFile(json, setup.Path("request.json"), gen::LocalToday());
  ResetPeakMemory();
  for (auto _ : state) {
    QuietHost host(setup.session, file, setup.Path("out.docx"));
    if (RunGeneration(setup.session, file.request, host) != GenerationOutcome::Completed)
      state.SkipWithError("run did not complete");
    if (!host.Warnings().empty()) state.SkipWithError("the attachment was not read");
  }
  state.counters["peak_MB"] = PeakMemoryMb();
  state.SetComplexityN(paragraphs);
}
BENCHMARK(BM_DocxAttachment)
    ->ArgNames({"paragraphs", "empty"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
