#pragma once
// The outgoing-document register (发文登记): one row for every number a
// generation run took, with the document it wrote. Serial numbers are unique
// per agency code and year, barcode numbers per issuing authority; a number
// is taken and its row written in one short transaction, so runs started at
// the same moment never get the same number.
//
// A row lives through the run in three states: pending (the number is
// taken, the document is being made; the row names the process making it),
// issued (the document is written), failed (the run stopped; the reason is
// kept and the numbers are free again). A pending row whose process is gone
// is an unfinished run: its numbers stay taken.
//
// All texts here are UTF-8.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "register/registerdatabase.h"

namespace reg {

// The schema version this program writes. A register made by a newer
// program is refused, never changed.
constexpr int kSchemaVersion = 3;

// "auto" in a request's serial number: the next free serial number.
constexpr const char* kAutoSerial = "auto";

// A row's state, as stored in its status column. Other states may be added
// by later versions; a text this program does not know is shown as it is.
inline constexpr const char* kStatusPending = "pending";
inline constexpr const char* kStatusIssued = "issued";
inline constexpr const char* kStatusFailed = "failed";
// A number issued by mistake, voided by the clerk with a reason: the row
// stays and its numbers are never given again.
inline constexpr const char* kStatusVoid = "void";

// The process that holds a pending row: its computer, process id and the
// process's start time (so that a reused process id is not taken for it).
struct Owner {
  std::string host;
  long long pid = 0;
  std::string started;
  static Owner ThisProcess();
};

struct Entry {
  long long id = 0;
  std::string createdAt;  // local time, "YYYY-MM-DD HH:MM:SS"
  std::string profile;    // issuing authority
  std::string agencyCode, year, serial;
  std::string documentNumber;  // as printed, e.g. 示政〔2026〕5号
  std::string title, secrecy, urgency, mainRecipients, copyRecipients, copies;
  std::optional<std::string> barcodeNumber;
  std::string outputPath;   // where the document was written
  std::string requestJson;  // the request file that makes it again (the latest revision's)
  int revisions = 0;        // how often it was made again under its number
  std::string revisedAt;    // the latest revision's time; empty when none
  std::string status = kStatusIssued;
  std::string statusReason;  // why a run failed
  std::string statusAt;      // when the status was last set, local time
  Owner owner;               // of a pending row
};

// Whether a pending row's process is known to be gone: it ran on this
// computer and no process with its id and start time runs now. A row of
// another computer's process is never taken for gone.
bool OwnerGone(const Entry& entry);
// The state as the register window and the exports show it: 已生成,
// 未完成 (pending, its process gone), 生成中, 失败.
std::string StatusText(const Entry& entry);

struct Filter {
  std::string text;        // part of the title or the document number
  std::string fromDate;    // "YYYY-MM-DD", inclusive; empty: no bound
  std::string toDate;      // "YYYY-MM-DD", inclusive; empty: no bound
  std::string agencyCode;  // exact; empty: any
  std::string year;        // exact; empty: any
  bool hideVoided = false;
};

class Register {
 public:
  // Takes the database and brings its schema up to date. `shownName` names
  // the register in messages (a file path or a server). Fails with a clear
  // message when the schema is newer than this program's.
  // `shared` is true for an office's server: the register is then the
  // source of the numbers that the windows propose.
  Register(std::unique_ptr<Database> database, std::string shownName, bool shared = false);

  // The next free serial number for the agency code and year: one more than
  // the highest taken (issued, pending or unfinished), 1 when none is.
  long long NextSerial(const std::string& agencyCode, const std::string& year);
  // Whether any row of any year holds a serial number of the agency code.
  bool HasSerials(const std::string& agencyCode);

  // The second short transaction of a run: the pending row becomes issued,
  // with where its document is written.
  void MarkIssued(long long id, const std::string& outputPath);
  // A run that stopped: the pending row becomes failed with the reason, and
  // its serial and barcode numbers are free for the next run.
  void MarkFailed(long long id, const std::string& reason);
  // Fails with the database's message when the register cannot be written
  // (a read-only file, a role without the grants): a write in a transaction
  // that is rolled back.
  void CheckWritable();
  // The barcode number of the authority's latest row, if any.
  std::optional<std::string> LastBarcodeNumber(const std::string& profile);
  // The row that holds the serial number for the agency code and year, if
  // any ("auto" and an unnumbered document hold none).
  std::optional<Entry> HolderOfSerial(const std::string& agencyCode, const std::string& year,
                                      const std::string& serial);

  // Marks the row voided with the reason and the time; it is never deleted
  // and its numbers stay taken. Fails with a message for a row that is not
  // there, already voided, or failed (its numbers are free already), and
  // for an empty reason.
  void Void(long long id, const std::string& reason);
  // The row a clerk names: by its register number (登记号, digits) or by
  // its document number as printed (示政〔2026〕5号). Fails with a message
  // when none or more than one row has it.
  Entry FindNamed(const std::string& named);

  // Oldest first.
  std::vector<Entry> List(const Filter& filter = {});
  // The agency codes that appear, in order.
  std::vector<std::string> AgencyCodes();
  std::optional<Entry> Find(long long id);

  const std::string& ShownName() const { return shownName_; }
  bool IsShared() const { return shared_; }
  Database& Db() { return *db_; }

 private:
  void BringSchemaUpToDate();
  int SchemaVersion();

  std::unique_ptr<Database> db_;
  std::string shownName_;
  bool shared_;
};

// One run's reservation: holds the register's write lock from its start to
// the commit, a short transaction. Destroyed without a commit, it records
// nothing.
class Recording {
 public:
  explicit Recording(Register& reg);
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // The serial number the document gets. "auto" takes the next free one;
  // any other is checked: already registered for the code and year, it
  // fails with a message that names the document that has it. An empty
  // serial or agency code is not numbered and never collides.
  // `revisionOf`, when given, is the row of the document that the run
  // makes again under its own number: that row's number is no collision.
  std::string TakeSerial(const std::string& agencyCode, const std::string& year, const std::string& requested,
                         std::optional<long long> revisionOf = std::nullopt);
  // Fails, naming the document, when the authority already used `number`.
  void CheckBarcodeNumber(const std::string& profile, const std::string& number);

  // Writes the row as pending, owned by this process, and commits: the
  // number is taken. Its id and times are set here.
  void ReserveAndCommit(Entry& entry);
  // Writes the row with its status as it is (issued unless set) and commits.
  void RecordAndCommit(Entry& entry);
  // Records `entry` as a revision of the registered document `documentId`:
  // its time, output, barcode number and request, beside the request it
  // replaces; the document's row then holds the revision's particulars,
  // and a row left unfinished by a killed run is issued by it. Commits.
  void ReviseAndCommit(long long documentId, Entry& entry);

 private:
  Register& reg_;
  bool open_ = true;
};

// Whether a run titled `title` makes the registered document `holder`
// again (a revision): the same title, blanks around it aside.
bool IsRevisionOf(const Entry& holder, const std::string& title);
// The question before a revision: "序号 N 已用于《title》（登记于 …）。作为该文的修改稿重新生成吗？"
std::string RevisionQuestion(const Entry& holder, const std::string& requestedSerial);
// What the command line says when it makes a revision.
std::string RevisionNotice(const Entry& holder, const std::string& requestedSerial);
// The refusal of a number that another document holds; it names that
// document and offers the next free number.
std::string SerialTakenMessage(const Entry& holder, const std::string& requestedSerial, long long nextFree);

// The serial number as the uniqueness rule compares it: leading zeros of an
// all-digit serial dropped ("007" is 7); other texts as they are. Empty when
// the document is not numbered.
std::string SerialKey(const std::string& agencyCode, const std::string& serial);

// The register as CSV (UTF-8 with a byte-order mark, CR LF, RFC 4180
// quoting), with a header line in Chinese.
std::string RegisterCsv(const std::vector<Entry>& entries);
// The register as a JSON array of objects.
std::string RegisterJson(const std::vector<Entry>& entries);

}  // namespace reg
