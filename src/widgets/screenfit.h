#pragma once
// Windows stay on the screen: after every change of its size a window lies
// inside its screen's available area (the desktop without its panels). A
// window whose contents are bigger than that area is made as big as the
// area and its contents scroll; nothing of it is ever out of reach.
#include <QMargins>
#include <QRect>
#include <QSize>

#include "widgets/windowside.h"

class QWidget;

// The plain rule, for any window: the size a window wanting `wanted` (its
// client area) takes on a screen area `area` with window frame `frame`, and
// where it goes from `position` (its frame's top-left) to lie inside.
// `scrollBarExtent` is added across a direction that was cut, for the scroll
// bar that then appears.
QSize SizeInsideArea(QSize wanted, const QRect& area, const QMargins& frame, int scrollBarExtent);
QRect FrameInsideArea(const QRect& frame, const QRect& area);

// Gives the top-level `window` the client size `wanted`, or less when the
// screen is smaller, fixed (the user does not resize it) unless it is to be
// resizable, and moves it inside the available area of its screen.
enum class WindowSizing { Fixed, Resizable };
void FitWindowToScreen(QWidget* window, QSize wanted, WindowSizing sizing = WindowSizing::Fixed);
// Moves the window inside the available area without changing its size.
void KeepWindowOnScreen(QWidget* window);
