#include "register/documentregister.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <signal.h>
#include <unistd.h>

namespace reg {
namespace {

const char* const kColumns =
    "id, created_at, profile, agency_code, year, serial, document_number, title, secrecy, urgency, "
    "main_recipients, copy_recipients, copies, barcode_number, output_path, request_json, status, status_reason, "
    "status_at, owner_host, owner_pid, owner_started, "
    "(SELECT COUNT(*) FROM revisions WHERE revisions.document_id = documents.id), "
    "(SELECT MAX(created_at) FROM revisions WHERE revisions.document_id = documents.id)";

// The schema, one step per version. {ROWID} stands for the database's
// generated row id.
struct Migration {
  int version;
  std::vector<std::string> statements;
};
const std::vector<Migration>& Migrations() {
  static const std::vector<Migration> migrations = {
      {1,
       {"CREATE TABLE documents ("
        " id {ROWID},"
        " created_at TEXT NOT NULL,"
        " profile TEXT NOT NULL,"
        " agency_code TEXT NOT NULL,"
        " year TEXT NOT NULL,"
        // The serial as compared (SerialKey); NULL when not numbered.
        " serial TEXT,"
        // The serial as a number when it is one, for the next free serial.
        " serial_number BIGINT,"
        " document_number TEXT NOT NULL,"
        " title TEXT NOT NULL,"
        " secrecy TEXT NOT NULL,"
        " urgency TEXT NOT NULL,"
        " main_recipients TEXT NOT NULL,"
        " copy_recipients TEXT NOT NULL,"
        " copies TEXT NOT NULL,"
        " barcode_number TEXT,"
        " output_path TEXT NOT NULL,"
        " request_json TEXT NOT NULL)",
        "CREATE UNIQUE INDEX documents_serial ON documents (agency_code, year, serial)",
        "CREATE UNIQUE INDEX documents_barcode ON documents (profile, barcode_number)",
        "CREATE INDEX documents_created ON documents (created_at)"}},
      // A document made again under its own number: each revision's time,
      // where it was written, its barcode number and its request, beside
      // the request it replaced in the document's row.
      {2,
       {"CREATE TABLE revisions ("
        " id {ROWID},"
        " document_id BIGINT NOT NULL,"
        " created_at TEXT NOT NULL,"
        " output_path TEXT NOT NULL,"
        " barcode_number TEXT,"
        " request_json TEXT NOT NULL,"
        " previous_request_json TEXT NOT NULL)",
        "CREATE INDEX revisions_document ON revisions (document_id)"}},
      // The row's state through the run (see kStatusPending…), and the
      // process that makes a pending row's document. Rows of version 1 were
      // all written after their documents: issued.
      {3,
       {"ALTER TABLE documents ADD COLUMN status TEXT NOT NULL DEFAULT 'issued'",
        "ALTER TABLE documents ADD COLUMN status_reason TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE documents ADD COLUMN status_at TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE documents ADD COLUMN owner_host TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE documents ADD COLUMN owner_pid BIGINT NOT NULL DEFAULT 0",
        "ALTER TABLE documents ADD COLUMN owner_started TEXT NOT NULL DEFAULT ''",
        "UPDATE documents SET status_at = created_at",
        "CREATE INDEX documents_status ON documents (status)"}},
  };
  return migrations;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Text(const Value& v) { return v.value_or(""); }

Entry EntryOf(const Row& row) {
  Entry e;
  e.id = std::stoll(Text(row[0]));
  e.createdAt = Text(row[1]);
  e.profile = Text(row[2]);
  e.agencyCode = Text(row[3]);
  e.year = Text(row[4]);
  e.serial = Text(row[5]);
  e.documentNumber = Text(row[6]);
  e.title = Text(row[7]);
  e.secrecy = Text(row[8]);
  e.urgency = Text(row[9]);
  e.mainRecipients = Text(row[10]);
  e.copyRecipients = Text(row[11]);
  e.copies = Text(row[12]);
  e.barcodeNumber = row[13];
  e.outputPath = Text(row[14]);
  e.requestJson = Text(row[15]);
  e.status = Text(row[16]);
  e.statusReason = Text(row[17]);
  e.statusAt = Text(row[18]);
  e.owner.host = Text(row[19]);
  e.owner.pid = std::stoll(row[20].value_or("0"));
  e.owner.started = Text(row[21]);
  e.revisions = std::stoi(row[22].value_or("0"));
  e.revisedAt = Text(row[23]);
  return e;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The serial's value when it is a whole number that fits 64 bits.
Value SerialNumberOf(const std::string& key) {
  if (!AllDigits(key) || key.size() > 18) return std::nullopt;
  return key;
}

std::string LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// How an already registered document is named in messages.
std::string Describe(const Entry& e) {
  std::string title = e.title.empty() ? "（无标题）" : "《" + e.title + "》";
  return "“" + e.documentNumber + "”" + title + "，" + e.profile + "，" + e.createdAt + " 登记（登记号 " +
         std::to_string(e.id) + (e.status == kStatusVoid ? "，已作废" : "") + "）";
}

std::string LikePattern(const std::string& text) {
  std::string p = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '!') p += '!';
    p += c;
  }
  return p + "%";
}

// The start time of a process in clock ticks since boot (field 22 of
// /proc/PID/stat); empty when there is no such process.
std::string ProcessStartTime(long long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks; count after it.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return "";
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22 && fields >> field; ++n)
    if (n == 22) return field;
  return "";
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace

Owner Owner::ThisProcess() { return Owner{HostName(), static_cast<long long>(getpid()), ProcessStartTime(getpid())}; }

bool OwnerGone(const Entry& e) {
  if (e.status != kStatusPending || e.owner.host != HostName() || e.owner.pid <= 0) return false;
  if (::kill(static_cast<pid_t>(e.owner.pid), 0) != 0 && errno == ESRCH) return true;
  const std::string started = ProcessStartTime(e.owner.pid);
  return !started.empty() && started != e.owner.started;
}

std::string StatusText(const Entry& e) {
  if (e.status == kStatusIssued) return "已生成";
  if (e.status == kStatusFailed) return "失败";
  if (e.status == kStatusVoid) return "作废";
  if (e.status == kStatusPending) return OwnerGone(e) ? "未完成" : "生成中";
  return e.status;
}

std::string SerialKey(const std::string& agencyCode, const std::string& serial) {
  if (agencyCode.empty() || serial.empty()) return "";
  if (!AllDigits(serial)) return serial;
  const size_t first = serial.find_first_not_of('0');
  return first == std::string::npos ? "0" : serial.substr(first);
}

Register::Register(std::unique_ptr<Database> database, std::string shownName, bool shared)
    : db_(std::move(database)), shownName_(std::move(shownName)), shared_(shared) {
  BringSchemaUpToDate();
}

int Register::SchemaVersion() {
  if (!db_->TableExists("register_schema")) return 0;
  auto rows = db_->Query("SELECT MAX(version) FROM register_schema");
  return rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
}

void Register::BringSchemaUpToDate() {
  auto refuseNewer = [&](int version) {
    if (version > kSchemaVersion)
      throw VmError("发文登记库 " + shownName_ + " 的版本为 " + std::to_string(version) + "，由较新的 Vellumark 建立；本程序只能使用版本 " +
                    std::to_string(kSchemaVersion) + " 及以前的登记库。请升级 Vellumark。");
  };
  const int seen = SchemaVersion();
  refuseNewer(seen);
  if (seen == kSchemaVersion) return;
  // Under the write lock, so that two programs starting on a new register
  // build it once.
  db_->BeginExclusive();
  try {
    const int version = SchemaVersion();
    refuseNewer(version);
    if (version == 0)
      db_->Execute("CREATE TABLE register_schema (version INTEGER NOT NULL, applied_at TEXT NOT NULL)");
    for (const Migration& m : Migrations()) {
      if (m.version <= version) continue;
      for (const std::string& sql : m.statements) db_->Execute(Replace(sql, "{ROWID}", db_->RowIdColumn()));
      db_->Execute("INSERT INTO register_schema (version, applied_at) VALUES (?1, ?2)",
                   {std::to_string(m.version), LocalNow()});
    }
    db_->Commit();
  } catch (...) {
    db_->Rollback();
    throw;
  }
}

bool Register::HasSerials(const std::string& agencyCode) {
  return !db_->Query("SELECT 1 FROM documents WHERE agency_code = ?1 AND serial IS NOT NULL LIMIT 1", {agencyCode})
              .empty();
}

namespace {

// Runs `work` in a transaction under the write lock and commits.
template <typename Work>
void InShortTransaction(Database& db, Work work) {
  db.BeginExclusive();
  try {
    work();
    db.Commit();
  } catch (...) {
    db.Rollback();
    throw;
  }
}

}  // namespace

void Register::MarkIssued(long long id, const std::string& outputPath) {
  InShortTransaction(*db_, [&] {
    db_->Execute("UPDATE documents SET status = ?1, status_at = ?2, output_path = ?3 WHERE id = ?4",
                 {kStatusIssued, LocalNow(), outputPath, std::to_string(id)});
  });
}

void Register::MarkFailed(long long id, const std::string& reason) {
  InShortTransaction(*db_, [&] {
    db_->Execute(
        "UPDATE documents SET status = ?1, status_reason = ?2, status_at = ?3, serial = NULL, serial_number = NULL,"
        " barcode_number = NULL WHERE id = ?4",
        {kStatusFailed, reason, LocalNow(), std::to_string(id)});
  });
}

void Register::CheckWritable() {
  db_->BeginExclusive();
  try {
    // A row written and changed, as a run does, and never kept. Its id is
    // given, so that no generated id is used up.
    db_->Execute(
        "INSERT INTO documents (id, created_at, profile, agency_code, year, document_number, title, secrecy, urgency,"
        " main_recipients, copy_recipients, copies, output_path, request_json, status)"
        " VALUES (-1, '', '', '', '', '', '', '', '', '', '', '', '', '', 'check')");
    db_->Execute("UPDATE documents SET status_at = '' WHERE id = -1");
  } catch (...) {
    db_->Rollback();
    throw;
  }
  db_->Rollback();
}

long long Register::NextSerial(const std::string& agencyCode, const std::string& year) {
  auto rows = db_->Query("SELECT COALESCE(MAX(serial_number), 0) + 1 FROM documents WHERE agency_code = ?1 AND year = ?2",
                         {agencyCode, year});
  return std::stoll(Text(rows.at(0).at(0)));
}

std::optional<std::string> Register::LastBarcodeNumber(const std::string& profile) {
  auto rows = db_->Query(
      "SELECT barcode_number FROM documents WHERE profile = ?1 AND barcode_number IS NOT NULL ORDER BY id DESC LIMIT 1",
      {profile});
  if (rows.empty()) return std::nullopt;
  return rows[0][0];
}

std::optional<Entry> Register::HolderOfSerial(const std::string& agencyCode, const std::string& year,
                                              const std::string& serial) {
  if (serial == kAutoSerial) return std::nullopt;
  const std::string key = SerialKey(agencyCode, serial);
  if (key.empty()) return std::nullopt;
  auto rows = db_->Query(
      std::string("SELECT ") + kColumns + " FROM documents WHERE agency_code = ?1 AND year = ?2 AND serial = ?3",
      {agencyCode, year, key});
  if (rows.empty()) return std::nullopt;
  return EntryOf(rows[0]);
}

std::vector<Entry> Register::List(const Filter& filter) {
  std::string where;
  std::vector<Value> params;
  auto add = [&](const std::string& condition, const std::string& value) {
    params.push_back(value);
    where += (where.empty() ? " WHERE " : " AND ") + Replace(condition, "?", "?" + std::to_string(params.size()));
  };
  if (!filter.text.empty()) {
    const std::string pattern = LikePattern(filter.text);
    params.push_back(pattern);
    const std::string n = "?" + std::to_string(params.size());
    where += (where.empty() ? " WHERE " : " AND ") + ("(title LIKE " + n + " ESCAPE '!' OR document_number LIKE " + n +
                                                      " ESCAPE '!')");
  }
  if (!filter.fromDate.empty()) add("created_at >= ?", filter.fromDate);
  // The whole last day: every time of it sorts below the next day.
  if (!filter.toDate.empty()) add("created_at < ?", filter.toDate + "~");
  if (!filter.agencyCode.empty()) add("agency_code = ?", filter.agencyCode);
  if (!filter.year.empty()) add("year = ?", filter.year);
  if (filter.hideVoided) add("status <> ?", kStatusVoid);
  std::vector<Entry> entries;
  for (const Row& row : db_->Query(std::string("SELECT ") + kColumns + " FROM documents" + where + " ORDER BY id", params))
    entries.push_back(EntryOf(row));
  return entries;
}

void Register::Void(long long id, const std::string& reason) {
  if (reason.find_first_not_of(" \t\r\n") == std::string::npos) throw VmError("请写明作废原因。");
  InShortTransaction(*db_, [&] {
    auto rows = db_->Query(std::string("SELECT ") + kColumns + " FROM documents WHERE id = ?1", {std::to_string(id)});
    if (rows.empty()) throw VmError("登记号 " + std::to_string(id) + " 不在发文登记库 " + shownName_ + " 中。");
    const Entry e = EntryOf(rows[0]);
    if (e.status == kStatusVoid)
      throw VmError(Describe(e) + " 已于 " + e.statusAt + " 作废（" + e.statusReason + "）。");
    if (e.status == kStatusFailed)
      throw VmError(Describe(e) + " 生成失败，未占用文号，无需作废。");
    db_->Execute("UPDATE documents SET status = ?1, status_reason = ?2, status_at = ?3 WHERE id = ?4",
                 {kStatusVoid, reason, LocalNow(), std::to_string(id)});
  });
}

Entry Register::FindNamed(const std::string& named) {
  if (!named.empty() && named.size() <= 18 && AllDigits(named)) {
    if (std::optional<Entry> e = Find(std::stoll(named))) return *e;
    throw VmError("登记号 " + named + " 不在发文登记库 " + shownName_ + " 中。");
  }
  auto rows = db_->Query(std::string("SELECT ") + kColumns + " FROM documents WHERE document_number = ?1 ORDER BY id",
                         {named});
  if (rows.empty()) throw VmError("发文登记库 " + shownName_ + " 中没有发文字号为“" + named + "”的登记。");
  if (rows.size() > 1)
    throw VmError("发文字号“" + named + "”有 " + std::to_string(rows.size()) + " 条登记，请用登记号指明其中一条。");
  return EntryOf(rows[0]);
}

std::vector<std::string> Register::AgencyCodes() {
  std::vector<std::string> codes;
  for (const Row& row : db_->Query("SELECT DISTINCT agency_code FROM documents WHERE agency_code <> '' ORDER BY agency_code"))
    codes.push_back(Text(row[0]));
  return codes;
}

std::optional<Entry> Register::Find(long long id) {
  auto rows = db_->Query(std::string("SELECT ") + kColumns + " FROM documents WHERE id = ?1", {std::to_string(id)});
  if (rows.empty()) return std::nullopt;
  return EntryOf(rows[0]);
}

Recording::Recording(Register& reg) : reg_(reg) { reg_.Db().BeginExclusive(); }

Recording::~Recording() {
  if (open_) reg_.Db().Rollback();
}

std::string Recording::TakeSerial(const std::string& agencyCode, const std::string& year, const std::string& requested,
                                  std::optional<long long> revisionOf) {
  if (requested == kAutoSerial) {
    if (agencyCode.empty())
      throw VmError("发文序号为 auto 时需要机关代字：没有机关代字的文件不编号。文档未生成。");
    return std::to_string(reg_.NextSerial(agencyCode, year));
  }
  const std::optional<Entry> holder = reg_.HolderOfSerial(agencyCode, year, requested);
  if (holder && holder->id != revisionOf)
    throw VmError(SerialTakenMessage(*holder, requested, reg_.NextSerial(agencyCode, year)));
  return requested;
}

void Recording::CheckBarcodeNumber(const std::string& profile, const std::string& number) {
  // A revision's own barcode number counts as its document's.
  auto rows = reg_.Db().Query(
      std::string("SELECT ") + kColumns +
          " FROM documents WHERE profile = ?1 AND (barcode_number = ?2 OR id IN"
          " (SELECT document_id FROM revisions WHERE barcode_number = ?2))",
      {profile, number});
  if (!rows.empty())
    throw VmError("条码编号 " + number + " 已用于 " + Describe(EntryOf(rows[0])) +
                  "。同一发文机关的条码编号不能重复。文档未生成。");
}

void Recording::ReserveAndCommit(Entry& e) {
  e.status = kStatusPending;
  e.owner = Owner::ThisProcess();
  RecordAndCommit(e);
}

void Recording::RecordAndCommit(Entry& e) {
  e.createdAt = LocalNow();
  e.statusAt = e.createdAt;
  const std::string key = SerialKey(e.agencyCode, e.serial);
  const Value serial = key.empty() ? Value() : Value(key);
  const Value serialNumber = key.empty() ? Value() : SerialNumberOf(key);
  auto rows = reg_.Db().Query(
      "INSERT INTO documents (created_at, profile, agency_code, year, serial, serial_number, document_number, title,"
      " secrecy, urgency, main_recipients, copy_recipients, copies, barcode_number, output_path, request_json,"
      " status, status_reason, status_at, owner_host, owner_pid, owner_started)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)"
      " RETURNING id",
      {e.createdAt, e.profile, e.agencyCode, e.year, serial, serialNumber, e.documentNumber, e.title, e.secrecy,
       e.urgency, e.mainRecipients, e.copyRecipients, e.copies, e.barcodeNumber, e.outputPath, e.requestJson,
       e.status, e.statusReason, e.statusAt, e.owner.host, std::to_string(e.owner.pid), e.owner.started});
  e.id = std::stoll(Text(rows.at(0).at(0)));
  open_ = false;
  reg_.Db().Commit();
}

namespace {

std::string TrimmedTitle(const std::string& title) {
  const std::string blanks = " \t\r\n";
  const std::string ideographicSpace = "\u3000";
  std::string t = title;
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    const size_t first = t.find_first_not_of(blanks);
    t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(blanks) - first + 1);
    if (t.starts_with(ideographicSpace)) t.erase(0, ideographicSpace.size()), trimmed = true;
    if (t.ends_with(ideographicSpace)) t.erase(t.size() - ideographicSpace.size()), trimmed = true;
  }
  return t;
}

std::string RevisionUse(const Entry& holder, const std::string& requestedSerial) {
  return "序号 " + requestedSerial + " 已用于《" + holder.title + "》（登记于 " + holder.createdAt + "）";
}

}  // namespace

bool IsRevisionOf(const Entry& holder, const std::string& title) {
  // A voided number is never made again, not even as a revision.
  if (holder.status == kStatusVoid) return false;
  return TrimmedTitle(holder.title) == TrimmedTitle(title);
}

std::string RevisionQuestion(const Entry& holder, const std::string& requestedSerial) {
  return RevisionUse(holder, requestedSerial) + "。作为该文的修改稿重新生成吗？";
}

std::string RevisionNotice(const Entry& holder, const std::string& requestedSerial) {
  return RevisionUse(holder, requestedSerial) + "，同一标题：作为该文的修改稿重新生成，登记中记为一次修改。";
}

std::string SerialTakenMessage(const Entry& holder, const std::string& requestedSerial, long long nextFree) {
  return "发文序号 " + requestedSerial + " 已用于 " + Describe(holder) +
         "。同一机关代字和年份的发文序号不能重复；下一个可用的序号是 " + std::to_string(nextFree) + "。文档未生成。";
}

void Recording::ReviseAndCommit(long long documentId, Entry& e) {
  e.createdAt = LocalNow();
  auto previous = reg_.Db().Query("SELECT request_json FROM documents WHERE id = ?1", {std::to_string(documentId)});
  if (previous.empty()) throw VmError("登记号 " + std::to_string(documentId) + " 的登记已不存在，无法记录修改稿。文档未登记。");
  reg_.Db().Execute(
      "INSERT INTO revisions (document_id, created_at, output_path, barcode_number, request_json, previous_request_json)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
      {std::to_string(documentId), e.createdAt, e.outputPath, e.barcodeNumber, e.requestJson, previous[0][0]});
  // The row stands for the latest revision: "重新生成" makes that one. A
  // row whose run was killed before it was issued has its document now.
  reg_.Db().Execute(
      "UPDATE documents SET secrecy = ?1, urgency = ?2, main_recipients = ?3, copy_recipients = ?4, copies = ?5,"
      " output_path = ?6, request_json = ?7,"
      " status_at = CASE WHEN status = ?9 THEN ?10 ELSE status_at END,"
      " status = CASE WHEN status = ?9 THEN ?11 ELSE status END WHERE id = ?8",
      {e.secrecy, e.urgency, e.mainRecipients, e.copyRecipients, e.copies, e.outputPath, e.requestJson,
       std::to_string(documentId), kStatusPending, e.createdAt, kStatusIssued});
  e.id = documentId;
  open_ = false;
  reg_.Db().Commit();
}

namespace {

// A spreadsheet takes a cell that begins with one of these for a formula
// (=HYPERLINK(…), =cmd|…); such a cell is written with a leading
// apostrophe, which makes it text.
bool ReadAsFormula(const std::string& text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
}

std::string CsvField(std::string text) {
  if (ReadAsFormula(text)) text.insert(0, "'");
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  return "\"" + Replace(text, "\"", "\"\"") + "\"";
}

}  // namespace

std::string RegisterCsv(const std::vector<Entry>& entries) {
  std::string csv = "\xEF\xBB\xBF";
  const char* const header[] = {"登记号", "登记时间", "发文机关", "机关代字", "年份",   "发文序号", "发文字号", "标题",
                                "密级",   "紧急程度", "主送",     "抄送",     "份数", "条码编号", "文档位置", "状态"};
  for (size_t i = 0; i < std::size(header); ++i) csv += (i ? "," : "") + std::string(header[i]);
  csv += "\r\n";
  for (const Entry& e : entries) {
    const std::string fields[] = {std::to_string(e.id), e.createdAt,      e.profile,         e.agencyCode,
                                  e.year,               e.serial,         e.documentNumber,  e.title,
                                  e.secrecy,            e.urgency,        e.mainRecipients,  e.copyRecipients,
                                  e.copies,             e.barcodeNumber.value_or(""), e.outputPath,
                                  StatusText(e)};
    for (size_t i = 0; i < std::size(fields); ++i) csv += (i ? "," : "") + CsvField(fields[i]);
    csv += "\r\n";
  }
  return csv;
}

std::string RegisterJson(const std::vector<Entry>& entries) {
  nlohmann::json array = nlohmann::json::array();
  for (const Entry& e : entries) {
    nlohmann::json o;
    o["id"] = e.id;
    o["createdAt"] = e.createdAt;
    o["profile"] = e.profile;
    o["agencyCode"] = e.agencyCode;
    if (AllDigits(e.year) && e.year.size() < 10) o["year"] = std::stoi(e.year);
    else o["year"] = e.year;
    if (e.serial.empty()) o["serial"] = nullptr;
    else if (SerialNumberOf(e.serial)) o["serial"] = std::stoll(e.serial);
    else o["serial"] = e.serial;
    o["documentNumber"] = e.documentNumber;
    o["title"] = e.title;
    o["secrecy"] = e.secrecy;
    o["urgency"] = e.urgency;
    o["mainRecipients"] = e.mainRecipients;
    o["copyRecipients"] = e.copyRecipients;
    o["copies"] = e.copies;
    o["barcodeNumber"] = e.barcodeNumber ? nlohmann::json(*e.barcodeNumber) : nlohmann::json(nullptr);
    o["outputPath"] = e.outputPath;
    o["revisions"] = e.revisions;
    o["revisedAt"] = e.revisedAt.empty() ? nlohmann::json(nullptr) : nlohmann::json(e.revisedAt);
    o["status"] = e.status == kStatusPending && OwnerGone(e) ? "unfinished" : e.status;
    if (!e.statusReason.empty()) o["statusReason"] = e.statusReason;
    if (e.status == kStatusVoid) o["voidedAt"] = e.statusAt;
    array.push_back(std::move(o));
  }
  return array.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace reg
