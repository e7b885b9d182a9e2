#pragma once
// The body import of the main window ("导入文件", Button8): the file dialog,
// then the chosen file's text in the body editor.
#include <QString>

#include "widgets/windowside.h"

class QLineEdit;
class QTextEdit;
class QWidget;

// The file dialog's filter: Word documents (preselected), text documents,
// all files.
inline constexpr const char* kImportFilter = "Word文档|*.doc;*.docx|文本文档|*.txt|*.*|*.*";

// Asks for an existing file with the import filter. Returns the chosen path,
// or an empty text when the dialog was cancelled.
QString ChooseImportFile(QWidget* parent, const char* filter = kImportFilter);

// Imports `path`: `Edit15` shows the path, then the file is read, and only
// when it was read does its text replace the body editor's content. A file
// that cannot be read throws VmError; the body editor then keeps its text.
void ImportBodyFile(const QString& path, QLineEdit* Edit15, QTextEdit* Memo2);

// The whole operation of the button: the dialog (cancelling changes
// nothing), then the import; an error goes to the error box.
void RunBodyImport(QWidget* parent, QLineEdit* Edit15, QTextEdit* Memo2);
