#pragma once
// Documents the program shows, caught before they reach the desktop: each is
// written below a folder of the test's own, and its path recorded instead of
// being opened.
#include <string>
#include <vector>

#include "wordprocessor/desktop.h"

inline void CaptureShownDocuments(const std::string& folder, std::vector<std::string>* opened) {
  wp::SetShownDocumentsFolder(folder);
  wp::SetDocumentOpener([opened](const std::string& path) {
    opened->push_back(path);
    return true;
  });
}

// Back to the desktop's opener and folder.
inline void ReleaseShownDocuments() {
  wp::SetDocumentOpener({});
  wp::SetShownDocumentsFolder("");
}
