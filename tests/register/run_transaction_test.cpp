// vellumark-cli generate as one transaction: a run killed between any two of
// its steps, or one whose register fails under it, leaves the register, the
// file at --out and the serial in kvx.ini agreeing, and an old file at
// --out as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/codepage.h"
#include "platform/files.h"
#include "settings/inifile.h"
#include "support/postgrescluster.h"
#include "support/process.h"

namespace {

constexpr const char* kOldFile = "the clerk's earlier file, not to be lost";

class RunTransaction : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFile::exists(CliProgram())) << "vellumark-cli is not built";
    env = CliEnvironment(home.path());
    env.remove("VELLUMARK_REGISTER");
    env.remove("VELLUMARK_STOP_AT");
  }

  QString Path(const QString& name) const { return home.filePath(name); }
  std::string Data(const std::string& name) const { return home.filePath("kvx/").toStdString() + name; }

  ProcessResult Run(const QStringList& arguments, const QProcessEnvironment& environment) {
    return RunProcess(CliProgram(), arguments, {.environment = environment, .timeoutMs = 300000});
  }
  ProcessResult Run(const QStringList& arguments) { return Run(arguments, env); }

  QString Request(const std::string& json) {
    const QString path = Path("request.json");
    ReplaceFileAtomically(path.toStdString(), json);
    return path;
  }

  // A profile and three documents of 示政 numbered by the register: kvx.ini
  // then holds 3, the register rows 1 to 3. --out then holds an old file.
  void ThreeDocumentsIssued() {
    ASSERT_EQ(Run({"init-profile", "示例市人民政府"}).exitCode, 0);
    for (int i = 0; i < 3; ++i) {
      const ProcessResult r = Run({"generate", AutoRequest(), "--out", Path("earlier.docx")});
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    ASSERT_EQ(StoredSerial(), "3");
    ReplaceFileAtomically(Out(), kOldFile);
  }
  QString AutoRequest() { return Request(R"({"title": "通知", "agencyCode": "示政", "serialNumber": "auto"})"); }

  std::string Out() const { return Path("out.docx").toStdString(); }
  std::string OutBytes() const { return ReadFileBytes(Out()).value_or("<missing>"); }
  std::string StoredSerial() const {
    return IniFile(Data("kvx.ini")).ReadString("jg", cp936::FromUtf8("示政"), "<none>");
  }
  // The files beside --out other than it: temporary files left behind.
  QStringList LeftBeside() const {
    return QDir(home.path()).entryList({"out.docx.*"}, QDir::Files | QDir::Hidden);
  }

  // The register's rows as "serial:status".
  std::vector<std::string> Rows() {
    const ProcessResult r = Run({"register", "list", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> rows;
    for (const auto& row : nlohmann::json::parse(r.out.empty() ? "[]" : r.out))
      rows.push_back((row["serial"].is_null() ? std::string("-") : std::to_string(row["serial"].get<long long>())) +
                     ":" + row["status"].get<std::string>());
    return rows;
  }

  QTemporaryDir home;
  QProcessEnvironment env;
};

TEST_F(RunTransaction, ARunKilledAtEachStepLeavesRegisterFileAndSettingsAgreeing) {
  ThreeDocumentsIssued();
  struct Step {
    const char* name;
    // The register's new row, "" when none; the file at --out: the old one
    // or the new document; a temporary file left beside it.
    const char* newRow;
    bool newDocumentInPlace;
    bool temporaryLeft;
  };
  const Step steps[] = {
      {"before-number", "", false, false},
      {"after-pending-row", "unfinished", false, false},
      {"after-file", "unfinished", false, true},
      {"before-rename", "unfinished", false, true},
      // Renamed but not yet issued: the document stands, its row is
      // unfinished, the old file's second name is left to be removed.
      {"before-issued", "unfinished", true, true},
      {"before-settings", "issued", true, false},
  };
  std::vector<std::string> rows = Rows();
  int serial = 3;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ReplaceFileAtomically(Out(), kOldFile);
    QProcessEnvironment killed = env;
    killed.insert("VELLUMARK_STOP_AT", step.name);
    const ProcessResult r = Run({"generate", AutoRequest(), "--out", QString::fromStdString(Out())}, killed);
    EXPECT_EQ(r.exitCode, -1) << "not killed: " << r.err;
    if (*step.newRow) rows.push_back(std::to_string(++serial) + ":" + step.newRow);
    EXPECT_EQ(Rows(), rows);
    // kvx.ini never moves on before the document is issued and in place.
    EXPECT_EQ(StoredSerial(), "3");
    if (step.newDocumentInPlace) {
      EXPECT_EQ(OutBytes().substr(0, 2), "PK");
    } else {
      EXPECT_EQ(OutBytes(), kOldFile);
    }
    EXPECT_EQ(!LeftBeside().isEmpty(), step.temporaryLeft) << LeftBeside().join(" ").toStdString();
  }
  // The next run: numbers of unfinished rows are not given again, the
  // temporary files of the killed runs are gone, kvx.ini follows.
  const ProcessResult r = Run({"generate", AutoRequest(), "--out", QString::fromStdString(Out())});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  rows.push_back(std::to_string(++serial) + ":issued");
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(StoredSerial(), std::to_string(serial));
  EXPECT_TRUE(LeftBeside().isEmpty()) << LeftBeside().join(" ").toStdString();
}

// A number left unfinished by a killed run is not lost: the document made
// again under it, with its title, is a revision that issues the row.
TEST_F(RunTransaction, AnUnfinishedNumberMadeAgainUnderItsTitleIsIssued) {
  ThreeDocumentsIssued();
  QProcessEnvironment killed = env;
  killed.insert("VELLUMARK_STOP_AT", "after-pending-row");
  EXPECT_EQ(Run({"generate", AutoRequest(), "--out", QString::fromStdString(Out())}, killed).exitCode, -1);
  ASSERT_EQ(Rows(), (std::vector<std::string>{"1:issued", "2:issued", "3:issued", "4:unfinished"}));
  const ProcessResult r =
      Run({"generate", Request(R"({"title": "通知", "agencyCode": "示政", "serialNumber": "4"})"), "--out",
           QString::fromStdString(Out())});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("作为该文的修改稿重新生成"), std::string::npos) << r.err;
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1:issued", "2:issued", "3:issued", "4:issued"}));
  EXPECT_EQ(OutBytes().substr(0, 2), "PK");
}

// Whether this process may still read a file whatever its mode (root).
bool ModesDoNotBind() { return geteuid() == 0; }

// The environment and the program prefix for a run as the unprivileged user
// nobody when this is root, so that a file's mode binds.
QStringList AsUnprivileged(const QStringList& arguments) {
  if (!ModesDoNotBind()) return QStringList{CliProgram()} + arguments;
  return QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", CliProgram()} + arguments;
}

TEST_F(RunTransaction, AReadOnlyRegisterStopsTheRunBeforeAnythingChanges) {
  ThreeDocumentsIssued();
  if (ModesDoNotBind()) {
    // The data folder and --out belong to nobody, who runs the program.
    ASSERT_EQ(RunProcess("chown", {"-R", "65534:65534", home.path()}).exitCode, 0);
    ASSERT_EQ(::chmod(home.path().toLocal8Bit().constData(), 0755), 0);
  }
  ASSERT_EQ(::chmod(Data("register.db").c_str(), 0444), 0);
  const std::string settingsBefore = ReadFileBytes(Data("kvx.ini")).value_or("");
  const QStringList command = AsUnprivileged({"generate", AutoRequest(), "--out", QString::fromStdString(Out())});
  const ProcessResult r = RunProcess(ModesDoNotBind() ? QString("setpriv") : command[0],
                                     ModesDoNotBind() ? command : command.mid(1), {.environment = env});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("发文登记库 " + Data("register.db") + " 无法写入"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("文档未生成。"), std::string::npos) << r.err;
  EXPECT_EQ(OutBytes(), kOldFile);
  EXPECT_EQ(ReadFileBytes(Data("kvx.ini")).value_or(""), settingsBefore);
  EXPECT_TRUE(LeftBeside().isEmpty());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1:issued", "2:issued", "3:issued"}));

  // Writable again, but its write-ahead log's files left read-only: they
  // get the register's mode back, and the next run records its document.
  ASSERT_EQ(::chmod(Data("register.db").c_str(), 0644), 0);
  for (const char* log : {"register.db-wal", "register.db-shm"}) {
    ASSERT_EQ(ReplaceFileAtomically(Data(log), ""), 0);
    if (ModesDoNotBind()) ASSERT_EQ(::chown(Data(log).c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(Data(log).c_str(), 0444), 0);
  }
  const ProcessResult again = RunProcess(ModesDoNotBind() ? QString("setpriv") : command[0],
                                         ModesDoNotBind() ? command : command.mid(1), {.environment = env});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1:issued", "2:issued", "3:issued", "4:issued"}));
}

// The process's state letter in /proc (T when stopped).
char ProcessState(qint64 pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// A run that stops itself once its number is taken, while the server goes,
// and then goes on: it cannot record its document. The file at --out,
// kvx.ini and, for a revision, the document's row stay as they were.
TEST_F(RunTransaction, AServerStoppedDuringTheRunLeavesTheOldFileAndSettings) {
  // A new document, and a revision of the third one (its number and title).
  const char* const requests[] = {R"({"title": "通知", "agencyCode": "示政", "serialNumber": "auto"})",
                                  R"({"title": "通知", "agencyCode": "示政", "serialNumber": "3"})"};
  for (const char* requestJson : requests) {
    SCOPED_TRACE(requestJson);
    PostgresCluster server;
    ASSERT_EQ(server.Failure(), "");
    env.insert("VELLUMARK_REGISTER", QString::fromStdString(server.ConnectionString(server.NewDatabase())));
    ThreeDocumentsIssued();
    const std::string registerBefore = Run({"register", "list", "--json"}).out;
    const std::string settingsBefore = ReadFileBytes(Data("kvx.ini")).value_or("");
    // The run stops itself once its number is taken; the server goes; the
    // run goes on and cannot record the document.
    QProcessEnvironment paused = env;
    paused.insert("VELLUMARK_STOP_AT", "after-pending-row:stop");
    QProcess run;
    run.setProcessEnvironment(paused);
    run.start(CliProgram(), {"generate", Request(requestJson), "--out", QString::fromStdString(Out())});
    ASSERT_TRUE(run.waitForStarted());
    for (int i = 0; i < 600 && ProcessState(run.processId()) != 'T'; ++i) QThread::msleep(100);
    ASSERT_EQ(ProcessState(run.processId()), 'T') << run.readAllStandardError().toStdString();
    server.Stop();
    ::kill(static_cast<pid_t>(run.processId()), SIGCONT);
    ASSERT_TRUE(run.waitForFinished(300000));
    const std::string err = run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitCode(), 1) << err;
    EXPECT_NE(err.find("发文登记库"), std::string::npos) << err;
    EXPECT_EQ(OutBytes(), kOldFile);
    EXPECT_EQ(ReadFileBytes(Data("kvx.ini")).value_or(""), settingsBefore);
    EXPECT_TRUE(LeftBeside().isEmpty()) << LeftBeside().join(" ").toStdString();
    // The server back: a revision left its document's row as it was.
    if (std::string(requestJson).find("auto") == std::string::npos) {
      ASSERT_TRUE(server.Start()) << server.Failure();
      EXPECT_EQ(Run({"register", "list", "--json"}).out, registerBefore);
    }
    // The next case starts from an empty data folder.
    ASSERT_TRUE(QDir(Path("kvx")).removeRecursively());
  }
}

TEST_F(RunTransaction, FailuresBeforeTheNumberLeaveNoRowAndKvxAsItWas) {
  ThreeDocumentsIssued();
  const std::string settingsBefore = ReadFileBytes(Data("kvx.ini")).value_or("");
  struct Case {
    const char* name;
    QStringList arguments;
    const char* message;
  };
  const QString request = AutoRequest();
  ReplaceFileAtomically(Path("a-file").toStdString(), "x");
  const Case cases[] = {
      {"an output folder that is a file", {"generate", request, "--out", Path("a-file/out.docx")}, "无法在"},
      {"copies into a folder that is a file", {"generate", request, "--out", Path("a-file/copies"), "--copy-numbers", "1-3"},
       "a-file/copies"},
      {"an output that is a folder", {"generate", request, "--out", home.path()}, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = Run(c.arguments);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(Data("kvx.ini")).value_or(""), settingsBefore);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:issued", "2:issued", "3:issued"}));
  }
}

// An emptied register beside a kvx.ini that has issued numbers: the run
// says so and numbering goes on from kvx.ini, so that 1 is not issued again.
TEST_F(RunTransaction, AnEmptiedRegisterContinuesFromTheSettingsFileWithAWarning) {
  ThreeDocumentsIssued();
  for (const char* leftover : {"register.db-wal", "register.db-shm"}) std::remove(Data(leftover).c_str());
  ReplaceFileAtomically(Data("register.db"), "");
  const ProcessResult r = Run({"generate", AutoRequest(), "--out", QString::fromStdString(Out())});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("设置文件记录的最近发文序号为 3：从 4 号继续编号"), std::string::npos) << r.err;
  EXPECT_EQ(Rows(), (std::vector<std::string>{"4:issued"}));
  EXPECT_EQ(StoredSerial(), "4");
}

}  // namespace
