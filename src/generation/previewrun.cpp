#include "generation/previewrun.h"

#include "generation/generationrun.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "wordprocessor/wordprocessor.h"

namespace {

// The host of a dry run: nothing confirmed, nothing stored, the finished
// document kept as bytes.
class PreviewHost : public GenerationHost {
 public:
  void ReportNoProfile() override {}
  bool ConfirmBarcode(const gen::BarcodePrefill&) override { return false; }
  void PasteBarcodePicture(wp::Selection&) override {}
  std::optional<BarcodeRecord> ConfirmedBarcode() const override { return std::nullopt; }
  bool StoresNumbers() const override { return false; }
  std::string ShowDocument(wp::Application& application, wp::Document& document) override {
    docx = document.SaveToBytes();
    application.Quit(wp::wdDoNotSaveChanges);
    return {};
  }
  void Warn(const std::string&) override {}

  std::string docx;
};

}  // namespace

DocumentRequest PreviewRequest(DocumentRequest request) {
  request.barcode = false;
  if (request.serialNumber.empty() || request.serialNumber == "auto")
    request.serialNumber = cp936::FromUtf8(kPreviewSerialPlaceholderUtf8);
  // An order whose number is not typed yet shows 第×号.
  if (request.kind == gen::Kind::Order && request.orderNumber.empty())
    request.orderNumber = cp936::FromUtf8(kPreviewSerialPlaceholderUtf8);
  return request;
}

std::optional<std::string> MakePreviewDocx(const Session& session, const DocumentRequest& request) {
  PreviewHost host;
  // No register: a preview records nothing and takes no number.
  if (RunGeneration(session, PreviewRequest(request), host, gen::LocalToday(), nullptr) == GenerationOutcome::NoProfile)
    return std::nullopt;
  return std::move(host.docx);
}

PreviewResult MakePreview(const Session& session, const DocumentRequest& request,
                          const std::function<bool()>& cancelled) {
  PreviewResult result;
  try {
    const std::optional<std::string> docx = MakePreviewDocx(session, request);
    if (!docx) {
      result.message = "请先设置发文单位信息（系统设置），才能预览。";
      return result;
    }
    result.pdf = wp::PrintReadyPdf(*docx, cp936::ToUtf8(request.title), cancelled);
  } catch (const VmError& error) {
    result.message = error.what();
  } catch (const std::bad_alloc&) {
    result.message = "内存不足，无法预览。";
  }
  // One line: the view has room for no more.
  for (char& c : result.message) {
    if (c == '\n') c = ' ';
  }
  return result;
}
