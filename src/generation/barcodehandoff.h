#pragma once
// The barcode hand-off where no barcode window is shown (command line,
// tests): the record is the prefill with any field the request sets, checked
// with the barcode window's checks, and then confirmed as "下一步 >>" does:
// `tmbh` and `zzdw` stored in the active profile, the symbol encoded and its
// print bitmap put on the clipboard.
#include <string>

#include "barcode/barcoderecord.h"
#include "generation/composition.h"

class QImage;

// The record the barcode window starts with: the twelve texts in its
// fields, the maker from the profile's `zzdw` when that is not empty, an
// empty release level and custom field.
BarcodeRecord InitialBarcodeRecord(const gen::BarcodePrefill& prefill, const std::string& storedMaker);

// The symbol of the record's payload as the barcode window's drawing
// control makes it: one bit a pixel, a module 1 pixel wide and 3 high, no
// quiet zone. Fails with "The text is too big".
QImage BarcodePicture(const BarcodeRecord& record);

// Confirms `record` without a window. Fails with the first check's message
// (and the request field to correct) or with the encoder's error; nothing is
// stored then.
void ConfirmBarcodeRecordWithoutWindow(const BarcodeRecord& record, const std::string& settingsPath);
