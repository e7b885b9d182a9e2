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
#include <memory>

#include "generation/commandlinehost.h"
#include "generation/generationrun.h"
#include "generation/requestfile.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "register/registerlocation.h"
#include "settings/inifile.h"
#include "session/session.h"
#include "wordprocessor/wordprocessor.h"

namespace {

// The serial of each run is "auto"; each benchmark run gets its own agency
// code so that a server's register can be used again.
std::string RunCode() { return "码" + std::to_string(std::rand()) + "-" + std::to_string(std::time(nullptr)); }

// The register each benchmark runs against, set up once in one fixture:
// none, register.db in a temporary folder, or the server of
// VELLUMARK_BENCH_REGISTER (skipped, with its reason, when none is named).
enum Backend { kNoRegister = 0, kSqlite = 1, kPostgres = 2 };

class RegisterFixture : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State& state) override {
    dir = std::make_unique<QTemporaryDir>();
    reg::Location location;
    switch (state.range(0)) {
      case kNoRegister:
        return;
      case kSqlite:
        location.sqlitePath = Path("register.db");
        break;
      case kPostgres: {
        const char* server = std::getenv("VELLUMARK_BENCH_REGISTER");
        if (!server || !*server) return state.SkipWithError("VELLUMARK_BENCH_REGISTER names no PostgreSQL server");
        location.connectionString = server;
        break;
      }
    }
    documentRegister = reg::OpenRegister(location);
  }
  void TearDown(benchmark::State&) override {
    documentRegister.reset();
    dir.reset();
  }
  std::string Path(const char* name) const { return dir->filePath(name).toStdString(); }

  std::unique_ptr<QTemporaryDir> dir;
  std::unique_ptr<reg::Register> documentRegister;  // null: no register
};

// Taking the next serial number and recording its row, one transaction.
BENCHMARK_DEFINE_F(RegisterFixture, AllocateAndRecord)(benchmark::State& state) {
  const std::string code = RunCode();
  long long last = 0;
  for (auto _ : state) {
    reg::Recording recording(*documentRegister);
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
  if (!state.error_occurred() && last != static_cast<long long>(state.iterations()))
    state.SkipWithError("numbers were not consecutive");
}
BENCHMARK_REGISTER_F(RegisterFixture, AllocateAndRecord)
    ->ArgName("register")
    ->Arg(kSqlite)
    ->Arg(kPostgres)
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

class QuietHost : public CommandLineHost {
 public:
  using CommandLineHost::CommandLineHost;

 protected:
  void Print(const std::string&) override {}
};

// A one-page notice with "auto", without a register and with each of the two.
BENCHMARK_DEFINE_F(RegisterFixture, OnePageRun)(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "vellumark_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  Session session;
  session.dataFolder = dir->path().toStdString();
  session.settingsPath = Path("kvx.ini");
  session.templateFolder = dir->path().toStdString();
  ReplaceFileAtomically(Path("free.kvx"), wp::EmbeddedTemplateBytes());
  IniFile ini(session.settingsPath);
  const std::string profile = cp936::FromUtf8("示例市人民政府");
  ini.WriteString("kvx", "fwjg", profile);
  ini.WriteString(profile, "name", cp936::FromUtf8("示例市人民政府办公厅"));

  const std::string json = R"({"secrecyLevel": "秘密", "urgency": "特急", "agencyCode": ")" + RunCode() +
                           R"(", "serialNumber": "auto", "title": "关于示例工作的通知", "mainRecipients": "各区人民政府",
      "copyRecipients": "市委办公厅", "body": "第一段正文。\n第二段正文。\n第三段正文。", "copies": "30"})";
  RequestFile file = ParseRequestFile(json, Path("request.json"), gen::LocalToday());
  const std::string out = Path("out.docx");
  for (auto _ : state) {
    QuietHost host(session, file, out);
    if (RunGeneration(session, file.request, host, gen::LocalToday(), documentRegister.get()) != GenerationOutcome::Completed)
      state.SkipWithError("run did not complete");
  }
}
BENCHMARK_REGISTER_F(RegisterFixture, OnePageRun)
    ->ArgName("register")
    ->Arg(kNoRegister)
    ->Arg(kSqlite)
    ->Arg(kPostgres)
    ->Unit(benchmark::kMillisecond);

}  // namespace
