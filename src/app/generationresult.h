#pragma once
// What a generation run started from the main window gave.
#include <string>

// A plain true or false converts to it (a run that says only whether it
// completed).
struct GenerationResult {
  GenerationResult(bool completed = false) : completed(completed) {}
  explicit operator bool() const { return completed; }
  bool completed;
  std::string written;       // where the document was written (UTF-8); empty when not known
  bool shown = true;         // false when the desktop could not open it
  std::string serialNumber;  // the serial number the document got (code page 936)
  // The number of the barcode put into the colophon (条码编号, code page 936);
  // empty when the document carries none.
  std::string barcodeNumber;
};
