// What the main window's buttons start. Each part of the program that a
// button opens is wired in here.
#include <QLineEdit>
#include <QTextEdit>

#include "app/bodyimportdialog.h"
#include "app/mainwindow.h"

TForm2Actions ProgramActions() {
  TForm2Actions actions;
  actions.bodyImport = [](TForm2& window) { RunBodyImport(&window, window.Edit15, window.Memo2); };
  return actions;
}
