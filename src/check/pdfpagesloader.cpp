#include "check/pdfpages.h"

#include "check/checkerror.h"
#include "platform/errors.h"
#include "platform/modules.h"

namespace check {

// Poppler and its libraries come with the module vellumark-pdf.so
// (pdfpages.cpp), loaded at the first check.
std::vector<Page> ReadPdfPages(const std::string& pdfBytes, const std::string& shownPath,
                               const std::function<bool(int, int)>& progress) {
  using Entry = decltype(&ReadPdfPages);
  Entry read = nullptr;
  try {
    read = reinterpret_cast<Entry>(ModuleEntry(kPdfModule, "VellumarkReadPdfPages"));
  } catch (const VmError& error) {
    throw CheckError(error.what());
  }
  return read(pdfBytes, shownPath, progress);
}

}  // namespace check
