// The outgoing-document register: taking the next serial number and
// recording its row, one transaction each, on SQLite (register.db) and on a
// PostgreSQL server (the connection string in VELLUMARK_BENCH_REGISTER, for
// instance a local server on its Unix socket); and the time the register
// adds to a one-page generation run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>

#include "generation/commandlinehost.h"
#include "generation/generationrun.h"
#include "generation/requestfile.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "register/registerlocation.h"
#include "settings/inifile.h"
#include "settings/processvalues.h"
#include "wordprocessor/wordprocessor.h"

namespace {

// The serial of each run is "auto"; each benchmark run gets its own agency
// code so that a server's register can be used again.
std::string RunCode() { return "码" + std::to_string(std::rand()) + "-" + std::to_string(std::time(nullptr)); }

void AllocateAndRecord(benchmark::State& state, reg::Register& documentRegister) {
  const std::string code = RunCode();
  long long last = 0;
  for (auto _ : state) {
    reg::Recording recording(documentRegister);
    reg::Entry e;
    e.profile = "示例市人民政府";
    e.agencyCode = code;
    e.year = "2026";
    e.serial = recording.TakeSerial(code, "2026", reg::kAutoSerial);
    e.documentNumber = code + "〔2026〕" + e.serial + "号";
    e.title = "关于示例工作的通知";
    e.requestJson = "{}";
    recording.RecordAndCommit(e);
    last = std::stoll(e.serial);
  }
  if (last != static_cast<long long>(state.iterations())) state.SkipWithError("numbers were not consecutive");
}

void BM_RegisterSqlite(benchmark::State& state) {
  QTemporaryDir dir;
  reg::Location location;
  location.sqlitePath = dir.filePath("register.db").toStdString();
  auto documentRegister = reg::OpenRegister(location);
  AllocateAndRecord(state, *documentRegister);
}
BENCHMARK(BM_RegisterSqlite)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_RegisterPostgres(benchmark::State& state) {
  const char* server = std::getenv("VELLUMARK_BENCH_REGISTER");
  if (!server || !*server) {
    state.SkipWithError("VELLUMARK_BENCH_REGISTER names no PostgreSQL server");
    for (auto _ : state) {
    }
    return;
  }
  reg::Location location;
  location.connectionString = server;
  auto documentRegister = reg::OpenRegister(location);
  AllocateAndRecord(state, *documentRegister);
}
BENCHMARK(BM_RegisterPostgres)->Iterations(1000)->Unit(benchmark::kMillisecond);

class QuietHost : public CommandLineHost {
 public:
  using CommandLineHost::CommandLineHost;

 protected:
  void Print(const std::string&) override {}
};

// A one-page notice with "auto", without a register (0), with register.db
// (1), or with the server of VELLUMARK_BENCH_REGISTER (2).
void BM_OnePageRun(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "vellumark_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  QTemporaryDir dir;
  SettingsPath = dir.filePath("kvx.ini").toStdString();
  TemplateFolder = dir.path().toStdString();
  ReplaceFileAtomically(dir.filePath("free.kvx").toStdString(), wp::EmbeddedTemplateBytes());
  IniFile ini(SettingsPath);
  const std::string profile = cp936::FromUtf8("示例市人民政府");
  ini.WriteString("kvx", "fwjg", profile);
  ini.WriteString(profile, "name", cp936::FromUtf8("示例市人民政府办公厅"));

  std::unique_ptr<reg::Register> documentRegister;
  if (state.range(0) == 1) documentRegister = reg::OpenRegister(reg::ConfiguredLocation(SettingsPath));
  if (state.range(0) == 2) {
    const char* server = std::getenv("VELLUMARK_BENCH_REGISTER");
    if (!server || !*server) {
      state.SkipWithError("VELLUMARK_BENCH_REGISTER names no PostgreSQL server");
      for (auto _ : state) {
      }
      return;
    }
    reg::Location location;
    location.connectionString = server;
    documentRegister = reg::OpenRegister(location);
  }
  const std::string json = R"({"secrecyLevel": "秘密", "urgency": "特急", "agencyCode": ")" + RunCode() +
                           R"(", "serialNumber": "auto", "title": "关于示例工作的通知", "mainRecipients": "各区人民政府",
      "copyRecipients": "市委办公厅", "body": "第一段正文。\n第二段正文。\n第三段正文。", "copies": "30"})";
  RequestFile file = ParseRequestFile(json, dir.filePath("request.json").toStdString(), gen::LocalToday());
  const std::string out = dir.filePath("out.docx").toStdString();
  for (auto _ : state) {
    QuietHost host(file, out);
    if (RunGeneration(file.request, host, gen::LocalToday(), documentRegister.get()) != GenerationOutcome::Completed)
      state.SkipWithError("run did not complete");
  }
}
BENCHMARK(BM_OnePageRun)->ArgName("register")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
