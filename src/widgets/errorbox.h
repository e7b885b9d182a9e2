#pragma once
// The general error report: a message box with the error's text, the
// application title "Vellumark" as caption and a stop icon.
#include <QString>
#include <exception>
#include <functional>

#include "platform/applicationtitle.h"
#include "widgets/windowside.h"

class QWidget;


void ShowErrorBox(QWidget* parent, const QString& message);

// Runs `operation`; an error it raises is shown in the error box. Returns
// whether the operation ran to its end.
bool ReportErrors(QWidget* parent, const std::function<void()>& operation);
