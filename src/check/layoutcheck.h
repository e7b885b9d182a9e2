#pragma once
// The whole layout check of one file: a .docx or .doc is printed to PDF by
// LibreOffice, a .pdf is read as it is; the pages are read with Poppler and
// measured against the rule table.
#include <functional>
#include <string>
#include <vector>

#include "check/pagecontent.h"
#include "check/rules.h"

namespace check {

struct CheckReport {
  std::string path;
  PrintedDocument document;
  std::vector<RuleResult> results;
  // The kind of document judged by: given, or judged from the page.
  Kind kind = Kind::Document;
  bool kindDetected = false;
  bool preprinted = false;
  // What LibreOffice prints differently from the document's own word
  // processor, and what was corrected for it; in Chinese, for the head of
  // the report.
  std::vector<std::string> notices;
  double conversionSeconds = 0, measuringSeconds = 0;
};

// Told what the check is doing ("正在转换…", page 3 of 20) as a share from
// 0 to 1; answers false to stop the check (CheckCancelled).
using CheckProgress = std::function<bool(const std::string& step, double share)>;

// Prints a word-processor document to PDF bytes. Fails with a CheckError.
std::string PrintToPdf(const std::string& path, const std::function<bool()>& cancelled = {});

// Reads and measures a printed document. `requestedFonts`, from the
// document before printing, when known.
CheckReport MeasurePdf(const std::string& pdfBytes, const std::string& shownPath, const CheckOptions& options,
                       const std::vector<RequestedFont>* requestedFonts = nullptr,
                       const CheckProgress& progress = {});

// The check of a file from its path. Fails with a CheckError when the file
// cannot be read or converted.
CheckReport CheckFile(const std::string& path, const CheckOptions& options, const CheckProgress& progress = {});

}  // namespace check
