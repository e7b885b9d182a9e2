#pragma once
// The page preview's run: a dry run of the generation for the request as
// the window holds it, made into a PDF by the shared office. It takes no
// serial or barcode number, records nothing in the register and writes
// nothing to the settings file or the pick lists: the number shown is the
// one typed, or a placeholder.
#include <functional>
#include <optional>
#include <string>

#include "generation/documentrequest.h"
#include "session/session.h"

// The serial number a preview shows where none is typed (or "auto", which
// only a real run turns into a number).
constexpr const char* kPreviewSerialPlaceholderUtf8 = "×";

// The request as a preview runs it: no barcode, the serial number as typed
// or the placeholder.
DocumentRequest PreviewRequest(DocumentRequest request);

// The preview's document as .docx bytes, made by the dry run of
// PreviewRequest(request), before any conversion; nothing when no profile
// is set. Fails as the run does (VmError).
std::optional<std::string> MakePreviewDocx(const Session& session, const DocumentRequest& request);

struct PreviewResult {
  std::string pdf;      // the pages, when made
  std::string message;  // why not, in one line (UTF-8), when not
};

// Makes the preview's PDF. `cancelled` is asked while the office works: a
// newer request makes this one useless.
PreviewResult MakePreview(const Session& session, const DocumentRequest& request,
                          const std::function<bool()>& cancelled = {});
