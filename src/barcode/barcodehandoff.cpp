/*
 * Turns a barcode record into a printable PDF417 picture and records the confirmed number and
 * maker in the settings file, with no window involved. ConfirmBarcodeRecordWithoutWindow runs the
 * record's checks, then StoreConfirmedBarcode, then BarcodePicture. A failed check therefore
 * stores nothing, while an encoding failure comes after the settings were written.
 * StoreConfirmedBarcode settles the issued number from the proposal and the number already stored,
 * and that number is written back into the record before encoding.
 */
#include "barcode/barcodehandoff.h"

#include "barcode/pdf417symbol.h"
#include "platform/errors.h"
#include "settings/inifile.h"
#include "settings/profile.h"

namespace {

// The request field that sets each control the checks can mark.
const char* RequestFieldOf(const char* control) {
  // Any control not listed here, in practice "Edit8", falls through to the maker field.
  const std::string c = control;
  if (c == "Edit1") return "barcodeRecord.number";
  if (c == "Edit7") return "barcodeRecord.date";
  if (c == "Edit6") return "barcodeRecord.period";
  if (c == "Edit4") return "barcodeRecord.documentNumber";
  if (c == "Edit9") return "barcodeRecord.makeDate";
  if (c == "ComboBox3") return "barcodeRecord.releaseLevel";
  if (c == "Edit2") return "barcodeRecord.issuer";
  if (c == "Edit3") return "barcodeRecord.kind";
  if (c == "Edit5") return "barcodeRecord.recipients";
  if (c == "Memo1") return "barcodeRecord.title";
  if (c == "Memo2") return "barcodeRecord.custom";
  return "barcodeRecord.maker";
}

// The later of two barcode numbers of one series (the same text before the
// trailing digits); `proposed` when they belong to different series.
std::string LaterBarcodeNumber(const std::string& proposed, const std::string& next) {
  auto digitsFrom = [](const std::string& n) {
    size_t start = n.size();
    while (start > 0 && n[start - 1] >= '0' && n[start - 1] <= '9') --start;
    return start;
  };
  const size_t p = digitsFrom(proposed), q = digitsFrom(next);
  // The text before the digit runs must match. For example, "AB0099" against "ABC100" differ
  // there, so the proposal is returned.
  if (proposed.compare(0, p, next, 0, q) != 0) return proposed;
  auto value = [](const std::string& n, size_t from) {
    const size_t first = n.find_first_not_of('0', from);
    return first == std::string::npos ? std::string() : n.substr(first);
  };
  const std::string a = value(proposed, p), b = value(next, q);
  // With leading zeros stripped, the longer run is the larger number, and runs of equal length
  // compare as text. For example, "AB0099" against "AB0100" gives values 99 and 100, so "AB0100"
  // is returned.
  const bool nextIsLater = b.size() != a.size() ? b.size() > a.size() : b > a;
  return nextIsLater ? next : proposed;
}

}  // namespace

PrintPicture BarcodePicture(const BarcodeRecord& record) {
  TPDF417Symbol symbol;
  symbol.Encode(BarcodePayload(record), TPDF417Shape{});
  return MakePrintPicture(symbol, /*lineHeight=*/3, /*dotSize=*/1);
}

std::string StoreConfirmedBarcode(const std::string& settingsPath, const std::string& proposedNumber,
                                  const BarcodeRecord& record) {
  IniFile settings(settingsPath);
  const std::string profileName = profile::ActiveProfileName(settings);
  std::string number = record.number;
  // Only an unchanged proposal is drawn afresh. An empty stored value makes NextBarcodeNumber
  // return empty, and LaterBarcodeNumber then keeps the proposal.
  if (!proposedNumber.empty() && record.number == proposedNumber) {
    number = settings.UpdateString(profileName, "tmbh", "", [&](const std::string& stored) {
      std::string next;
      try {
        next = NextBarcodeNumber(stored);
      } catch (const VmError&) {
        return proposedNumber;  // a stored text without a number continues nothing
      }
      return LaterBarcodeNumber(proposedNumber, next);
    });
  } else {
    settings.WriteString(profileName, "tmbh", number);
  }
  settings.WriteString(profileName, "zzdw", record.maker);
  return number;
}

PrintPicture ConfirmBarcodeRecordWithoutWindow(BarcodeRecord& record, const std::string& proposedNumber,
                                               const std::string& settingsPath) {
  if (auto failure = CheckBarcodeRecord(record))
    throw VmError(failure->message + "（" + RequestFieldOf(failure->control) + "）");
  // Written back before encoding so that the symbol carries the issued number, not the typed one.
  record.number = StoreConfirmedBarcode(settingsPath, proposedNumber, record);
  return BarcodePicture(record);
}
