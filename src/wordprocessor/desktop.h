#pragma once
// The word processor's few dealings with the desktop: where shown documents
// go and how they are opened (replaceable in tests, where nothing must be
// launched).
#include <functional>
#include <string>

namespace wp {

// The folder kept for shown documents: the data folder's "documents".
std::string ShownDocumentsFolder();
// Overrides the folder (empty: back to the data folder's).
void SetShownDocumentsFolder(const std::string& folderUtf8);

// Opens a written document in the desktop's word processor; returns false
// when the desktop could not open it.
using DocumentOpener = std::function<bool(const std::string& pathUtf8)>;
// Replaces the opener (an empty function: back to the desktop's).
void SetDocumentOpener(DocumentOpener opener);

// The LibreOffice program used for conversions: "soffice" on the PATH unless
// set (tests set a missing one to see the error).
void SetLibreOfficeProgram(const std::string& program);
// Time limit of one conversion.
void SetConversionTimeLimitSeconds(int seconds);

}  // namespace wp
