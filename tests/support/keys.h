#pragma once
// Typing into widgets as a keyboard would: key presses carrying text.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

inline int KeyOf(QChar c) {
  if (c.isDigit()) return Qt::Key_0 + (c.unicode() - '0');
  if (c >= 'a' && c <= 'z') return Qt::Key_A + (c.unicode() - 'a');
  switch (c.unicode()) {
    case '.': return Qt::Key_Period;
    case ' ': return Qt::Key_Space;
    case '-': return Qt::Key_Minus;
    case '\b': return Qt::Key_Backspace;
    case '\t': return Qt::Key_Tab;
    case '\r': return Qt::Key_Return;
  }
  return Qt::Key_unknown;
}

inline void PressKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(w, &release);
}

inline void Type(QWidget* w, const QString& text) {
  for (QChar c : text) PressKey(w, KeyOf(c), Qt::NoModifier, QString(c));
}

// Picks an item of a combo box as a user does: the list opened, the item
// moved to and taken with Enter.
#include <QAbstractItemView>
#include <QComboBox>
inline void PickFromList(QComboBox* box, int row) {
  box->showPopup();
  QAbstractItemView* view = box->view();
  view->setCurrentIndex(box->model()->index(row, 0));
  PressKey(view, Qt::Key_Return, Qt::NoModifier, "\r");
}
