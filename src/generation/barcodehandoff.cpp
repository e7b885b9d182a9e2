#include "generation/barcodehandoff.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "barcode/pdf417barcode.h"
#include "barcode/pdf417symbol.h"
#include "platform/errors.h"
#include "settings/inifile.h"
#include "settings/profile.h"

namespace {

// The request field that sets each control the checks can mark.
const char* RequestFieldOf(const char* control) {
  const std::string c = control;
  if (c == "Edit1") return "barcodeRecord.number";
  if (c == "Edit7") return "barcodeRecord.date";
  if (c == "Edit6") return "barcodeRecord.period";
  if (c == "Edit4") return "barcodeRecord.documentNumber";
  if (c == "Edit9") return "barcodeRecord.makeDate";
  if (c == "ComboBox3") return "barcodeRecord.releaseLevel";
  return "barcodeRecord.maker";
}

}  // namespace

BarcodeRecord InitialBarcodeRecord(const gen::BarcodePrefill& prefill, const std::string& storedMaker) {
  BarcodeRecord record;
  record.number = prefill.number;
  record.issuer = prefill.issuer;
  record.kind = prefill.kind;
  record.documentNumber = prefill.documentNumber;
  record.recipients = prefill.recipients;
  record.title = prefill.title;
  record.secrecy = prefill.secrecy;
  record.period = prefill.period;
  record.urgency = prefill.urgency;
  record.date = prefill.date;
  record.maker = storedMaker.empty() ? prefill.printingAuthority : storedMaker;
  record.makeDate = prefill.today;
  return record;
}

QImage BarcodePicture(const BarcodeRecord& record) {
  TPDF417Symbol symbol;
  symbol.Encode(BarcodePayload(record), TPDF417Shape{});
  return MakePrintBitmap(symbol, /*lineHeight=*/3, /*dotSize=*/1);
}

std::string StoreConfirmedBarcode(const std::string& settingsPath, const std::string& proposedNumber,
                                  const BarcodeRecord& record) {
  IniFile settings(settingsPath);
  const std::string profileName = profile::ActiveProfileName(settings);
  std::string number = record.number;
  if (!proposedNumber.empty() && record.number == proposedNumber) {
    number = settings.UpdateString(profileName, "tmbh", "", [&](const std::string& stored) {
      return stored.empty() ? proposedNumber : gen::NextBarcodeNumber(stored);
    });
  } else {
    settings.WriteString(profileName, "tmbh", number);
  }
  settings.WriteString(profileName, "zzdw", record.maker);
  return number;
}

void ConfirmBarcodeRecordWithoutWindow(BarcodeRecord& record, const std::string& proposedNumber,
                                       const std::string& settingsPath) {
  if (auto failure = CheckBarcodeRecord(record))
    throw VmError(failure->message + "（" + RequestFieldOf(failure->control) + "）");
  record.number = StoreConfirmedBarcode(settingsPath, proposedNumber, record);
  QImage picture = BarcodePicture(record);
  QGuiApplication::clipboard()->setImage(picture);
}
