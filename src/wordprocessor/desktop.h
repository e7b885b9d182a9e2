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

// The LibreOffice program used for conversions: "soffice" on the PATH unless
// set (tests set a missing one to see the error).
void SetLibreOfficeProgram(const std::string& program);
// Time limit of one conversion.
void SetConversionTimeLimitSeconds(int seconds);

// Why a conversion by LibreOffice gave no result.
enum class ConversionFailure { None, NotInstalled, NoTemporaryFolder, Unreadable, NotStarted, TimedOut, Cancelled, Failed };

struct ConversionResult {
  ConversionFailure failure = ConversionFailure::None;
  std::vector<std::string> outputs;  // the converted bytes, one per input, in order
  std::string failedPath;            // the input that could not be read or converted
  int timeLimitSeconds = 0;
};

// Converts documents with LibreOffice in one run (soffice --headless
// --convert-to `target`, for example "pdf"), in a private temporary folder
// with a private profile and a time limit. `cancelled`, asked while
// LibreOffice works, stops the run when it answers true. `contents`, when
// given, are the bytes already read of each path: they are converted, not
// the files as they stand by then. LibreOffice loads nothing from the
// network, and it dies with this program.
ConversionResult ConvertWithLibreOffice(const std::vector<std::string>& pathsUtf8, const std::string& target,
                                        const std::function<bool()>& cancelled = {},
                                        const std::vector<std::string_view>& contents = {});

// Removes the temporary folders of conversions whose program is no longer
// running (killed during a conversion). Called at start-up.
void RemoveStaleConversionFolders();

}  // namespace wp
