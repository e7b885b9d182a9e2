#pragma once
// The generation's host where no window is shown: the command line, and the
// tests. The barcode record is confirmed without a window, the finished
// document is saved as an ordinary .docx where the user said, and messages
// go to standard error.
#include <string>
#include <vector>

#include "generation/generationrun.h"
#include "generation/requestfile.h"
#include "wordprocessor/desktop.h"

struct Session;

class CommandLineHost : public GenerationHost {
 public:
  // The barcode record is stored in `session`'s settings file; `request`
  // supplies the barcode-record fields that override the prefill; `outPath`
  // is where the document is saved (UTF-8).
  CommandLineHost(const Session& session, const RequestFile& request, std::string outPath);

  void ReportNoProfile() override;
  bool ConfirmBarcode(const gen::BarcodePrefill& prefill) override;
  void ApplyRequestBarcodeFields(BarcodeRecord& record) const override;
  // The confirmed symbol goes straight into the document; no clipboard.
  void PasteBarcodePicture(wp::Selection& selection) override;
  std::optional<BarcodeRecord> ConfirmedBarcode() const override;
  // The folder must take a new file; temporary files that killed runs left
  // beside the target are removed.
  std::string CheckOutput() override;
  // Saved into a temporary file beside the target; PlaceDocument renames it
  // over the target, keeping the old file under a temporary name (a hard
  // link) that DiscardDocument puts back and KeepDocument removes.
  std::string ShowDocument(wp::Application& application, wp::Document& document) override;
  void PlaceDocument() override;
  void KeepDocument() noexcept override;
  void DiscardDocument() noexcept override;
  void Warn(const std::string& message) override;

  // The barcode record as it was confirmed (empty before).
  const BarcodeRecord& ConfirmedRecord() const {
    static const BarcodeRecord none;
    return confirmed_ ? *confirmed_ : none;
  }
  const std::vector<std::string>& Warnings() const { return warnings_; }

 protected:
  // Where messages go; standard error unless a subclass says otherwise.
  virtual void Print(const std::string& message);

 private:
  const Session& session_;
  const RequestFile& request_;
  std::string outPath_;
  std::optional<BarcodeRecord> confirmed_;
  std::optional<wp::Picture> picture_;
  std::vector<std::string> warnings_;
  std::string temporary_;  // the saved document until it is placed
  std::string previous_;   // the file that stood at the target, until kept or put back
  bool placed_ = false;
};

// The message when no profile is set, and how to set one on the command line.
std::string NoProfileMessage();
