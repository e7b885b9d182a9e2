#pragma once
// The converter: one LibreOffice per user, kept running and shared by every
// Vellumark process of that user, driven through UNO (officebridge.h).
//
// Its folder (ConverterFolder(), reachable by the user alone) holds the
// office's own profile, its temporary folder, a lock file and the state of
// the running office (the UNO pipe's name, the processes, the conversions
// done). The first process that needs a conversion starts the office; later
// processes find it through the state. Conversions run one at a time (the
// lock file), each with a time limit. The office is started again after a
// number of conversions or once its memory passes a limit, replaced when it died (a killed office costs one
// retry, not the document), and stopped by its keeper process after an idle
// time (VELLUMARK_CONVERTER_IDLE_S, 600 s unless set).
#include <functional>
#include <string>
#include <string_view>

namespace wp {

// Why a conversion gave no result.
enum class ConversionFailure { None, NotInstalled, NoTemporaryFolder, Unreadable, NotStarted, TimedOut, Cancelled, Failed };

// One document for the office: its bytes, the extension that tells the
// office its kind ("docx", "rtf", ...), the export filter ("writer_pdf_Export",
// "MS Word 2007 XML") and, for a PDF, the title its metadata carries.
struct OfficeJob {
  std::string_view bytes;
  std::string extension;
  std::string filter;
  std::string titleUtf8;
};

struct OfficeResult {
  ConversionFailure failure = ConversionFailure::None;
  std::string output;
  std::string detail;  // the office's own words, or what was missing
  int timeLimitSeconds = 0;
};

// Converts one document with the shared office. `cancelled`, asked while
// the office works or while another conversion holds it, stops the
// conversion when it answers true (the office is then ended).
OfficeResult ConvertInOffice(const OfficeJob& job, const std::function<bool()>& cancelled = {});

// True when an office of this user is running now (a conversion will not
// wait for one to start).
bool OfficeRunning();

// The office's process (the one LibreOffice starts first), 0 when none runs.
long RunningOfficeProcess();

// Ends the running office, if any, and waits until it is gone.
void StopOffice();

// The converter's folder: $XDG_RUNTIME_DIR/vellumark, or
// /tmp/vellumark-<uid> where XDG_RUNTIME_DIR is not set. Tests give their
// own (empty: back to the default).
std::string ConverterFolder();
void SetConverterFolder(const std::string& folder);

// The LibreOffice program that starts the office: "soffice" on the PATH
// unless set (tests set a missing one to see the error).
void SetLibreOfficeProgram(const std::string& program);
// Time limit of one conversion: a fixed one, or 0 for the limit that
// grows with the document (ConversionTimeLimitSeconds).
void SetConversionTimeLimitSeconds(int seconds);

// The time a document of these bytes is given to convert: 120 s for a
// document of up to 256 KB, a minute more for each further 256 KB begun,
// 30 minutes at most. An OOXML or OpenDocument archive counts by what its
// parts unpack to, for that is what the office lays out.
int ConversionTimeLimitSeconds(std::string_view documentBytes);
// The office is started again after this many conversions (0: the
// default, 200).
void SetOfficeRecycleCount(int conversions);
// The office is also started again after a conversion that leaves its
// processes holding more resident memory than this (0: the default,
// 400 MB). LibreOffice keeps about 1.5 MB of every document it has seen.
constexpr long kDefaultOfficeMemoryLimitKilobytes = 400L * 1024;
void SetOfficeMemoryLimitKilobytes(long kilobytes);
// The rule: due after `recycleCount` conversions, or when the resident
// memory is past the limit.
bool OfficeIsDueForRestart(long conversions, int recycleCount, long residentKilobytes, long memoryLimitKilobytes);

// Removes the conversion folders of processes that are gone. Called at
// start-up.
void RemoveStaleConversionFolders();

}  // namespace wp
