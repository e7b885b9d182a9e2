#pragma once
// The barcode hand-off where no barcode window is shown (command line,
// tests): the record is the prefill with any field the request sets, checked
// with the barcode window's checks, and then confirmed as "下一步 >>" does:
// `tmbh` and `zzdw` stored in the active profile and the symbol encoded. The
// command line hands the picture to the run directly; a host with windows
// puts it on the clipboard.
#include <string>

#include "barcode/barcoderecord.h"
#include "barcode/printpicture.h"

// The symbol of the record's payload as the barcode window's drawing
// control makes it: one bit a pixel, a module 1 pixel wide and 3 high, no
// quiet zone. Fails with "The text is too big".
PrintPicture BarcodePicture(const BarcodeRecord& record);

// Stores the confirmed barcode number and maker in the active profile, as
// "下一步 >>" does, and returns the number issued. A number confirmed as it
// was proposed is drawn afresh in one locked update of the settings file:
// the proposal, or the number that follows the one stored at that moment
// when that is later in the same series. Runs that overlap therefore never
// issue one number twice, and the stored number never goes back. A number
// that the user changed is stored as confirmed.
std::string StoreConfirmedBarcode(const std::string& settingsPath, const std::string& proposedNumber,
                                  const BarcodeRecord& record);

// Confirms `record` without a window and gives the symbol's picture;
// `proposedNumber` is the prefill's number. On return the record holds the
// number issued. Fails with the
// first check's message (and the request field to correct), and then
// stores nothing; or with the encoder's error after the two keys are
// stored, as in the window.
PrintPicture ConfirmBarcodeRecordWithoutWindow(BarcodeRecord& record, const std::string& proposedNumber,
                                               const std::string& settingsPath);
