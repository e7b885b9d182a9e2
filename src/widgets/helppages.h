#pragma once
// The program's help pages. They ship inside the program (every file of
// resources/help/, as the resources ":/help/<file name>") and open locally
// in the desktop's browser. A page is named by its path on the maker's site
// ("/helpx.html", "/help/installfonts.html"); the page is the carried file
// of that file name.
#include <QString>

#include "widgets/windowside.h"

class QWidget;

// Writes the carried help pages (all of them, so that links between them
// work) into the user's cache folder (~/.cache/vellumark/help/) and returns
// the local file of the page; empty when the program carries no such page or
// the copy cannot be written.
QString LocalHelpPage(const QString& pagePath);

// Opens the page in the desktop's browser. Returns the local file that was
// opened, empty when the page is not carried. When the desktop cannot open
// it (no browser), a message over `parent` says where the page is, with a
// button that opens its folder.
QString OpenHelpPage(const QString& pagePath, QWidget* parent = nullptr);
