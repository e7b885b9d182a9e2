// The register on both of its databases: SQLite in a file, and a real
// PostgreSQL server started for the tests. The same cases run on each.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <optional>

#include "support/postgrescluster.h"
#include "register/documentregister.h"
#include "register/postgresdatabase.h"
#include "register/registerlocation.h"

namespace {

using reg::Entry;
using reg::Register;

PostgresCluster* cluster = nullptr;

class RegisterOnEachDatabase : public ::testing::TestWithParam<const char*> {
 protected:
  static void TearDownTestSuite() {
    delete cluster;
    cluster = nullptr;
  }

  bool OnServer() const { return std::string(GetParam()) == "postgres"; }

  // Where a new, empty register lives.
  reg::Location NewLocation() {
    reg::Location location;
    if (!OnServer()) {
      location.sqlitePath = dir.filePath(QString("register%1.db").arg(++files)).toStdString();
      return location;
    }
    if (!cluster) cluster = new PostgresCluster;
    EXPECT_EQ(cluster->Failure(), "");
    if (!cluster->Failure().empty()) return location;
    location.connectionString = cluster->ConnectionString(cluster->NewDatabase());
    return location;
  }

  QTemporaryDir dir;
  int files = 0;
};

// One generation's recording: the serial it asks for and the barcode number
// it confirmed.
struct RecordedRun {
  const char* profile;
  const char* code;
  const char* year;
  const char* serial;
  const char* barcode;  // nullptr: no barcode
  // The serial the document gets, or, after "!", a text the refusal must
  // name: the document number that already has the number.
  const char* expected;
};

struct RegisterCase {
  const char* name;
  std::vector<RecordedRun> runs;
};

const RegisterCase kCases[] = {
    {"auto counts from 1 for each agency code and year",
     {{"甲", "示政", "2026", "auto", nullptr, "1"},
      {"甲", "示政", "2026", "auto", nullptr, "2"},
      {"甲", "示政", "2025", "auto", nullptr, "1"},
      {"甲", "示政办", "2026", "auto", nullptr, "1"},
      {"乙", "示政", "2026", "auto", nullptr, "3"}}},
    {"auto follows the highest serial registered by hand",
     {{"甲", "示政", "2026", "7", nullptr, "7"},
      {"甲", "示政", "2026", "auto", nullptr, "8"},
      {"甲", "示政", "2026", "3", nullptr, "3"},
      {"甲", "示政", "2026", "auto", nullptr, "9"}}},
    {"a registered serial is refused, written with leading zeros too",
     {{"甲", "示政", "2026", "5", nullptr, "5"},
      {"甲", "示政", "2026", "5", nullptr, "!示政〔2026〕5号"},
      {"乙", "示政", "2026", "05", nullptr, "!示政〔2026〕5号"},
      {"甲", "示政", "2025", "5", nullptr, "5"},
      {"甲", "示政办", "2026", "5", nullptr, "5"}}},
    {"documents without a number never collide; other texts do",
     {{"甲", "", "2026", "", nullptr, ""},
      {"甲", "", "2026", "", nullptr, ""},
      {"甲", "示政", "2026", "", nullptr, ""},
      {"甲", "示政", "2026", "", nullptr, ""},
      {"甲", "示政", "2026", "3.1", nullptr, "3.1"},
      {"甲", "示政", "2026", "3.1", nullptr, "!示政〔2026〕3.1号"}}},
    {"barcode numbers are unique for each issuing authority",
     {{"甲", "示政", "2026", "1", "ZX00000001", "1"},
      {"甲", "示政", "2026", "2", "ZX00000001", "!示政〔2026〕1号"},
      {"乙", "示政", "2026", "2", "ZX00000001", "2"},
      {"甲", "示政", "2026", "3", "ZX00000002", "3"}}},
    {"auto needs an agency code",
     {{"甲", "", "2026", "auto", nullptr, "!机关代字"}}},
};

TEST_P(RegisterOnEachDatabase, NumbersAreTakenAndRefusedAsTheRulesSay) {
  for (const RegisterCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const reg::Location location = NewLocation();
    auto documentRegister = reg::OpenRegister(location);
    size_t recorded = 0;
    for (size_t i = 0; i < c.runs.size(); ++i) {
      const RecordedRun& run = c.runs[i];
      SCOPED_TRACE("run " + std::to_string(i + 1));
      const std::string title = "第" + std::to_string(i + 1) + "件";
      const std::string expected = run.expected;
      try {
        reg::Recording recording(*documentRegister);
        const std::string serial = recording.TakeSerial(run.code, run.year, run.serial);
        if (run.barcode) recording.CheckBarcodeNumber(run.profile, run.barcode);
        ASSERT_EQ(serial, expected);
        Entry e;
        e.profile = run.profile;
        e.agencyCode = run.code;
        e.year = run.year;
        e.serial = serial;
        e.documentNumber = std::string(run.code) + "〔" + run.year + "〕" + serial + "号";
        e.title = title;
        if (run.barcode) e.barcodeNumber = run.barcode;
        e.requestJson = "{}";
        recording.RecordAndCommit(e);
        ++recorded;
      } catch (const VmError& error) {
        ASSERT_EQ(expected.substr(0, 1), "!") << error.what();
        EXPECT_NE(std::string(error.what()).find(expected.substr(1)), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("文档未生成"), std::string::npos) << error.what();
      }
    }
    // Refused runs left no row.
    EXPECT_EQ(documentRegister->List().size(), recorded);
  }
}

TEST_P(RegisterOnEachDatabase, RefusalsNameTheDocumentThatHasTheNumber) {
  auto documentRegister = reg::OpenRegister(NewLocation());
  {
    reg::Recording recording(*documentRegister);
    Entry e{0, "", "示例市人民政府", "示政", "2026", recording.TakeSerial("示政", "2026", "5"), "示政〔2026〕5号",
            "关于做好春季防火工作的通知"};
    e.barcodeNumber = "ZX00000100";
    recording.RecordAndCommit(e);
  }
  for (auto attempt : {+[](reg::Recording& r) { r.TakeSerial("示政", "2026", "5"); },
                       +[](reg::Recording& r) { r.CheckBarcodeNumber("示例市人民政府", "ZX00000100"); }}) {
    reg::Recording recording(*documentRegister);
    try {
      attempt(recording);
      ADD_FAILURE() << "not refused";
    } catch (const VmError& error) {
      const std::string message = error.what();
      for (const char* part : {"示政〔2026〕5号", "《关于做好春季防火工作的通知》", "示例市人民政府", "登记号 1"})
        EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
    }
  }
}

TEST_P(RegisterOnEachDatabase, ARecordingThatIsNotCommittedLeavesNothing) {
  const reg::Location location = NewLocation();
  auto documentRegister = reg::OpenRegister(location);
  {
    reg::Recording recording(*documentRegister);
    EXPECT_EQ(recording.TakeSerial("示政", "2026", "auto"), "1");
  }
  EXPECT_TRUE(documentRegister->List().empty());
  // The lock went with it: another connection records at once.
  auto other = reg::OpenRegister(location);
  reg::Recording recording(*other);
  EXPECT_EQ(recording.TakeSerial("示政", "2026", "auto"), "1");
}

TEST_P(RegisterOnEachDatabase, ARegisterOfANewerVersionIsRefusedAndLeftAlone) {
  const reg::Location location = NewLocation();
  reg::OpenRegister(location)->Db().Execute("INSERT INTO register_schema (version, applied_at) VALUES (?1, ?2)",
                                            {std::to_string(reg::kSchemaVersion + 1), "2030-01-01 00:00:00"});
  try {
    reg::OpenRegister(location);
    ADD_FAILURE() << "a newer register was opened";
  } catch (const VmError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("版本为 " + std::to_string(reg::kSchemaVersion + 1)), std::string::npos) << message;
    EXPECT_NE(message.find("请升级 Vellumark"), std::string::npos) << message;
  }
}

TEST_P(RegisterOnEachDatabase, ListsBySearchDateCodeAndYear) {
  auto documentRegister = reg::OpenRegister(NewLocation());
  struct Row {
    const char* code;
    const char* year;
    const char* serial;
    const char* title;
    const char* created;
  };
  const Row rows[] = {{"示政", "2026", "1", "关于春季防火的通知", "2026-03-01 09:00:00"},
                      {"示政", "2026", "2", "关于100%完成任务的报告", "2026-03-05 23:59:59"},
                      {"示政办", "2026", "1", "会议纪要", "2026-03-06 00:00:00"},
                      {"示政", "2025", "9", "关于年终总结的通知", "2025-12-30 10:00:00"}};
  for (const Row& r : rows) {
    reg::Recording recording(*documentRegister);
    Entry e;
    e.profile = "甲";
    e.agencyCode = r.code;
    e.year = r.year;
    e.serial = recording.TakeSerial(r.code, r.year, r.serial);
    e.documentNumber = std::string(r.code) + "〔" + r.year + "〕" + r.serial + "号";
    e.title = r.title;
    recording.RecordAndCommit(e);
    documentRegister->Db().Execute("UPDATE documents SET created_at = ?1 WHERE id = ?2",
                                   {r.created, std::to_string(e.id)});
  }
  struct Query {
    reg::Filter filter;
    std::vector<std::string> titles;
  };
  const Query queries[] = {
      {{}, {"关于春季防火的通知", "关于100%完成任务的报告", "会议纪要", "关于年终总结的通知"}},
      {{"通知"}, {"关于春季防火的通知", "关于年终总结的通知"}},
      // "%" is a character like any other.
      {{"100%"}, {"关于100%完成任务的报告"}},
      {{"%"}, {"关于100%完成任务的报告"}},
      // The document number is searched too.
      {{"示政办〔"}, {"会议纪要"}},
      {{"", "2026-03-01", "2026-03-05"}, {"关于春季防火的通知", "关于100%完成任务的报告"}},
      {{"", "2026-03-06"}, {"会议纪要"}},
      {{"", "", "2025-12-31"}, {"关于年终总结的通知"}},
      {{"", "", "", "示政"}, {"关于春季防火的通知", "关于100%完成任务的报告", "关于年终总结的通知"}},
      {{"", "", "", "示政", "2025"}, {"关于年终总结的通知"}},
      {{"通知", "", "", "示政", "2026"}, {"关于春季防火的通知"}},
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(q.filter.text + "|" + q.filter.fromDate + "|" + q.filter.toDate + "|" + q.filter.agencyCode + "|" +
                 q.filter.year);
    std::vector<std::string> titles;
    for (const Entry& e : documentRegister->List(q.filter)) titles.push_back(e.title);
    EXPECT_EQ(titles, q.titles);
  }
}

// A row reserved for the run: pending until issued or failed.
Entry Reserve(Register& r, const char* code, const char* serial, const char* barcode = nullptr) {
  reg::Recording recording(r);
  Entry e;
  e.profile = "甲";
  e.agencyCode = code;
  e.year = "2026";
  e.serial = recording.TakeSerial(code, "2026", serial);
  if (barcode) {
    recording.CheckBarcodeNumber("甲", barcode);
    e.barcodeNumber = barcode;
  }
  e.documentNumber = std::string(code) + "〔2026〕" + e.serial + "号";
  e.requestJson = "{}";
  recording.ReserveAndCommit(e);
  return e;
}

// The id of a process that has ended.
long long EndedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_P(RegisterOnEachDatabase, RowsGoFromPendingToIssuedOrFailedAndOnlyFailedNumbersAreFree) {
  auto r = reg::OpenRegister(NewLocation());
  const Entry issued = Reserve(*r, "示政", "auto", "ZX00000001");
  const Entry failed = Reserve(*r, "示政", "auto", "ZX00000002");
  const Entry running = Reserve(*r, "示政", "auto");
  EXPECT_EQ(issued.serial, "1");
  EXPECT_EQ(failed.serial, "2");
  EXPECT_EQ(running.serial, "3");
  r->MarkIssued(issued.id, "/docs/1.docx");
  r->MarkFailed(failed.id, "No space left on device");
  // A row whose process ended while it was pending: unfinished.
  const Entry killed = Reserve(*r, "示政", "auto");
  r->Db().Execute("UPDATE documents SET owner_pid = ?1 WHERE id = ?2",
                  {std::to_string(EndedProcessId()), std::to_string(killed.id)});
  // A pending row of another computer's process is never taken for gone.
  const Entry elsewhere = Reserve(*r, "示政", "auto");
  r->Db().Execute("UPDATE documents SET owner_host = 'another-computer', owner_pid = ?1 WHERE id = ?2",
                  {std::to_string(EndedProcessId()), std::to_string(elsewhere.id)});

  std::vector<std::pair<std::string, std::string>> states;
  for (const Entry& e : r->List()) states.emplace_back(e.documentNumber, reg::StatusText(e));
  const std::vector<std::pair<std::string, std::string>> expected = {{"示政〔2026〕1号", "已生成"},
                                                                     {"示政〔2026〕2号", "失败"},
                                                                     {"示政〔2026〕3号", "生成中"},
                                                                     {"示政〔2026〕4号", "未完成"},
                                                                     {"示政〔2026〕5号", "生成中"}};
  EXPECT_EQ(states, expected);
  EXPECT_EQ(r->Find(issued.id)->outputPath, "/docs/1.docx");
  EXPECT_EQ(r->Find(failed.id)->statusReason, "No space left on device");
  // The failed run's serial and barcode numbers are free again; the
  // pending and unfinished ones are not.
  EXPECT_EQ(Reserve(*r, "示政", "2", "ZX00000002").serial, "2");
  for (const char* taken : {"1", "3", "4", "5"}) EXPECT_THROW(Reserve(*r, "示政", taken), VmError) << taken;
  EXPECT_EQ(r->NextSerial("示政", "2026"), 6);
  EXPECT_TRUE(r->HasSerials("示政"));
  EXPECT_FALSE(r->HasSerials("示政办"));

  // Made again under its number (a revision), the unfinished row is
  // issued; the issued one stays as it was issued.
  const std::string issuedAt = "2026-01-02 03:04:05";
  r->Db().Execute("UPDATE documents SET status_at = ?1 WHERE id = ?2", {issuedAt, std::to_string(issued.id)});
  for (const Entry* row : {&killed, &issued}) {
    reg::Recording recording(*r);
    Entry again = *r->Find(row->id);
    EXPECT_EQ(recording.TakeSerial("示政", "2026", again.serial, row->id), again.serial);
    again.outputPath = "/docs/again.docx";
    recording.ReviseAndCommit(row->id, again);
  }
  EXPECT_EQ(reg::StatusText(*r->Find(killed.id)), "已生成");
  EXPECT_EQ(r->Find(killed.id)->outputPath, "/docs/again.docx");
  EXPECT_EQ(reg::StatusText(*r->Find(issued.id)), "已生成");
  EXPECT_EQ(r->Find(issued.id)->statusAt, issuedAt);
}

// A register written by the first version: its rows were all recorded after
// their documents were written, and stay as they were, now issued.
TEST_P(RegisterOnEachDatabase, ARegisterOfTheFirstVersionIsUpgradedWithItsRowsIssued) {
  const reg::Location location = NewLocation();
  {
    std::unique_ptr<reg::Database> db = OnServer() ? reg::OpenPostgresDatabase(location.connectionString, std::nullopt)
                                                   : reg::OpenSqliteDatabase(location.sqlitePath);
    const std::string rowId = db->RowIdColumn();
    for (const std::string& sql :
         {std::string("CREATE TABLE register_schema (version INTEGER NOT NULL, applied_at TEXT NOT NULL)"),
          "CREATE TABLE documents (id " + rowId +
              ", created_at TEXT NOT NULL, profile TEXT NOT NULL, agency_code TEXT NOT NULL, year TEXT NOT NULL,"
              " serial TEXT, serial_number BIGINT, document_number TEXT NOT NULL, title TEXT NOT NULL,"
              " secrecy TEXT NOT NULL, urgency TEXT NOT NULL, main_recipients TEXT NOT NULL,"
              " copy_recipients TEXT NOT NULL, copies TEXT NOT NULL, barcode_number TEXT, output_path TEXT NOT NULL,"
              " request_json TEXT NOT NULL)",
          std::string("CREATE UNIQUE INDEX documents_serial ON documents (agency_code, year, serial)"),
          std::string("CREATE UNIQUE INDEX documents_barcode ON documents (profile, barcode_number)"),
          std::string("INSERT INTO register_schema VALUES (1, '2026-01-01 08:00:00')"),
          std::string("INSERT INTO documents (created_at, profile, agency_code, year, serial, serial_number,"
                      " document_number, title, secrecy, urgency, main_recipients, copy_recipients, copies,"
                      " barcode_number, output_path, request_json) VALUES ('2026-01-02 09:00:00', '甲', '示政',"
                      " '2026', '7', 7, '示政〔2026〕7号', '旧通知', '', '', '', '', '', 'ZX00000007', '/old.docx', '{}')")})
      db->Execute(sql);
  }
  auto r = reg::OpenRegister(location);
  const std::vector<Entry> rows = r->List();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].status, reg::kStatusIssued);
  EXPECT_EQ(reg::StatusText(rows[0]), "已生成");
  EXPECT_EQ(rows[0].statusAt, "2026-01-02 09:00:00");
  EXPECT_EQ(rows[0].title, "旧通知");
  EXPECT_EQ(Reserve(*r, "示政", "auto").serial, "8");
  EXPECT_THROW(Reserve(*r, "示政", "1", "ZX00000007"), VmError);
}

// A register that cannot be written is found before any number is taken.
TEST_P(RegisterOnEachDatabase, AWriteCheckFindsARegisterThatCannotBeWritten) {
  const reg::Location location = NewLocation();
  reg::OpenRegister(location)->CheckWritable();
  EXPECT_TRUE(reg::OpenRegister(location)->List().empty());
  if (!OnServer()) return;  // a read-only file: see the command-line tests
  cluster->Sql("postgres", "DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'reader') THEN "
                           "CREATE ROLE reader LOGIN PASSWORD 'reader-pw'; END IF; END$$");
  const std::string database = location.connectionString.substr(location.connectionString.find("dbname=") + 7,
                                                                 location.connectionString.find(" user=") -
                                                                     location.connectionString.find("dbname=") - 7);
  cluster->Sql(database, "GRANT SELECT ON documents, register_schema TO reader");
  reg::Location reader = location;
  reader.connectionString = cluster->ConnectionString(database, "reader");
  auto r = reg::OpenRegister(reader, std::string("reader-pw"));
  EXPECT_THROW(r->CheckWritable(), VmError);
}

INSTANTIATE_TEST_SUITE_P(Databases, RegisterOnEachDatabase, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

// The server's own answers: no server at the address, a refused login, a
// login without the password it needs.
TEST(RegisterServer, UnreachableAndRefusedLoginsSayWhatHappened) {
  PostgresCluster server;
  ASSERT_EQ(server.Failure(), "");
  server.Sql("postgres", "CREATE ROLE clerk1 LOGIN PASSWORD 'right-password'");
  const std::string database = server.NewDatabase();
  QTemporaryDir empty;
  struct Case {
    std::string connectionString;
    std::optional<std::string> password;
    std::string message;
    bool needsPassword;
  };
  const Case cases[] = {
      {"host=" + empty.path().toStdString() + " port=5432 dbname=x user=clerk1", std::nullopt,
       "无法连接发文登记库服务器 " + empty.path().toStdString() + ":5432：服务器没有响应", false},
      {"host=192.0.2.1 port=5432 connect_timeout=1 dbname=x user=clerk1", std::nullopt,
       "无法连接发文登记库服务器 192.0.2.1:5432：服务器没有响应", false},
      {server.ConnectionString(database, "clerk1"), std::string("wrong-password"),
       "拒绝了用户 clerk1 的登录", true},
      {server.ConnectionString(database, "clerk1"), std::nullopt, "拒绝了用户 clerk1 的登录", true},
      {server.ConnectionString("no_such_database", "postgres"), std::nullopt, "拒绝了用户 postgres 的登录", false},
      {"this is not a connection string", std::nullopt, "发文登记库的连接设置无效", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connectionString);
    reg::Location location;
    location.connectionString = c.connectionString;
    try {
      reg::OpenRegister(location, c.password);
      ADD_FAILURE() << "opened";
    } catch (const reg::OpenError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_EQ(error.needsPassword, c.needsPassword) << error.what();
    }
  }
  // The right password lets the clerk in.
  reg::Location location;
  location.connectionString = server.ConnectionString(database, "clerk1");
  server.Sql(database, "GRANT ALL ON SCHEMA public TO clerk1");
  EXPECT_NO_THROW(reg::OpenRegister(location, std::string("right-password")));
}

// The connection library's messages in Chinese, as a clerk's desktop has
// them, for the life of this object.
class ChineseLibraryMessages {
 public:
  ChineseLibraryMessages() : messages_(std::setlocale(LC_MESSAGES, nullptr)) {
    if (const char* language = std::getenv("LANGUAGE")) language_ = language;
    ::setenv("LANGUAGE", "zh_CN", 1);
    // The language list is read in any locale but C.
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  }
  ~ChineseLibraryMessages() {
    std::setlocale(LC_MESSAGES, messages_.c_str());
    if (language_) {
      ::setenv("LANGUAGE", language_->c_str(), 1);
    } else {
      ::unsetenv("LANGUAGE");
    }
  }

 private:
  std::string messages_;
  std::optional<std::string> language_;
};

// A server that takes the connection and never answers holds a run once
// for the connection's time limit: the program does not try it a second
// time (to tell a refused login from no server), whatever language the
// connection library's message is in.
TEST(RegisterServer, ASilentServerIsTriedOnce) {
  const ChineseLibraryMessages chinese;
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  reg::Location location;
  location.connectionString =
      "host=127.0.0.1 port=" + std::to_string(ntohs(address.sin_port)) + " connect_timeout=2 dbname=x user=clerk1";
  try {
    reg::OpenRegister(location);
    ADD_FAILURE() << "opened";
  } catch (const reg::OpenError& error) {
    EXPECT_NE(std::string(error.what()).find("服务器没有响应"), std::string::npos) << error.what();
  }
  // The connections the kernel took for the silent server, all queued by
  // now.
  ASSERT_EQ(::fcntl(listener, F_SETFL, O_NONBLOCK), 0);
  int connections = 0;
  for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++connections) ::close(fd);
  ::close(listener);
  EXPECT_EQ(connections, 1);
}

}  // namespace

namespace {

// A spreadsheet opening the export must see text, never a formula: cells
// that begin as a formula would are written with a leading apostrophe;
// quoting stays RFC 4180.
TEST(RegisterExport, CsvCellsThatASpreadsheetWouldEvaluateAreWrittenAsText) {
  struct Case {
    const char* title;
    const char* cell;
  };
  const Case cases[] = {
      {"=HYPERLINK(\"http://example.com\",\"点此\")", "\"'=HYPERLINK(\"\"http://example.com\"\",\"\"点此\"\")\""},
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+1+1", "'+1+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
      {"\tleading tab", "'\tleading tab"},
      {"关于=号的说明", "关于=号的说明"},
      {"a, b", "\"a, b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Entry e;
    e.id = 1;
    e.title = c.title;
    e.mainRecipients = c.title;
    const std::string csv = reg::RegisterCsv({e});
    const std::string row = csv.substr(csv.find("\r\n") + 2);
    // The title and the main recipients, each a whole cell, neutralised.
    EXPECT_NE(row.find("," + std::string(c.cell) + ","), std::string::npos) << row;
    size_t count = 0;
    for (size_t at = row.find(c.cell); at != std::string::npos; at = row.find(c.cell, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << row;
  }
}

}  // namespace
