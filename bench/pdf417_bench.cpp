// Encoding barcode payloads into the print bitmap: symbols per second.
#include <benchmark/benchmark.h>

#include <string>

#include "barcode/pdf417barcode.h"
#include "barcode/pdf417encoder.h"
#include "barcode/pdf417symbol.h"
#include "platform/codepage.h"

namespace {

// The barcode window's example payload (139 bytes).
std::string ExamplePayload() {
  return cp936::FromUtf8(
      "GB0626-2005^ZX000124^示例市人民政府^通知^示政〔2013〕5号^各区人民政府^关于示例工作的通知^无^特急^"
      "20130305^^示例市人民政府办公厅^20130306^^|");
}

// 1,000 bytes of Chinese text, Latin text, digits, punctuation and line
// breaks, as a long custom field makes them.
std::string MixedPayload() {
  const std::string pieces[] = {
      cp936::FromUtf8("关于进一步加强示例市公文处理工作的通知"), "Ref. No. 2013-0305/A; ",
      "20130305123456789012", cp936::FromUtf8("（第一批）"), "\r\n", "contact: office@example.gov.cn ",
      cp936::FromUtf8("各区人民政府、市政府各部门："), "[page 1 of 3] ", "Tel. 010-12345678, "};
  std::string text = ExamplePayload();
  for (size_t i = 0; text.size() < 1000; ++i) text += pieces[i % std::size(pieces)];
  text.resize(1000);
  return text;
}

void EncodeToPrintBitmap(benchmark::State& state, const std::string& payload) {
  TPDF417Symbol symbol;
  for (auto _ : state) {
    symbol.Encode(payload, TPDF417Shape{});
    QImage print = MakePrintBitmap(symbol, 3, 1);
    benchmark::DoNotOptimize(print.constBits());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["columns"] = (symbol.Width() - 69) / 17;
  state.counters["rows"] = symbol.Height();
}

void EncoderOnly(benchmark::State& state, const std::string& payload) {
  for (auto _ : state) {
    TPDF417Request request;
    request.Data = reinterpret_cast<const uint8_t*>(payload.data());
    request.DataLength = static_cast<int32_t>(payload.size());
    EncodeSymbol(request);
    benchmark::DoNotOptimize(request.BitMatrix);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Pdf417_Payload139_PrintBitmap(benchmark::State& state) { EncodeToPrintBitmap(state, ExamplePayload()); }
void BM_Pdf417_Mixed1000_PrintBitmap(benchmark::State& state) { EncodeToPrintBitmap(state, MixedPayload()); }
void BM_Pdf417_Payload139_EncoderOnly(benchmark::State& state) { EncoderOnly(state, ExamplePayload()); }
void BM_Pdf417_Mixed1000_EncoderOnly(benchmark::State& state) { EncoderOnly(state, MixedPayload()); }

BENCHMARK(BM_Pdf417_Payload139_PrintBitmap);
BENCHMARK(BM_Pdf417_Mixed1000_PrintBitmap);
BENCHMARK(BM_Pdf417_Payload139_EncoderOnly);
BENCHMARK(BM_Pdf417_Mixed1000_EncoderOnly);

}  // namespace
