#pragma once
// The message shown when the desktop cannot open a file the program has
// written: where it is, with a button that opens its folder.
#include <QString>

#include "widgets/windowside.h"

class QWidget;

// The message for a written file the desktop could not open: `what` says
// what was written ("公文" or "帮助文档"), the text gives the full path, and
// the button "打开所在文件夹" opens the folder that holds it.
void ShowFileNotOpenedMessage(QWidget* parent, const QString& what, const QString& path);
