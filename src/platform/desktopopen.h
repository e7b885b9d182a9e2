#pragma once
// Opening files and folders with the desktop's own programs (the word
// processor for documents, the browser for help pages, the file manager for
// folders).
#include <QString>
#include <functional>

// Opens a local file or folder with the desktop's program for it. False
// when the desktop reports that it could not: no opener installed, none
// configured for the kind of file, or the opener failed at once.
bool OpenWithDesktop(const QString& localPath);

// Replaces the desktop's opener (an empty function: back to the desktop's).
// Tests put one here so that nothing is launched.
using DesktopOpener = std::function<bool(const QString& localPath)>;
void SetDesktopOpener(DesktopOpener opener);
