#pragma once
// The generation run: from a document request and the active profile to the
// finished document in the word processor, in twenty steps. The run writes
// into the fixed paragraphs of the template document from the bottom up, so
// that every paragraph a later step addresses still stands under its
// template number.
//
// What differs between the desktop window, the command line and the tests
// is behind GenerationHost: what happens when no profile is set, how the
// barcode record is confirmed, how the finished document is shown, and how
// warnings reach the user.
#include <optional>
#include <string>
#include <vector>

#include "barcode/barcoderecord.h"
#include "generation/composition.h"
#include "generation/documentrequest.h"

class IniFile;
struct RunProfile;
struct Session;
namespace reg {
class Register;
struct Entry;
}
namespace wp {
class Application;
class Document;
class Selection;
}  // namespace wp

class GenerationHost {
 public:
  virtual ~GenerationHost() = default;

  // No active profile: say "请先设置发文单位信息！" and open the settings
  // window. The run ends after this.
  virtual void ReportNoProfile() = 0;

  // The barcode hand-off: show the barcode record prefilled with the twelve
  // texts and let the user confirm it. On confirmation `tmbh` and `zzdw` are
  // stored and the symbol picture is ready for PasteBarcodePicture (on the
  // clipboard where there are windows); returns whether the record was
  // confirmed.
  virtual bool ConfirmBarcode(const gen::BarcodePrefill& prefill) = 0;

  // The confirmed symbol's picture goes in at the selection: a host with
  // windows pastes the clipboard's picture; a host without a clipboard hands
  // the picture over itself.
  virtual void PasteBarcodePicture(wp::Selection& selection) = 0;
  // Sets over `record` the barcode fields that the host's request gives
  // (a request file's "barcodeRecord"): the record the hand-off starts from
  // is the prefill with these. None by default.
  virtual void ApplyRequestBarcodeFields(BarcodeRecord& record) const { (void)record; }
  // The barcode record as it was confirmed, once it was.
  virtual std::optional<BarcodeRecord> ConfirmedBarcode() const = 0;
  // False when the run makes a registered document again: the serial and
  // barcode numbers it carries are then not stored as the last ones.
  virtual bool StoresNumbers() const { return true; }

  // The serial number is the registered document `holder`'s, and the run
  // has its title: the run makes that document again, as a revision under
  // its number. Returns whether to go on; by default the run goes on and
  // says so with Warn (the command line's stderr).
  virtual bool ConfirmRevision(const reg::Entry& holder, const std::string& requestedSerialUtf8);

  // The body-line trimming, on the window's body editor where there is one;
  // `lines` then holds the trimmed lines.
  virtual void TrimBody(std::vector<std::string>& lines);

  // Where the document is to go, checked in the preflight before any number
  // is taken: empty when the host can write it there, else why not (UTF-8).
  virtual std::string CheckOutput() { return ""; }
  // The preflight's warnings (UTF-8), put before any number is taken.
  // Returns whether the run goes on; by default each is given with Warn and
  // the run goes on.
  virtual bool ConfirmWarnings(const std::vector<std::string>& warnings);

  // The finished document is written: shown to the user, or saved into a
  // temporary file beside its target, which PlaceDocument then moves into
  // place. Returns where it stays.
  virtual std::string ShowDocument(wp::Application& application, wp::Document& document) = 0;
  // Moves a document saved beside its target into place, keeping what stood
  // there until KeepDocument or DiscardDocument.
  virtual void PlaceDocument() {}
  // The register marked the document issued: what stood at the target goes.
  virtual void KeepDocument() noexcept {}
  // The run stopped after ShowDocument: the new document goes, and what
  // stood at the target stands there again.
  virtual void DiscardDocument() noexcept {}

  // An error stopped the run after the word processor was started: what was
  // done stays in `document` (null when the new document could not be
  // made). The error then goes on to the caller.
  virtual void RunStopped(wp::Application& application, wp::Document* document);

  // A warning after the run (UTF-8), for instance attachments that could
  // not be read.
  virtual void Warn(const std::string& message) = 0;
};

enum class GenerationOutcome { NoProfile, Cancelled, BarcodeNotConfirmed, Completed };

// Runs the generation for `request` with the session's settings file,
// template folder and standard font names; the word processor shows
// documents with the session's opener. Errors end the run where they
// happen (VmError).
//
// The run is one transaction, in this order:
//  1. the preflight (preflight.h): everything that can stop the run is
//     checked before any number is taken; the host confirms the warnings.
//     A serial number already registered is refused, with the next free one
//     offered, unless the run has the registered document's title: it then
//     makes that document again (the host confirms the revision, else the
//     run ends Cancelled);
//  2. the barcode record is confirmed (a window waits for the user here,
//     with no lock held);
//  3. with a register, a short transaction takes the serial number ("auto"
//     the next free one) and the barcode number and writes a pending row
//     with the request;
//  4. the document is made and written (ShowDocument: beside its target);
//  5. the document is moved into place (PlaceDocument), and a second short
//     transaction marks the row issued;
//  6. only then are the serial number and the barcode number stored in the
//     settings file as the last ones.
// A failure after step 3 marks the row failed with the reason; a failure
// at any step leaves a file at the target and the settings file as they
// were. The register's lock is held only inside the two short transactions.
// A revision writes no pending row: its document's row takes the revision
// in step 5, and a failed revision leaves the row as it was; the settings'
// last serial number stays.
//
// `finished`, when given, receives the request as the completed run wrote
// it (the serial number the register gave included).
GenerationOutcome RunGeneration(const Session& session, const DocumentRequest& request, GenerationHost& host,
                                const gen::CalendarDate& today = gen::LocalToday(),
                                reg::Register* documentRegister = nullptr, DocumentRequest* finished = nullptr);

// The warning for attachments that could not be read (UTF-8); empty when
// every file was read.
struct UnreadAttachment {
  int slot;
  std::string name;  // code page 936
  std::string path;  // UTF-8
  std::string reason;  // UTF-8
};
std::string UnreadAttachmentsWarning(const std::vector<UnreadAttachment>& unread);
