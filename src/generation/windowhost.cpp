/*
 * Connects a generation run to the program's windows. WindowHost answers the run's questions
 * through the windows that `GenerationWindows` supplies, and falls back to plain behaviour
 * wherever a window is missing: no barcode window confirms the record straight from the settings,
 * and no body trimmer leaves the trimming to `GenerationHost`. It keeps only a reference to that
 * struct, so the struct must outlive the host. `RunGenerationFromWindow` makes one host for a
 * single call to `RunGeneration`.
 */
#include "generation/windowhost.h"

#include <QMessageBox>
#include <QWidget>

#include "generation/barcodehandoff.h"
#include "generation/generationrun.h"
#include "settings/inifile.h"
#include "settings/processvalues.h"
#include "settings/profile.h"
#include "wordprocessor/wordprocessor.h"

namespace {

class WindowHost : public GenerationHost {
 public:
  explicit WindowHost(const GenerationWindows& windows) : windows_(windows) {}

  // The message box is modal, so the settings window opens only after the user dismisses it. The
  // main window is minimized while settings are edited and brought back afterwards; each step is
  // skipped when its window is absent.
  void ReportNoProfile() override {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vellumark"), QStringLiteral("请先设置发文单位信息！"),
                    QMessageBox::Ok, windows_.mainWindow);
    box.exec();
    if (windows_.mainWindow) windows_.mainWindow->showMinimized();
    if (windows_.settingsWindow) windows_.settingsWindow();
    if (windows_.mainWindow) windows_.mainWindow->showNormal();
  }

  bool ConfirmBarcode(const gen::BarcodePrefill& prefill) override {
    // Without a barcode window the record built from the prefill and the active profile's value is
    // confirmed at once, and the run always goes on.
    if (!windows_.barcodeWindow) {
      IniFile settings(SettingsPath);
      const std::string profileName =
          settings.ReadString(profile::kMainSection, profile::kActiveProfileKey, profile::NoProfileName());
      ConfirmBarcodeRecordWithoutWindow(InitialBarcodeRecord(prefill, settings.ReadString(profileName, "zzdw", "")),
                                        SettingsPath);
      return true;
    }
    // Only the barcode window is seen while it is open.
    if (windows_.mainWindow) windows_.mainWindow->setWindowOpacity(0);
    bool confirmed = false;
    // If the barcode window throws, the main window is made opaque again before the exception
    // travels on, so it never stays invisible.
    try {
      confirmed = windows_.barcodeWindow(prefill);
    } catch (...) {
      if (windows_.mainWindow) windows_.mainWindow->setWindowOpacity(1);
      throw;
    }
    if (windows_.mainWindow) windows_.mainWindow->setWindowOpacity(1);
    return confirmed;
  }

  void TrimBody(std::vector<std::string>& lines) override {
    // The trimmer's result replaces the lines wholesale rather than editing them in place.
    if (windows_.trimBody) lines = windows_.trimBody();
    else GenerationHost::TrimBody(lines);
  }

  void ShowDocument(wp::Application& application, wp::Document&) override { application.Release(); }

  // What the word processor did before the error stays in front of the user.
  void RunStopped(wp::Application& application, wp::Document*) override { application.Release(); }

  void Warn(const std::string& message) override {
    QMessageBox::warning(windows_.mainWindow, QStringLiteral("Vellumark"), QString::fromStdString(message));
  }

 private:
  const GenerationWindows& windows_;
};

}  // namespace

// Only the `Completed` outcome counts as success; every other outcome gives false.
bool RunGenerationFromWindow(const DocumentRequest& request, const GenerationWindows& windows) {
  WindowHost host(windows);
  return RunGeneration(request, host) == GenerationOutcome::Completed;
}
