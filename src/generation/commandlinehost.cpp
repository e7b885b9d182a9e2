#include "generation/commandlinehost.h"

#include <unistd.h>

#include <cerrno>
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
  ApplyRequestBarcodeFields(record);
  // Characters outside GBK were warned about before the run.
  const PrintPicture picture = ConfirmBarcodeRecordWithoutWindow(record, prefill.number, session_.settingsPath);
  picture_ = wp::Picture{PngOfPrintPicture(picture), picture.width, picture.height};
  confirmed_ = record;
  return true;
}

void CommandLineHost::ApplyRequestBarcodeFields(BarcodeRecord& record) const { request_.ApplyBarcodeRecord(record); }

void CommandLineHost::PasteBarcodePicture(wp::Selection& selection) {
  if (!picture_) throw VmError("The clipboard holds no picture to paste.");
  selection.PastePicture(*picture_);
}

std::optional<BarcodeRecord> CommandLineHost::ConfirmedBarcode() const { return confirmed_; }

std::string CommandLineHost::CheckOutput() {
  RemoveStaleTemporaryFiles(outPath_);
  if (const int error = CheckCanWriteBeside(outPath_))
    return "无法在 " + outPath_ + " 写入公文（" + SystemReason(error) + "）。";
  return "";
}

std::string CommandLineHost::ShowDocument(wp::Application& application, wp::Document& document) {
  if (wp::IsPdfPath(outPath_)) {
    // The extension decides: a .pdf is the print-ready PDF of the document.
    const std::string pdf = wp::PrintReadyPdf(document.SaveToBytes(), cp936::ToUtf8(request_.request.title));
    if (const int error = WriteTemporaryFileBeside(outPath_, pdf, temporary_))
      throw VmError(CannotCreateFileMessage(outPath_, SystemReason(error)));
  } else {
    temporary_ = document.SaveBeside(outPath_);
  }
  application.Quit(wp::wdDoNotSaveChanges);
  return outPath_;
}

void CommandLineHost::PlaceDocument() {
  // The old file keeps a second name, of the form of a temporary file, so
  // that a run killed from here on leaves nothing that the next run to the
  // target does not remove.
  previous_ = temporary_ + "0";
  if (::link(outPath_.c_str(), previous_.c_str()) != 0) {
    const int error = errno;
    previous_.clear();
    // A file system without hard links: a copy serves.
    if (error != ENOENT) {
      int readError = 0;
      const std::optional<std::string> old = ReadFileBytes(outPath_, &readError);
      if (!old) throw VmError(CannotOpenFileMessage(outPath_, SystemReason(readError)));
      if (const int copyError = WriteTemporaryFileBeside(outPath_, *old, previous_))
        throw VmError(CannotCreateFileMessage(outPath_, SystemReason(copyError)));
    }
  }
  if (::rename(temporary_.c_str(), outPath_.c_str()) != 0) {
    const int error = errno;
    if (!previous_.empty()) ::unlink(previous_.c_str());
    previous_.clear();
    throw VmError(CannotCreateFileMessage(outPath_, SystemReason(error)));
  }
  placed_ = true;
}

void CommandLineHost::KeepDocument() noexcept {
  if (!previous_.empty()) ::unlink(previous_.c_str());
  previous_.clear();
  temporary_.clear();
}

void CommandLineHost::DiscardDocument() noexcept {
  if (placed_) {
    if (!previous_.empty()) ::rename(previous_.c_str(), outPath_.c_str());
    else ::unlink(outPath_.c_str());
  } else if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
  previous_.clear();
  temporary_.clear();
  placed_ = false;
}

void CommandLineHost::Warn(const std::string& message) {
  warnings_.push_back(message);
  Print(message);
}

void CommandLineHost::Print(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }
