// The word processor under load: thousands of body paragraphs inserted in
// front of template paragraph 12 (as the generation writes a long body) and
// the save; opening a 5 MB document. Peak memory is each benchmark's own
// (the process's high-water mark is reset before it).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "platform/codepage.h"
#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"

namespace {

void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMemoryMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

const std::string& TemplatePath() {
  static QTemporaryDir dir;
  static std::string path = [] {
    std::string p = dir.filePath("free.kvx").toStdString();
    std::ofstream(p, std::ios::binary) << wp::EmbeddedTemplateBytes();
    return p;
  }();
  return path;
}

// One body paragraph: 60 characters of Chinese text and its CR.
std::string BodyParagraph(int k) {
  std::string text = cp936::FromUtf8("第" + std::to_string(k) + "段：各区人民政府、市政府各部门要认真贯彻落实本通知的各项要求，");
  while (text.size() < 120) text += cp936::FromUtf8("。");
  return text + "\r";
}

void BM_InsertBeforeParagraph12AndSave(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> paragraphs;
  for (int k = 0; k < n; ++k) paragraphs.push_back(BodyParagraph(k));
  ResetPeakMemory();
  double insertSeconds = 0, saveSeconds = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    wp::Application app;
    wp::Document doc = app.Documents().Add(TemplatePath());
    auto t0 = std::chrono::steady_clock::now();
    // Each paragraph goes in front of the template's paragraph 12, which
    // moves down by one each time: the generation writes a body bottom-up.
    for (int k = n - 1; k >= 0; --k) doc.Paragraphs().Item(12).Range().InsertBefore(paragraphs[k]);
    auto t1 = std::chrono::steady_clock::now();
    bytes = doc.SaveToBytes().size();
    auto t2 = std::chrono::steady_clock::now();
    insertSeconds += std::chrono::duration<double>(t1 - t0).count();
    saveSeconds += std::chrono::duration<double>(t2 - t1).count();
    if (doc.Paragraphs().Count() != 19 + n) state.SkipWithError("wrong paragraph count");
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["insert_ms"] = insertSeconds * 1000 / iterations;
  state.counters["save_ms"] = saveSeconds * 1000 / iterations;
  state.counters["us_per_insert"] = insertSeconds * 1e6 / iterations / n;
  state.counters["docx_kb"] = bytes / 1024.0;
  state.counters["peak_mb"] = PeakMemoryMb();
}
BENCHMARK(BM_InsertBeforeParagraph12AndSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A 5 MB document: 20,000 paragraphs of text and a 5 MB picture.
const std::string& FiveMegabyteDocument() {
  static QTemporaryDir dir;
  static std::string path = [] {
    wp::Application app;
    wp::Document doc = app.Documents().Add(TemplatePath());
    std::string body;
    for (int k = 0; k < 20000; ++k) body += BodyParagraph(k);
    doc.Paragraphs().Item(12).Range().InsertBefore(body);
    wp::Package package = wp::Package::FromZip(doc.SaveToBytes(), "bench");
    std::string noise(5 << 20, '\0');
    std::mt19937 random(1);
    for (char& c : noise) c = static_cast<char>(random());
    package.Set("word/media/image1.png", noise);
    std::string p = dir.filePath("large.docx").toStdString();
    std::ofstream(p, std::ios::binary) << package.ToZip();
    return p;
  }();
  return path;
}

void BM_OpenFiveMegabyteDocument(benchmark::State& state) {
  const std::string& path = FiveMegabyteDocument();
  ResetPeakMemory();
  for (auto _ : state) {
    wp::Application app;
    wp::Document doc = app.Documents().Open(path, true, false);
    benchmark::DoNotOptimize(doc.Paragraphs().Count());
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  state.counters["file_mb"] = static_cast<double>(in.tellg()) / (1 << 20);
  state.counters["peak_mb"] = PeakMemoryMb();
}
BENCHMARK(BM_OpenFiveMegabyteDocument)->Unit(benchmark::kMillisecond);

// Reading every paragraph's text of the 5 MB document, as the body import does.
void BM_ReadAllParagraphs(benchmark::State& state) {
  wp::Application app;
  wp::Document doc = app.Documents().Open(FiveMegabyteDocument(), true, false);
  for (auto _ : state) {
    wp::Paragraphs paragraphs = doc.Paragraphs();
    size_t total = 0;
    for (int i = 1; i <= paragraphs.Count(); ++i) total += paragraphs.Item(i).Range().Text().size();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadAllParagraphs)->Unit(benchmark::kMillisecond);

}  // namespace
