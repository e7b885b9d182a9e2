#pragma once
// The document request as a JSON file (UTF-8), for the command line: the
// same values the main window gives, by name. Missing fields take the
// window's defaults (the date boxes and the printing date from the date
// defaults of the day). Relative attachment paths are taken from the
// request file's folder.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "barcode/barcoderecord.h"
#include "generation/composition.h"
#include "generation/documentrequest.h"

struct RequestFile {
  DocumentRequest request;
  // The barcode switch; missing: the profile's `dytm` decides.
  std::optional<bool> barcode;
  // Barcode-window fields that the request sets, applied over the prefill.
  std::vector<std::pair<std::string BarcodeRecord::*, std::string>> barcodeRecord;

  void ApplyBarcodeRecord(BarcodeRecord& record) const {
    for (const auto& [field, value] : barcodeRecord) record.*field = value;
  }
  // Every field of `record` set over the prefill, so that another run
  // confirms the same record.
  void RepeatBarcodeRecord(const BarcodeRecord& record);
};

// The request before any field is set: empty texts, the date boxes, the
// year of the document number and the printing date of `today`, as the
// main window starts.
DocumentRequest DefaultRequest(const gen::CalendarDate& today);

// Parses the request text. `shownPath` names the file in messages; its
// folder resolves relative attachment paths. Fails with a clear message that
// names the file and the field.
RequestFile ParseRequestFile(std::string_view jsonText, const std::string& shownPath, const gen::CalendarDate& today);
// Reads and parses the file; fails with "Cannot open file "%s". %s" when it
// cannot be read.
RequestFile LoadRequestFile(const std::string& path, const gen::CalendarDate& today);

// The request as the text of a request file (UTF-8 JSON) that makes the
// same document again: every field of `request`, the barcode switch, and
// the confirmed barcode record when there is one. Without the switch, the
// profile decides the barcode when the file is generated.
std::string RequestFileJson(const DocumentRequest& request, const BarcodeRecord* confirmedBarcode,
                            bool withBarcodeSwitch = true);
