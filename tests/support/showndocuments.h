#pragma once
// Documents the program shows, caught before they reach the desktop: each is
// written below a folder of the test's own, and the session's opener
// records its path instead of opening it.
#include <string>
#include <vector>

#include "session/session.h"
#include "wordprocessor/desktop.h"

// An opener that records each path in `opened` and says it opened it.
inline wp::DocumentOpener RecordingOpener(std::vector<std::string>* opened) {
  return [opened](const std::string& path) {
    opened->push_back(path);
    return true;
  };
}

// Shown documents go below `folder`, and `session` records them in `opened`.
inline void CaptureShownDocuments(Session& session, const std::string& folder, std::vector<std::string>* opened) {
  wp::SetShownDocumentsFolder(folder);
  session.opener = RecordingOpener(opened);
}

// Back to the data folder's own folder for shown documents.
inline void ReleaseShownDocuments() { wp::SetShownDocumentsFolder(""); }
