#pragma once
// Opening files and folders with the desktop's own programs (the word
// processor for documents, the browser for help pages, the file manager for
// folders), and the message shown when the desktop cannot open a file the
// program has written: where it is, with a button that opens its folder.
#include <QString>
#include <functional>

class QWidget;

// Opens a local file or folder with the desktop's program for it. False
// when the desktop reports that it could not: no opener installed, none
// configured for the kind of file, or the opener failed at once.
bool OpenWithDesktop(const QString& localPath);

// Replaces the desktop's opener (an empty function: back to the desktop's).
// Tests put one here so that nothing is launched.
using DesktopOpener = std::function<bool(const QString& localPath)>;
void SetDesktopOpener(DesktopOpener opener);

// The message for a written file the desktop could not open: `what` says
// what was written ("公文" or "帮助文档"), the text gives the full path, and
// the button "打开所在文件夹" opens the folder that holds it.
void ShowFileNotOpenedMessage(QWidget* parent, const QString& what, const QString& path);
