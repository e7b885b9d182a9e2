#pragma once
// The generation started from the main window ("输出到Word >>"): the
// messages in message boxes, the settings window when no profile is set,
// the barcode window while the main window is transparent, and the finished
// document shown in the desktop's word processor.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/generationresult.h"
#include "barcode/barcoderecord.h"
#include "generation/composition.h"
#include "generation/documentrequest.h"
#include "widgets/windowside.h"

class QWidget;
struct Session;

struct GenerationWindows {
  QWidget* mainWindow = nullptr;
  // Runs the body-line trimming on the body editor and gives its lines.
  std::function<std::vector<std::string>()> trimBody;
  // The settings window, modal, owned by the main window.
  std::function<void()> settingsWindow;
  // The barcode window, modal, prefilled with the twelve texts; returns the
  // record it confirmed (the one its symbol carries), nothing when it was
  // not confirmed. Without it the prefill is confirmed as it stands, through
  // the barcode window's checks.
  std::function<std::optional<BarcodeRecord>(const gen::BarcodePrefill&)> barcodeWindow;
  // Where the finished document is written as a print-ready PDF ("导出PDF…");
  // empty: it is shown in the desktop's word processor.
  std::string pdfPath;
};

// Runs the generation in `session`: whether it completed, where the
// document went and the serial number it got. Errors go on to the caller's
// error report.
GenerationResult RunGenerationFromWindow(const Session& session, const DocumentRequest& request,
                             const GenerationWindows& windows);

// Makes a registered document again from its stored request (the JSON of a
// request file; `shownName` names it in messages): the same run with the
// active profile, the stored barcode record confirmed without a window,
// nothing recorded and no serial or barcode number stored as the last one.
// The document is shown as after "输出到Word >>". Gives where it was
// written, nothing when it was not made.
std::optional<std::string> RemakeDocumentFromWindow(const Session& session, const std::string& requestJson, const std::string& shownName,
                              QWidget* mainWindow);
