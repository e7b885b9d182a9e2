// The body import of a long document: a .docx of N paragraphs read by the
// built-in word processor and turned into body lines, and a text file of
// the same text.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>

#include "app/bodyimport.h"
#include "platform/codepage.h"
#include "wordprocessor/wordprocessor.h"

namespace {

std::string Paragraphs(int count) {
  std::string text;
  const std::string line = cp936::FromUtf8("　　各地区、各部门要认真贯彻落实本通知的要求，结合实际抓好落实。");
  for (int i = 0; i < count; ++i) {
    if (i) text += '\r';
    text += line;
  }
  return text;
}

}  // namespace

static void BM_ImportDocx(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("body.docx").toStdString();
  {
    wp::Application app;
    wp::Document document = app.Documents().Add();
    document.Paragraphs().Item(1).Range().InsertBefore(Paragraphs(static_cast<int>(state.range(0))));
    document.SaveAs(path);
    app.Quit();
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadBodyImport(path));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportDocx)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_ImportText(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("body.txt").toStdString();
  {
    std::string text = Paragraphs(static_cast<int>(state.range(0)));
    for (char& c : text)
      if (c == '\r') c = '\n';
    std::ofstream(path, std::ios::binary) << cp936::ToUtf8(text);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadBodyImport(path));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportText)->Arg(10000)->Unit(benchmark::kMillisecond);
