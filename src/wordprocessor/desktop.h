#pragma once
// The word processor's few dealings with the desktop: where shown documents
// go and how they are opened (each application is given its opener; tests
// give one that launches nothing).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "wordprocessor/officeconverter.h"
class QImage;

namespace wp {

// A picture as it goes into a document: PNG bytes and its size in pixels.
struct Picture {
  std::string png;
  int widthPixels = 0, heightPixels = 0;
};

// An image as a picture for a document; a black-and-white image (the
// barcode) is kept as a one-bit PNG. Nothing for a null image.
std::optional<Picture> PictureOfImage(QImage image);

// The folder kept for shown documents: the data folder's "documents".
std::string ShownDocumentsFolder();
// Overrides the folder (empty: back to the data folder's).
void SetShownDocumentsFolder(const std::string& folderUtf8);

// A shown document was written but the desktop could not open it; the
// message names the path, and the window says where the document is.
class DocumentNotShown : public VmError {
 public:
  explicit DocumentNotShown(const std::string& pathUtf8);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Opens a written document in a word processor; returns false when it could
// not be opened. An empty opener stands for the desktop's word processor.
using DocumentOpener = std::function<bool(const std::string& pathUtf8)>;

// The result of converting documents with the shared office
// (officeconverter.h).
struct ConversionResult {
  ConversionFailure failure = ConversionFailure::None;
  std::vector<std::string> outputs;  // the converted bytes, one per input, in order
  std::string failedPath;            // the input that could not be read or converted
  std::string detail;                // the office's words, or what is missing
  int timeLimitSeconds = 0;
};

// Converts documents with the shared office into `target` (an extension,
// for example "pdf", or an extension and LibreOffice's filter name:
// "docx:MS Word 2007 XML"), one after the other. `cancelled`, asked while
// the office works, stops the conversion when it answers true. `contents`,
// when given, are the bytes already read of each path: they are converted,
// not the files as they stand by then.
ConversionResult ConvertWithLibreOffice(const std::vector<std::string>& pathsUtf8, const std::string& target,
                                        const std::function<bool()>& cancelled = {},
                                        const std::vector<std::string_view>& contents = {});

// The print-ready PDF of a .docx made by the shared office: the pages as
// the document sets them (A4 for the template's documents), every font
// embedded, `titleUtf8` as the title in the PDF's metadata. Fails with a
// VmError saying why, in the program's words.
std::string PrintReadyPdf(std::string_view docxBytes, const std::string& titleUtf8,
                          const std::function<bool()>& cancelled = {});

// Why the office gave no PDF, in one line for the windows and the command
// line.
std::string PdfFailureMessage(const OfficeResult& result);

// True when the path names a PDF file by its extension (any case).
bool IsPdfPath(const std::string& pathUtf8);

}  // namespace wp
