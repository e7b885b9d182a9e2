/*
 * Makes Tab in multi-line fields move the focus instead of inserting a tab, and gives those fields
 * a frame that thickens while they have the focus. Plain-text edits, and rich edits other than the
 * body editor, get setTabChangesFocus. The body editor keeps Tab and gets an event filter that
 * turns Ctrl+Tab into a focus move through NextInTabOrder. Only widgets that exist at the call are
 * changed.
 */
#include "widgets/fieldkeys.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The next (or previous) control that Tab would reach from `from`.
QWidget* NextInTabOrder(QWidget* from, bool forward) {
  QWidget* w = from;
  // Walks the focus chain to the first visible, enabled, Tab-focusable widget of the same window;
  // when there is none, the loop comes back to from and returns it.
  do {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
  } while (w != from && !((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(from->window()) && w->isEnabled() &&
                          w->window() == from->window()));
  return w;
}

class CtrlTabMovesOn : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!tab || !(key->modifiers() & Qt::ControlModifier)) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();  // the editor's, not a window shortcut's
      return true;
    }
    // Shift+Tab arrives as Backtab, so both tests are needed to cover Ctrl+Shift+Tab.
    const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    auto* editor = static_cast<QWidget*>(watched);
    NextInTabOrder(editor, !back)->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
  }
};

template <typename Edit>
void ShowFocusFrame(Edit* edit, const char* type) {
  edit->setStyleSheet(QString("%1 { border: 1px solid palette(mid); } %1:focus { border: 2px solid palette(highlight); }")
                          .arg(type));
}

}  // namespace

void MultiLineFieldsPassTab(QWidget* window, QTextEdit* bodyEditor) {
  for (auto* edit : window->findChildren<QPlainTextEdit*>()) {
    edit->setTabChangesFocus(true);
    ShowFocusFrame(edit, "QPlainTextEdit");
  }
  for (auto* edit : window->findChildren<QTextEdit*>()) {
    ShowFocusFrame(edit, "QTextEdit");
    edit->setTabChangesFocus(edit != bodyEditor);
  }
  // The filter's parent is the editor, so it is deleted together with it.
  if (bodyEditor) bodyEditor->installEventFilter(new CtrlTabMovesOn(bodyEditor));
}
