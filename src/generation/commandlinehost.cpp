#include "generation/commandlinehost.h"

#include <cstdio>

#include "barcode/barcodehandoff.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "session/session.h"
#include "settings/profile.h"
#include "wordprocessor/wordprocessor.h"

std::string NoProfileMessage() { return "请先设置发文单位信息！"; }

CommandLineHost::CommandLineHost(const Session& session, const RequestFile& request, std::string outPath)
    : session_(session), request_(request), outPath_(std::move(outPath)) {}

void CommandLineHost::ReportNoProfile() {
  Print(NoProfileMessage() + "\n(vellumark-cli init-profile NAME sets up an issuing-authority profile.)");
}

bool CommandLineHost::ConfirmBarcode(const gen::BarcodePrefill& prefill) {
  BarcodeRecord record = InitialBarcodeRecord(prefill, session_.settingsPath);
  request_.ApplyBarcodeRecord(record);
  const PrintPicture picture = ConfirmBarcodeRecordWithoutWindow(record, prefill.number, session_.settingsPath);
  picture_ = wp::Picture{PngOfPrintPicture(picture), picture.width, picture.height};
  // Without a window to go back to, the warning is given and the run goes on.
  if (auto warning = CharactersOutsideGbkWarning(record)) Warn(warning->message);
  confirmed_ = record;
  return true;
}

void CommandLineHost::PasteBarcodePicture(wp::Selection& selection) {
  if (!picture_) throw VmError("The clipboard holds no picture to paste.");
  selection.PastePicture(*picture_);
}

std::optional<BarcodeRecord> CommandLineHost::ConfirmedBarcode() const { return confirmed_; }

std::string CommandLineHost::ShowDocument(wp::Application& application, wp::Document& document) {
  if (wp::IsPdfPath(outPath_)) {
    // The extension decides: a .pdf is the print-ready PDF of the document.
    const std::string pdf = wp::PrintReadyPdf(document.SaveToBytes(), cp936::ToUtf8(request_.request.title));
    if (const int error = ReplaceFileAtomically(outPath_, pdf))
      throw VmError(CannotCreateFileMessage(outPath_, SystemReason(error)));
  } else {
    document.SaveAs(outPath_);
  }
  saved_ = true;
  application.Quit(wp::wdDoNotSaveChanges);
  return outPath_;
}

void CommandLineHost::Warn(const std::string& message) {
  warnings_.push_back(message);
  Print(message);
}

void CommandLineHost::Print(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }
