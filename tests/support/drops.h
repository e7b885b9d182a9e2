#pragma once
// Dropping data from another program on a window's field in a test,
// through the window's own drag events.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>

// Drops `data` on the middle of `field`.
inline void DropDataOn(QWidget* field, QMimeData& data) {
  QWidget* window = field->window();
  QWidget* target = field;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(field)) target = area->viewport();
  const QPoint at = target->mapTo(window, target->rect().center());
  QWindow* handle = window->windowHandle();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &drop);
  EXPECT_TRUE(drop.isAccepted());
}
