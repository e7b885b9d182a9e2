#include "widgets/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {

QScreen* ScreenOf(QWidget* window) {
  if (QScreen* screen = window->screen()) return screen;
  return QGuiApplication::primaryScreen();
}

// The window frame the desktop draws around the client area; known once
// the window is shown.
QMargins FrameOf(QWidget* window) {
  if (!window->isVisible()) return {};
  const QRect frame = window->frameGeometry();
  const QRect client = window->geometry();
  return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                  frame.bottom() - client.bottom());
}

}  // namespace

QSize SizeInsideArea(QSize wanted, const QRect& area, const QMargins& frame, int scrollBarExtent) {
  const int roomWidth = area.width() - frame.left() - frame.right();
  const int roomHeight = area.height() - frame.top() - frame.bottom();
  int width = wanted.width();
  int height = wanted.height();
  if (height > roomHeight) {
    height = roomHeight;
    width += scrollBarExtent;  // the vertical scroll bar takes its room
  }
  if (width > roomWidth) {
    width = roomWidth;
    if (height + scrollBarExtent <= roomHeight) height += scrollBarExtent;
    else height = roomHeight;
  }
  return QSize(std::max(width, 1), std::max(height, 1));
}

QRect FrameInsideArea(const QRect& frame, const QRect& area) {
  QRect placed = frame;
  if (placed.right() > area.right()) placed.moveRight(area.right());
  if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom());
  if (placed.left() < area.left()) placed.moveLeft(area.left());
  if (placed.top() < area.top()) placed.moveTop(area.top());
  return placed;
}

void FitWindowToScreen(QWidget* window, QSize wanted, WindowSizing sizing) {
  QScreen* screen = ScreenOf(window);
  if (!screen) return;
  const int scrollBar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
  const QSize size = SizeInsideArea(wanted, screen->availableGeometry(), FrameOf(window), scrollBar);
  if (sizing == WindowSizing::Fixed) {
    window->setFixedSize(size);
  } else {
    window->setMinimumSize(std::min(size.width(), 320), std::min(size.height(), 240));
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(size);
  }
  KeepWindowOnScreen(window);
}

void KeepWindowOnScreen(QWidget* window) {
  QScreen* screen = ScreenOf(window);
  if (!screen) return;
  const QMargins frame = FrameOf(window);
  // A window's position is its frame's top-left corner.
  const QRect outer(window->pos(), window->size().grownBy(frame));
  const QRect placed = FrameInsideArea(outer, screen->availableGeometry());
  if (placed.topLeft() != outer.topLeft()) window->move(placed.topLeft());
}
