#pragma once
// The program's help pages. They ship inside the program (every file of
// resources/help/) and open locally in the desktop's browser. A help page is
// named by its path on the maker's site ("/helpx.html",
// "/help/installfonts.html"); the page is the file of that name.
#include <QString>

// A local copy of the help page, written into the user's cache folder
// (~/.cache/vellumark/help/) so that a browser can open it; empty when the
// program carries no such page or the copy cannot be written.
QString HelpPageFile(const QString& path);

// Opens the help page in the desktop's browser. A page that cannot be opened
// is not reported; the result says whether the desktop took it.
bool OpenHelpPage(const QString& path);
