#pragma once
// Reads a PDF's pages with Poppler: the words with their fonts and sizes,
// and a render of each page. Poppler is loaded with the module kPdfModule
// at the first reading.
#include <functional>
#include <string>

#include "check/pagecontent.h"

namespace check {

// Renders of the pages are made at this resolution: a quarter of a
// millimetre a pixel is finer than any tolerance the check applies.
constexpr double kRenderDotsPerInch = 100;
// At most this many pixels a page: an A3 page at kRenderDotsPerInch has
// 2.0 million; a larger page is drawn coarser.
constexpr double kMaxPagePixels = 2.2e6;
// Each page is held with its picture (about 4 MB for A4) while the rules
// measure: a file of more pages than an official document has is refused.
constexpr int kMaxCheckedPages = 500;

constexpr const char* kPdfModule = "vellumark-pdf.so";

// Reads every page. `progress` is told after each page (done, total) and
// may answer false to stop. Fails with a CheckError when the file is not a
// readable PDF.
std::vector<Page> ReadPdfPages(const std::string& pdfBytes, const std::string& shownPath,
                               const std::function<bool(int, int)>& progress = {});

}  // namespace check
