#include "app/windowhost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <optional>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"

#include "barcode/barcodewindow.h"
#include "barcode/barcodehandoff.h"
#include "barcode/pdf417barcode.h"
#include "generation/generationrun.h"
#include "generation/requestfile.h"
#include "platform/applicationtitle.h"
#include "register/registerlogindialog.h"
#include "platform/desktopopen.h"
#include "widgets/notopenedmessage.h"
#include "session/session.h"
#include "wordprocessor/desktop.h"
#include "wordprocessor/wordprocessor.h"

namespace {

// Warnings known before the run: the clerk goes on or cancels before any
// number is taken.
bool GoOnDespite(QWidget* parent, const std::vector<std::string>& warnings) {
  std::string text;
  for (const std::string& warning : warnings) text += warning + "\n";
  text += "\n仍要生成公文吗？";
  QMessageBox ask(QMessageBox::Warning, QString::fromUtf8(kApplicationTitle), QString::fromStdString(text),
                  QMessageBox::NoButton, parent);
  QPushButton* goOn = ask.addButton(QStringLiteral("继续生成"), QMessageBox::AcceptRole);
  ask.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  ask.setDefaultButton(goOn);
  ask.exec();
  return ask.clickedButton() == goOn;
}

// The document goes by its number and title; when the desktop cannot open
// it, the window says where it was written (`shown` then turns false).
// Returns the path written ("" when nothing was).
std::string ShowMadeDocument(wp::Application& application, wp::Document* document, const DocumentRequest& request,
                             QWidget* mainWindow, bool& shown) {
  try {
    std::string path;
    if (document && application.Visible())
      path = document->Show(
          gen::ShownDocumentName(request.title, request.agencyCode, request.numberYear, request.serialNumber));
    const std::vector<std::string> others = application.Release();
    if (path.empty() && !others.empty()) path = others.back();
    return path;
  } catch (const wp::DocumentNotShown& notShown) {
    shown = false;
    application.Release();
    ShowFileNotOpenedMessage(mainWindow, QString::fromUtf8("公文"), QString::fromStdString(notShown.Path()));
    return notShown.Path();
  }
}

class WindowHost : public GenerationHost {
 public:
  WindowHost(const Session& session, const DocumentRequest& request, const GenerationWindows& windows)
      : session_(session), request_(request), windows_(windows) {}

  void ReportNoProfile() override {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), QStringLiteral("请先设置发文单位信息！"),
                    QMessageBox::Ok, windows_.mainWindow);
    box.exec();
    if (windows_.mainWindow) windows_.mainWindow->showMinimized();
    if (windows_.settingsWindow) windows_.settingsWindow();
    if (windows_.mainWindow) windows_.mainWindow->showNormal();
  }

  bool ConfirmBarcode(const gen::BarcodePrefill& prefill) override {
    if (!windows_.barcodeWindow) {
      confirmed_ = InitialBarcodeRecord(prefill, session_.settingsPath);
      QGuiApplication::clipboard()->setImage(
          ImageOfPrintPicture(ConfirmBarcodeRecordWithoutWindow(*confirmed_, prefill.number, session_.settingsPath)));
      return true;
    }
    // The record as the clerk corrected it: the register keeps it and a
    // remake prints it, so that both agree with the symbol printed now.
    confirmed_ = WhileTransparent(windows_.mainWindow, [&] { return windows_.barcodeWindow(prefill); });
    return confirmed_.has_value();
  }

  // The picture of the confirmed symbol is on the clipboard.
  void PasteBarcodePicture(wp::Selection& selection) override { selection.Paste(); }
  std::optional<BarcodeRecord> ConfirmedBarcode() const override { return confirmed_; }

  void TrimBody(std::vector<std::string>& lines) override {
    if (windows_.trimBody) lines = windows_.trimBody();
    else GenerationHost::TrimBody(lines);
  }

  std::string ShowDocument(wp::Application& application, wp::Document& document) override {
    if (!windows_.pdfPath.empty()) {
      const std::string pdf = wp::PrintReadyPdf(document.SaveToBytes(), cp936::ToUtf8(request_.title));
      if (const int error = ReplaceFileAtomically(windows_.pdfPath, pdf))
        throw VmError(CannotCreateFileMessage(windows_.pdfPath, SystemReason(error)));
      application.Quit(wp::wdDoNotSaveChanges);
      written_ = windows_.pdfPath;
      return written_;
    }
    written_ = Show(application, &document);
    return written_;
  }
  const std::string& Written() const { return written_; }
  // Whether the desktop opened the document it was asked to show.
  bool Shown() const { return shown_; }

  // What the word processor did before the error stays in front of the user.
  void RunStopped(wp::Application& application, wp::Document* document) override {
    (void)Show(application, document);
  }

  void Warn(const std::string& message) override {
    QMessageBox::warning(windows_.mainWindow, QString::fromUtf8(kApplicationTitle), QString::fromStdString(message));
  }

  bool ConfirmWarnings(const std::vector<std::string>& warnings) override {
    return GoOnDespite(windows_.mainWindow, warnings);
  }

  bool ConfirmRevision(const reg::Entry& holder, const std::string& requestedSerial) override {
    QMessageBox ask(QMessageBox::Question, QString::fromUtf8(kApplicationTitle),
                    QString::fromStdString(reg::RevisionQuestion(holder, requestedSerial)), QMessageBox::NoButton,
                    windows_.mainWindow);
    QPushButton* again = ask.addButton(QStringLiteral("重新生成"), QMessageBox::AcceptRole);
    ask.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    ask.setDefaultButton(again);
    ask.exec();
    return ask.clickedButton() == again;
  }

 private:
  std::string Show(wp::Application& application, wp::Document* document) {
    return ShowMadeDocument(application, document, request_, windows_.mainWindow, shown_);
  }

  const Session& session_;
  const DocumentRequest& request_;
  const GenerationWindows& windows_;
  std::optional<BarcodeRecord> confirmed_;
  bool shown_ = true;
  std::string written_;
};

// A registered document made again.
class RemakeHost : public GenerationHost {
 public:
  RemakeHost(const RequestFile& file, QWidget* mainWindow) : file_(file), mainWindow_(mainWindow) {}

  // Named as the document first made: by its number and title.
  std::string ShowDocument(wp::Application& application, wp::Document& document) override {
    bool shown = true;
    written_ = ShowMadeDocument(application, &document, file_.request, mainWindow_, shown);
    return written_;
  }
  const std::string& Written() const { return written_; }

  void ReportNoProfile() override {
    QMessageBox::information(mainWindow_, QString::fromUtf8(kApplicationTitle), QStringLiteral("请先设置发文单位信息！"));
  }
  bool ConfirmBarcode(const gen::BarcodePrefill& prefill) override {
    BarcodeRecord record = InitialBarcodeRecord(prefill, "");
    ApplyRequestBarcodeFields(record);
    if (auto failure = CheckBarcodeRecord(record)) throw VmError(failure->message);
    QGuiApplication::clipboard()->setImage(ImageOfPrintPicture(BarcodePicture(record)));
    confirmed_ = record;
    return true;
  }
  void ApplyRequestBarcodeFields(BarcodeRecord& record) const override { file_.ApplyBarcodeRecord(record); }
  void PasteBarcodePicture(wp::Selection& selection) override { selection.Paste(); }
  std::optional<BarcodeRecord> ConfirmedBarcode() const override { return confirmed_; }
  bool StoresNumbers() const override { return false; }
  bool ConfirmWarnings(const std::vector<std::string>& warnings) override {
    return GoOnDespite(mainWindow_, warnings);
  }
  void RunStopped(wp::Application& application, wp::Document*) override { application.Release(); }
  void Warn(const std::string& message) override {
    QMessageBox::warning(mainWindow_, QString::fromUtf8(kApplicationTitle), QString::fromStdString(message));
  }

 private:
  const RequestFile& file_;
  QWidget* mainWindow_;
  std::optional<BarcodeRecord> confirmed_;
  std::string written_;
};

}  // namespace

std::optional<std::string> RemakeDocumentFromWindow(const Session& session, const std::string& requestJson,
                                                    const std::string& shownName, QWidget* mainWindow) {
  const RequestFile file = ParseRequestFile(requestJson, shownName, gen::LocalToday());
  DocumentRequest request = file.request;
  request.barcode = file.barcode.value_or(false);
  RemakeHost host(file, mainWindow);
  if (RunGeneration(session, request, host) != GenerationOutcome::Completed) return std::nullopt;
  return host.Written();
}

GenerationResult RunGenerationFromWindow(const Session& session, const DocumentRequest& request,
                                         const GenerationWindows& windows) {
  WindowHost host(session, request, windows);
  std::unique_ptr<reg::Register> documentRegister;
  try {
    documentRegister = OpenRegisterFromWindow(session.settingsPath, windows.mainWindow);
  } catch (const VmError& error) {
    throw VmError(JoinedSentence(error.what()) + "文档未生成。");
  }
  DocumentRequest finished;
  GenerationResult result = RunGeneration(session, request, host, gen::LocalToday(), documentRegister.get(),
                                          &finished) == GenerationOutcome::Completed;
  if (!result.completed) return result;
  result.written = host.Written();
  result.shown = host.Shown();
  result.serialNumber = finished.serialNumber;
  if (const std::optional<BarcodeRecord> barcode = host.ConfirmedBarcode(); finished.barcode && barcode)
    result.barcodeNumber = barcode->number;
  return result;
}
