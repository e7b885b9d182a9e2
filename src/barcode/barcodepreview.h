#pragma once
// The barcode preview: a new document in the word processor holding the
// barcode field table and, below it, the symbol picture from the clipboard.
#include <string>

#include "barcode/barcoderecord.h"
#include "wordprocessor/desktop.h"

// Makes the preview document and shows it: in WPS Office when `wps` is asked
// for and the `wps` program is installed, otherwise in the desktop's word
// processor (through `opener`; empty: the desktop's). The symbol picture
// must be on the clipboard. Returns the path of the document as written for
// showing (UTF-8).
std::string ShowBarcodePreview(const BarcodeRecord& record, bool wps, const wp::DocumentOpener& opener);

// The WPS Office program found on the PATH, or empty.
std::string WpsProgram();
