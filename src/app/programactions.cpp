// What the main window's buttons start. Each part of the program that a
// button opens is wired in here.
#include <QLineEdit>
#include <QTextEdit>

#include "app/bodyimportdialog.h"
#include "app/mainwindow.h"
#include "barcode/barcodewindow.h"
#include "app/windowhost.h"
#include "widgets/errorbox.h"
#include "register/registerlogindialog.h"
#include "register/registersettingswindow.h"
#include "register/registerwindow.h"
#include "session/session.h"
#include "settings/settingswindow.h"

namespace {

// A new settings window each time, owned by the main window; when it
// closes the main window takes the profile's barcode switch and layout,
// which the next run follows. "登记库…" opens the register's server settings over it.
void OpenSettingsWindow(TForm2& window) {
  Session& session = window.CurrentSession();
  TForm10 settings(session, &window);
  settings.SetRegisterSettingsOpener([&settings, &session] {
    ReportErrors(&settings, [&settings, &session] { EditRegisterSettings(&settings, session.settingsPath); });
  });
  settings.exec();
  window.TakeProfileValues();
}

// The register window over the configured register; "重新生成" makes the
// chosen document again.
void OpenRegisterWindow(TForm2& window) {
  const Session& session = window.CurrentSession();
  RegisterWindow registerWindow(
      &window, OpenRegisterFromWindow(session.settingsPath, &window), [&window, &session](const reg::Entry& entry) {
        return RemakeDocumentFromWindow(session, entry.requestJson, "登记号 " + std::to_string(entry.id), &window);
      });
  registerWindow.exec();
}

}  // namespace

TForm2Actions ProgramActions() {
  TForm2Actions actions;
  actions.bodyImport = [](TForm2& window) { RunBodyImport(&window, window.Edit15, window.Memo2); };
  actions.settingsWindow = OpenSettingsWindow;
  actions.registerWindow = OpenRegisterWindow;
  // "输出到Word >>": the generation run with the windows it opens;
  // "导出PDF…" the same run, its document written as a PDF.
  const auto run = [](TForm2& window, const DocumentRequest& request, const std::string& pdfPath) {
    GenerationWindows windows;
    windows.pdfPath = pdfPath;
    windows.mainWindow = &window;
    windows.trimBody = [&window] {
      window.TrimBodyLines();
      return window.CurrentRequest().bodyLines;
    };
    windows.settingsWindow = [&window] { OpenSettingsWindow(window); };
    windows.barcodeWindow = [&window](const gen::BarcodePrefill& prefill) {
      return ShowBarcodeWindow(window.CurrentSession(), &window, prefill);
    };
    return RunGenerationFromWindow(window.CurrentSession(), request, windows);
  };
  actions.generate = [run](TForm2& window, const DocumentRequest& request) { return run(window, request, {}); };
  actions.exportPdf = run;
  actions.livePreview = true;
  return actions;
}
