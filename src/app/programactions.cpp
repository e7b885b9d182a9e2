// What the main window's buttons start. Each part of the program that a
// button opens is wired in here.
#include <QLineEdit>
#include <QTextEdit>

#include "app/bodyimportdialog.h"
#include "app/mainwindow.h"
#include "barcode/barcodewindow.h"
#include "generation/windowhost.h"
#include "settings/settingswindow.h"

namespace {

// A new settings window each time, owned by the main window; nothing in the
// main window is refreshed when it closes.
void OpenSettingsWindow(TForm2& window) {
  TForm10 settings(&window);
  settings.exec();
}

}  // namespace

TForm2Actions ProgramActions() {
  TForm2Actions actions;
  actions.bodyImport = [](TForm2& window) { RunBodyImport(&window, window.Edit15, window.Memo2); };
  actions.settingsWindow = OpenSettingsWindow;
  // "输出到Word >>": the generation run with the windows it opens.
  actions.generate = [](TForm2& window, const DocumentRequest& request) {
    GenerationWindows windows;
    windows.mainWindow = &window;
    windows.trimBody = [&window] {
      window.TrimBodyLines();
      return window.CurrentRequest().bodyLines;
    };
    windows.settingsWindow = [&window] { OpenSettingsWindow(window); };
    windows.barcodeWindow = [&window](const gen::BarcodePrefill& prefill) {
      return ConfirmBarcodeInWindow(&window, prefill);
    };
    return RunGenerationFromWindow(request, windows);
  };
  return actions;
}
