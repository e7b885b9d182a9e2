// vellumark-cli generate and register, as clerks run them: twenty runs at
// the same moment on each database, the register's commands, and a server
// that is not there.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <set>

#include "support/postgrescluster.h"
#include "support/process.h"

namespace {

// Fixture run once per database, "sqlite" or "postgres". Each test gets its own home folder and
// environment for vellumark-cli and starts with an initialised profile. For postgres it starts a
// PostgresCluster and creates an owner role, a clerk role and a database owned by the owner. Runs
// go as the owner until ContinueAsClerkWithTheReadmeGrants switches them to the clerk.
class RegisterCommands : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFile::exists(Cli())) << "vellumark-cli is not built";
    env = CliEnvironment(home.path());
    // Removed here so that only the postgres case, below, sets a register server.
    env.remove("VELLUMARK_REGISTER");
    if (std::string(GetParam()) == "postgres") {
      server = std::make_unique<PostgresCluster>();
      // An empty Failure() means the cluster started.
      ASSERT_EQ(server->Failure(), "");
      // An office set-up as the README gives it: an owner that builds the
      // register, a clerk with only the grants it needs.
      server->Sql("postgres", "CREATE ROLE vellumark_owner LOGIN PASSWORD 'owner-pw'");
      server->Sql("postgres", "CREATE ROLE clerk_a LOGIN PASSWORD 'clerk-pw'");
      server->Sql("postgres", "CREATE DATABASE vellumark OWNER vellumark_owner");
      // PGPASSWORD gives the CLI the password of the user named in the connection string.
      env.insert("PGPASSWORD", "owner-pw");
      env.insert("VELLUMARK_REGISTER", QString::fromStdString(server->ConnectionString("vellumark", "vellumark_owner")));
    }
    ASSERT_EQ(Run({"init-profile", "示例市人民政府"}).exitCode, 0);
  }

  static QString Cli() { return CliProgram(); }

  // Start does not wait, so many runs can go at once. Its QProcess is owned by the caller until it
  // is passed to Finish, which waits for it and deletes it.
  QProcess* Start(const QStringList& arguments) {
    auto* process = new QProcess;
    process->setProcessEnvironment(env);
    process->start(Cli(), arguments);
    return process;
  }
  static ProcessResult Finish(QProcess* process) {
    process->waitForFinished(300000);
    ProcessResult result;
    // A process that did not exit normally reports -1 instead of an exit code.
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.out = process->readAllStandardOutput().toStdString();
    result.err = process->readAllStandardError().toStdString();
    delete process;
    return result;
  }
  ProcessResult Run(const QStringList& arguments) { return Finish(Start(arguments)); }

  // Uses EXPECT rather than ASSERT because the function returns a value.
  QString Request(const std::string& name, const std::string& json) {
    const QString path = home.filePath(QString::fromStdString(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json.data(), static_cast<qint64>(json.size()));
    return path;
  }

  // An output that is not JSON makes parse throw, which fails the test.
  nlohmann::json List(const QStringList& filter = {}) {
    ProcessResult r = Run(QStringList{"register", "list", "--json"} + filter);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nlohmann::json::parse(r.out);
  }

  // On a server the owner has built the register; the runs after this one go
  // as a clerk who has only the grants the README gives.
  void ContinueAsClerkWithTheReadmeGrants() {
    // The tables must exist before they can be granted, so each caller first lists the register as
    // the owner, which builds it.
    server->Sql("vellumark",
                "GRANT SELECT, INSERT, UPDATE ON documents TO clerk_a; GRANT SELECT, INSERT ON revisions TO clerk_a;"
                " GRANT SELECT ON register_schema TO clerk_a");
    env.insert("PGPASSWORD", "clerk-pw");
    env.insert("VELLUMARK_REGISTER", QString::fromStdString(server->ConnectionString("vellumark", "clerk_a")));
  }

  QTemporaryDir home;
  QProcessEnvironment env;
  std::unique_ptr<PostgresCluster> server;
};

// Twenty generate runs with serialNumber "auto" start together. Afterwards the serials must be
// exactly 1 to 20, with no gap and no number given twice.
TEST_P(RegisterCommands, TwentyRunsAtOnceGetTwentyConsecutiveNumbers) {
  if (server) {
    ASSERT_EQ(List().size(), 0u);
    ContinueAsClerkWithTheReadmeGrants();
  }
  constexpr int kRuns = 20;
  std::vector<QProcess*> running;
  for (int i = 0; i < kRuns; ++i) {
    const std::string n = std::to_string(i + 1);
    const QString request = Request("r" + n + ".json", R"({"title": "并发第)" + n + R"(件", "agencyCode": "示政",
        "numberYear": "2026", "serialNumber": "auto", "barcode": false})");
    // Every run is started before the first is waited on, so they compete for numbers.
    running.push_back(Start({"generate", request, "--out", home.filePath(QString::fromStdString("d" + n + ".docx"))}));
  }
  for (QProcess* p : running) {
    ProcessResult r = Finish(p);
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  std::set<long long> serials;
  std::set<std::string> titles;
  for (const auto& row : List({"--code", "示政", "--year", "2026"})) {
    serials.insert(row["serial"].get<long long>());
    titles.insert(row["title"].get<std::string>());
    // For example, serial 7 must read "示政〔2026〕7号".
    EXPECT_EQ(row["documentNumber"], "示政〔2026〕" + std::to_string(row["serial"].get<long long>()) + "号");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(row["outputPath"].get<std::string>())));
  }
  std::set<long long> expected;
  for (int i = 1; i <= kRuns; ++i) expected.insert(i);
  EXPECT_EQ(serials, expected);
  // Twenty distinct titles show that no run's entry replaced another's.
  EXPECT_EQ(titles.size(), static_cast<size_t>(kRuns));
}

// An office's first morning: twenty runs at once on a new database all
// build or find the register, none fails on the others' tables.
TEST_P(RegisterCommands, TwentyFirstRunsAtOnceOnANewRegisterAllSucceed) {
  // Nothing lists the register beforehand, so every run may find it missing and build it; on
  // postgres all of them run as the owner.
  constexpr int kRuns = 20;
  std::vector<QProcess*> running;
  for (int i = 0; i < kRuns; ++i) running.push_back(Start({"register", "list", "--json"}));
  for (QProcess* p : running) {
    const ProcessResult r = Finish(p);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 1), "[") << r.out;
  }
}

TEST_P(RegisterCommands, ListExportAndARefusedDuplicate) {
  struct Generation {
    const char* json;
    int exitCode;
    const char* stderrPart;
  };
  // The first run takes serial 3. The second asks for 3 under another title and is refused with
  // exit code 1. The third uses another code and year with "auto" and gets 1, with a barcode
  // number.
  const Generation runs[] = {
      {R"({"title": "关于\"春季\"防火, 通知", "agencyCode": "示政", "numberYear": "2026", "serialNumber": "3"})", 0, ""},
      {R"({"title": "另一件", "agencyCode": "示政", "numberYear": "2026", "serialNumber": "3"})", 1,
       "发文序号 3 已用于 “示政〔2026〕3号”"},
      {R"({"title": "函", "agencyCode": "示政办", "numberYear": "2025", "serialNumber": "auto",
          "barcode": true, "barcodeRecord": {"number": "ZX00000007"}})", 0, ""},
  };
  for (size_t i = 0; i < std::size(runs); ++i) {
    const QString out = home.filePath(QString("doc%1.docx").arg(i));
    ProcessResult r = Run({"generate", Request("req" + std::to_string(i) + ".json", runs[i].json), "--out", out});
    EXPECT_EQ(r.exitCode, runs[i].exitCode) << r.err;
    // An empty stderrPart is found at position 0 of any text, so this check passes for successful
    // runs.
    EXPECT_NE(r.err.find(runs[i].stderrPart), std::string::npos) << r.err;
    // A refused run writes no document.
    EXPECT_EQ(QFile::exists(out), runs[i].exitCode == 0);
  }
  const nlohmann::json all = List();
  // Two entries: the refused run is not registered.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["documentNumber"], "示政〔2026〕3号");
  EXPECT_EQ(all[0]["agencyCode"], "示政");
  EXPECT_EQ(all[0]["year"], 2026);
  EXPECT_EQ(all[0]["serial"], 3);
  EXPECT_EQ(all[0]["title"], "关于\"春季\"防火, 通知");
  EXPECT_TRUE(all[0]["barcodeNumber"].is_null());
  // Only the length of the time text is checked, not the time itself.
  EXPECT_EQ(all[0]["createdAt"].get<std::string>().size(), 19u);
  EXPECT_EQ(all[1]["documentNumber"], "示政办〔2025〕1号");
  EXPECT_EQ(all[1]["barcodeNumber"], "ZX00000007");
  EXPECT_EQ(List({"--year", "2025"}).size(), 1u);
  EXPECT_EQ(List({"--code", "示政"}).size(), 1u);
  // "示" matches neither "示政" nor "示政办", so the code filter compares the whole code.
  EXPECT_EQ(List({"--code", "示"}).size(), 0u);

  const QString csvPath = home.filePath("register.csv");
  ProcessResult r = Run({"register", "export", "--csv", csvPath});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  QFile csv(csvPath);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QByteArray bytes = csv.readAll();
  // A byte-order mark, CR LF lines, quotes doubled inside a quoted field.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  // mid(3) skips the three-byte mark; splitting at LF leaves each CR at the end of its line.
  const QList<QByteArray> lines = bytes.mid(3).split('\n');
  ASSERT_EQ(lines.size(), 4);  // header, two rows, and the empty rest after the last CR LF
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << i;
  EXPECT_TRUE(lines[0].startsWith("登记号,登记时间,发文机关,机关代字,年份,发文序号,发文字号,标题"));
  // The title holds a comma and quotes, so its field is quoted and each inner quote doubled.
  EXPECT_NE(lines[1].indexOf(",\"关于\"\"春季\"\"防火, 通知\","), -1) << lines[1].toStdString();
  EXPECT_NE(lines[2].indexOf(",ZX00000007,"), -1) << lines[2].toStdString();
}

// One request is generated three times under serial 4: twice with copy numbers into "copies", then
// once to a single file. The first run registers the document and the later two count as its
// revisions.
TEST_P(RegisterCommands, TheSameDocumentMadeAgainIsARevisionAlsoWithCopyNumbers) {
  if (server) {
    ASSERT_EQ(List().size(), 0u);
    ContinueAsClerkWithTheReadmeGrants();
  }
  const QString request = Request("r.json", R"({"title": "关于春季防火的通知", "agencyCode": "示政",
      "numberYear": "2026", "serialNumber": "4", "secrecyLevel": "秘密", "secrecyPeriod": "1年"})");
  for (int run = 0; run < 2; ++run) {
    ProcessResult r = Run({"generate", request, "--out", home.filePath("copies"), "--copy-numbers", "1-2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only the second run reports a revision (修改稿).
    EXPECT_EQ(r.err.find("修改稿") != std::string::npos, run == 1) << r.err;
  }
  ProcessResult r = Run({"generate", request, "--out", home.filePath("single.docx")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("序号 4 已用于《关于春季防火的通知》（登记于 "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("作为该文的修改稿重新生成"), std::string::npos) << r.err;
  nlohmann::json all = List();
  ASSERT_EQ(all.size(), 1u);
  // Two revisions from three runs: the first run made the entry.
  EXPECT_EQ(all[0]["revisions"], 2);
  EXPECT_EQ(all[0]["revisedAt"].get<std::string>().size(), 19u);
  // The entry's output path follows the latest run.
  EXPECT_EQ(all[0]["outputPath"], home.filePath("single.docx").toStdString());
  // Another title under the number: refused, the next number offered.
  r = Run({"generate", Request("other.json", R"({"title": "另一件", "agencyCode": "示政", "numberYear": "2026",
      "serialNumber": "4"})"), "--out", home.filePath("other.docx")});
  EXPECT_EQ(r.exitCode, 1);
  // The refusal offers 5, the number after the one taken.
  EXPECT_NE(r.err.find("下一个可用的序号是 5"), std::string::npos) << r.err;
  EXPECT_FALSE(QFile::exists(home.filePath("other.docx")));
}

// register void: by document number or register number, with a reason; the
// entry stays, the number is never given again, and bad requests say why.
TEST_P(RegisterCommands, AVoidedNumberStaysInTheRegisterAndIsNotGivenAgain) {
  if (server) {
    ASSERT_EQ(List().size(), 0u);
    ContinueAsClerkWithTheReadmeGrants();
  }
  const QString request = Request("auto.json", R"({"title": "通知", "agencyCode": "示政", "serialNumber": "auto"})");
  // Two "auto" runs take serials 1 and 2.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Run({"generate", request, "--out", home.filePath("d.docx")}).exitCode, 0);

  ProcessResult r = Run({"register", "void", "示政〔2026〕2号", "--reason", "机关代字选错"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The output has the register number, the document number and 作废, separated by tabs.
  EXPECT_EQ(r.out, "2\t示政〔2026〕2号\t作废\n");
  struct Refused {
    QStringList arguments;
    int exitCode;
    const char* message;
  };
  // Voiding by register number 2 again reports when it was voided. An unknown document number and
  // an unknown register number 77 are refused. A blank reason is refused. Leaving out --reason is
  // a usage error with exit code 2.
  const Refused refused[] = {
      {{"register", "void", "2", "--reason", "再次"}, 1, "已于 "},
      {{"register", "void", "示政〔2026〕9号", "--reason", "x"}, 1, "没有发文字号为“示政〔2026〕9号”的登记"},
      {{"register", "void", "77", "--reason", "x"}, 1, "登记号 77 不在发文登记库"},
      {{"register", "void", "1", "--reason", " "}, 1, "请写明作废原因。"},
      {{"register", "void", "1"}, 2, "void needs NUMBER and --reason TEXT"},
  };
  for (const Refused& c : refused) {
    r = Run(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(" ").toStdString() << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments.join(" ").toStdString() << ": " << r.err;
  }

  // After the void, the next "auto" run gets 3, not the voided 2.
  ASSERT_EQ(Run({"generate", request, "--out", home.filePath("d.docx")}).exitCode, 0);
  nlohmann::json all = List();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["status"], "issued");
  EXPECT_EQ(all[1]["status"], "void");
  EXPECT_EQ(all[1]["statusReason"], "机关代字选错");
  EXPECT_EQ(all[1]["voidedAt"].get<std::string>().size(), 19u);
  EXPECT_EQ(all[2]["serial"], 3);
  EXPECT_EQ(all[2]["status"], "issued");
  // The voided number's title under its number is no revision.
  r = Run({"generate", Request("two.json", R"({"title": "通知", "agencyCode": "示政", "serialNumber": "2"})"), "--out",
           home.filePath("two.docx")});
  // The same title under the voided number is refused instead of counting as a revision, and 4 is
  // offered next.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("已作废"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("下一个可用的序号是 4"), std::string::npos) << r.err;
}

// The name generator uses the parameter, so each test's name ends in sqlite or postgres.
INSTANTIATE_TEST_SUITE_P(Databases, RegisterCommands, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

TEST(RegisterCommandsWithoutServer, AnUnreachableServerStopsTheRunBeforeAnyDocument) {
  QTemporaryDir home, noServer;
  QProcessEnvironment env = CliEnvironment(home.path());
  // A host starting with "/" is read by libpq as a socket folder; this empty temporary folder has
  // no server socket.
  env.insert("VELLUMARK_REGISTER", "host=" + noServer.path() + " port=5432 dbname=vellumark user=clerk");
  auto run = [&](const QStringList& arguments) {
    const ProcessResult result = RunProcess(CliProgram(), arguments, {.environment = env, .timeoutMs = 120000});
    return std::make_pair(result.exitCode, result.err);
  };
  ASSERT_EQ(run({"init-profile", "示例市人民政府"}).first, 0);
  QFile request(home.filePath("r.json"));
  ASSERT_TRUE(request.open(QIODevice::WriteOnly));
  request.write(R"({"title": "通知", "agencyCode": "示政", "serialNumber": "auto"})");
  request.close();
  // Generating must stop with exit code 1 and leave neither a document nor a local serial entry.
  const auto [code, err] = run({"generate", home.filePath("r.json"), "--out", home.filePath("out.docx")});
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("无法连接发文登记库服务器 " + noServer.path().toStdString() + ":5432：服务器没有响应"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("文档未生成。"), std::string::npos) << err;
  EXPECT_FALSE(QFile::exists(home.filePath("out.docx")));
  // The serial number table is not touched either.
  QFile settings(home.filePath("kvx/kvx.ini"));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  // The run leaves no "[jg]" section in the profile's kvx.ini.
  EXPECT_EQ(settings.readAll().indexOf("[jg]"), -1);
}

}  // namespace
