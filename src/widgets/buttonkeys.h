#pragma once
// Enter on a focused button presses that button, not the window's default
// button: a user who moved the focus to "系统设置" or "删除当前配置" and
// presses Enter means that button.
#include "widgets/windowside.h"

class QWidget;

// Applies the rule to every push button and tool button inside `window`
// (those that exist when it is called).
void FocusedButtonsTakeEnter(QWidget* window);
