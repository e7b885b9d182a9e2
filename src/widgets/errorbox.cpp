/*
 * Shows errors in a modal critical message box; ReportErrors turns a std::exception thrown by the
 * operation into that box and returns false.
 */
#include "widgets/errorbox.h"

#include <QMessageBox>
#include <new>

#include "platform/errors.h"

void ShowErrorBox(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, message, QMessageBox::Ok, parent);
  box.setObjectName("ErrorBox");
  box.exec();
}

bool ReportErrors(QWidget* parent, const std::function<void()>& operation) {
  try {
    operation();
    return true;
  } catch (const std::bad_alloc&) {
    // bad_alloc is caught first, so a fixed out-of-memory text is shown instead of its what()
    // text.
    ShowErrorBox(parent, QString::fromUtf8(OutOfMemoryMessage().c_str()));
  } catch (const std::exception& e) {
    ShowErrorBox(parent, QString::fromUtf8(e.what()));
  }
  return false;
}
