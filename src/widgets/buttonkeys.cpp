/*
 * Makes Return or Enter on a focused push or tool button click that button. One shared filter is
 * parented to the window and installed on each such button. The filter consumes the key whenever
 * the button is enabled and no Ctrl, Alt or Meta is held.
 */
#include "widgets/buttonkeys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace {

class EnterPressesButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->isEnabled()) return false;
    // Auto-repeated presses are still consumed but never click again, so holding Enter presses the
    // button only once.
    if (!key->isAutoRepeat()) button->click();
    return true;
  }
};

}  // namespace

void FocusedButtonsTakeEnter(QWidget* window) {
  auto* filter = new EnterPressesButton(window);
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)) button->installEventFilter(filter);
}
