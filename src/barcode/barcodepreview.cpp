/*
 * Builds the preview in a new word processor document. The clipboard's picture is pasted first,
 * then the field table is inserted in front of it and the first paragraph made bold. The document
 * is then shown, either by launching the wps program or through the opener.
 */
#include "barcode/barcodepreview.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "wordprocessor/desktop.h"
#include "wordprocessor/wordprocessor.h"

std::string WpsProgram() { return QStandardPaths::findExecutable(QStringLiteral("wps")).toStdString(); }

std::string ShowBarcodePreview(const BarcodeRecord& record, bool wps, const wp::DocumentOpener& opener) {
  wp::Application application(opener);
  application.SetVisible(true);
  wp::Document document = application.Documents().Add();
  application.Selection().Paste();
  document.Paragraphs().Item(1).Range().InsertBefore(BarcodeFieldTable(record));
  document.Paragraphs().Item(1).Range().Font().SetBold(true);

  std::string path;
  // The program is looked up only when WPS is asked for; if it is not found, the desktop route is
  // used.
  const std::string program = wps ? WpsProgram() : std::string();
  if (!program.empty()) {
    // The document's path is the program's only argument: it is never read
    // as an option or through a shell.
    path = document.Show({}, [program](const std::string& file) {
      return QProcess::startDetached(QString::fromStdString(program), {QString::fromStdString(file)});
    });
  } else {
    path = document.Show();
  }
  application.Release();
  return path;
}
