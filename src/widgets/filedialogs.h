#pragma once
// The program's file dialogs: Qt's own dialog (the same on every desktop),
// in Chinese throughout, the type column included ("文件夹", "DOCX 文件"),
// with the filters as given ("所有文件 (*)" for everything).
#include <QString>

#include "widgets/windowside.h"

class QFileDialog;
class QWidget;

// An existing file to open; empty when the user cancels. `filters` are
// Qt's ("Word文档 (*.doc *.docx);;所有文件 (*)"), the first one chosen.
// The dialog opens in `folder` when one is given.
QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& filters,
                         const QString& folder = QString());
// A file to write, proposing `suggestedName`; empty when the user cancels.
QString ChooseFileToSave(QWidget* parent, const QString& caption, const QString& suggestedName,
                         const QString& filters);
// Gives a dialog made elsewhere the same Chinese type column.
void UseChineseFileTypes(QFileDialog& dialog);
