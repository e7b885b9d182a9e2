#pragma once
// Tab in a multi-line field moves on to the next control, as in a
// single-line one: a list of names or units holds no tab characters. The
// body editor keeps Tab for its text and moves on with Ctrl+Tab
// (Ctrl+Shift+Tab back). Each multi-line field shows a frame in the
// highlight colour while it has the focus.
#include "widgets/windowside.h"

class QTextEdit;
class QWidget;

// Applies the rule to every multi-line field inside `window` (those that
// exist when it is called); `bodyEditor`, if given, is the one that keeps
// Tab.
void MultiLineFieldsPassTab(QWidget* window, QTextEdit* bodyEditor = nullptr);
