#include "app/editactions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QIcon EditIcon(const char* themeName, const char* resource) {
  return QIcon::fromTheme(themeName, QIcon(QString(":/icons/") + resource));
}

bool ClipboardHasText() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && data->hasText() && !data->text().isEmpty();
}

// The edit control behind a widget: a combo box edits through its line edit.
QWidget* EditOf(QWidget* w) {
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) return w;
  // The viewport of a text editor can hold the focus.
  if (w && w->parentWidget()) {
    QWidget* p = w->parentWidget();
    if (qobject_cast<QTextEdit*>(p) || qobject_cast<QPlainTextEdit*>(p)) return p;
  }
  return nullptr;
}

}  // namespace

FindDialog::FindDialog(QWidget* owner) : QDialog(owner) {
  setObjectName("FindDialog1");
  setWindowTitle("查找");
  auto* label = new QLabel("查找内容(&N):", this);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("FindText");
  label->setBuddy(edit_);
  auto* next = new QPushButton("查找下一个(&F)", this);
  next->setObjectName("FindNextButton");
  next->setDefault(true);
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("FindCancelButton");
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(edit_, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(next);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(row, 1);
  layout->addLayout(buttons);
  edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QString(16, QChar(0x4E2D))));
  connect(next, &QPushButton::clicked, this, &FindDialog::FindNext);
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
  connect(edit_, &QLineEdit::textChanged, this, [next](const QString& t) { next->setEnabled(!t.isEmpty()); });
  next->setEnabled(false);
}

QString FindDialog::FindText() const { return edit_->text(); }

EditActions::EditActions(QWidget* window) : QObject(window), window_(window) {
  menu_ = new QMenu(window);
  menu_->setObjectName("PopupMenu1");
  cut_ = menu_->addAction(EditIcon("edit-cut", "edit-cut.svg"), "剪切");
  cut_->setObjectName("EditCut1");
  cut_->setShortcut(QKeySequence::Cut);
  copy_ = menu_->addAction(EditIcon("edit-copy", "edit-copy.svg"), "复制");
  copy_->setObjectName("EditCopy1");
  copy_->setShortcut(QKeySequence::Copy);
  paste_ = menu_->addAction(EditIcon("edit-paste", "edit-paste.svg"), "粘帖");
  paste_->setObjectName("EditPaste1");
  paste_->setShortcut(QKeySequence::Paste);
  menu_->addSeparator();
  delete_ = menu_->addAction(EditIcon("edit-delete", "edit-delete.svg"), "删除");
  delete_->setObjectName("EditDelete1");
  delete_->setShortcut(QKeySequence::Delete);
  selectAll_ = menu_->addAction(EditIcon("edit-select-all", "edit-select-all.svg"), "全选");
  selectAll_->setObjectName("EditSelectAll1");
  selectAll_->setShortcut(QKeySequence::SelectAll);
  menu_->addSeparator();
  // The menu only shows the shortcuts; the edit controls handle the keys.
  for (QAction* a : menu_->actions()) a->setShortcutContext(Qt::WidgetShortcut);
  connect(menu_, &QMenu::aboutToShow, this, &EditActions::UpdateMenu);

  auto run = [this](auto lineOp, auto textOp, auto plainOp) {
    QWidget* w = FocusedEdit();
    if (auto* e = qobject_cast<QLineEdit*>(w)) lineOp(e);
    else if (auto* t = qobject_cast<QTextEdit*>(w)) textOp(t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) plainOp(p);
  };
  connect(cut_, &QAction::triggered, this, [run] {
    run([](QLineEdit* e) { e->cut(); }, [](QTextEdit* t) { t->cut(); }, [](QPlainTextEdit* p) { p->cut(); });
  });
  connect(copy_, &QAction::triggered, this, [run] {
    run([](QLineEdit* e) { e->copy(); }, [](QTextEdit* t) { t->copy(); }, [](QPlainTextEdit* p) { p->copy(); });
  });
  connect(paste_, &QAction::triggered, this, [run] {
    run([](QLineEdit* e) { e->paste(); }, [](QTextEdit* t) { t->paste(); }, [](QPlainTextEdit* p) { p->paste(); });
  });
  connect(delete_, &QAction::triggered, this, [run] {
    run([](QLineEdit* e) { e->del(); }, [](QTextEdit* t) { t->textCursor().removeSelectedText(); },
        [](QPlainTextEdit* p) { p->textCursor().removeSelectedText(); });
  });
  connect(selectAll_, &QAction::triggered, this, [run] {
    run([](QLineEdit* e) { e->selectAll(); }, [](QTextEdit* t) { t->selectAll(); },
        [](QPlainTextEdit* p) { p->selectAll(); });
  });

  auto* find = new QShortcut(QKeySequence::Find, window);
  find->setObjectName("SearchFind1");
  connect(find, &QShortcut::activated, this, &EditActions::ShowFind);
  auto* findNext = new QShortcut(QKeySequence(Qt::Key_F3), window);
  findNext->setObjectName("SearchFindNext1");
  connect(findNext, &QShortcut::activated, this, [this] {
    if (!finder_ || finder_->FindText().isEmpty()) ShowFind();
    else {
      target_ = FocusedEdit() ? FocusedEdit() : target_.data();
      FindNext();
    }
  });
}

QWidget* EditActions::FocusedEdit() const {
  QWidget* w = QApplication::focusWidget();
  if (!w || w->window() != window_) return nullptr;
  return EditOf(w);
}

void EditActions::AttachRichEditor(QTextEdit* editor) {
  editor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& pos) {
    editor->setFocus(Qt::PopupFocusReason);
    menu_->popup(editor->viewport()->mapToGlobal(pos));
  });
  const struct {
    Qt::Key key;
    int which;
  } formats[] = {{Qt::Key_B, 0}, {Qt::Key_I, 1}, {Qt::Key_U, 2}, {Qt::Key_T, 3}};
  for (const auto& f : formats) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | f.key), editor);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, editor, which = f.which] { ToggleFormat(editor, which); });
  }
}

void EditActions::ToggleFormat(QTextEdit* editor, int which) {
  QTextCursor cursor = editor->textCursor();
  QTextCharFormat current = cursor.charFormat();
  QTextCharFormat change;
  switch (which) {
    case 0: change.setFontWeight(current.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold); break;
    case 1: change.setFontItalic(!current.fontItalic()); break;
    case 2: change.setFontUnderline(!current.fontUnderline()); break;
    case 3: change.setFontStrikeOut(!current.fontStrikeOut()); break;
  }
  // Without a selection the format applies to what is typed next.
  editor->mergeCurrentCharFormat(change);
}

void EditActions::UpdateMenu() {
  QWidget* w = FocusedEdit();
  bool selection = false, editable = false;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    selection = e->hasSelectedText();
    editable = !e->isReadOnly();
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    selection = t->textCursor().hasSelection();
    editable = !t->isReadOnly();
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    selection = p->textCursor().hasSelection();
    editable = !p->isReadOnly();
  }
  cut_->setEnabled(selection && editable);
  copy_->setEnabled(selection);
  paste_->setEnabled(editable && ClipboardHasText());
  delete_->setEnabled(selection && editable);
  selectAll_->setEnabled(w != nullptr);
}

void EditActions::ShowFind() {
  if (QWidget* w = FocusedEdit()) target_ = w;
  if (!finder_) {
    finder_ = new FindDialog(window_);
    connect(finder_, &FindDialog::FindNext, this, &EditActions::FindNext);
  }
  finder_->show();
  finder_->raise();
  finder_->activateWindow();
  finder_->Edit()->setFocus();
  finder_->Edit()->selectAll();
}

bool EditActions::FindNext() {
  QString what = finder_ ? finder_->FindText() : QString();
  QWidget* w = target_.data();
  if (what.isEmpty() || !w) return false;
  bool found = false;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    int from = e->hasSelectedText() ? e->selectionStart() + e->selectedText().size() : e->cursorPosition();
    int at = e->text().indexOf(what, from, Qt::CaseInsensitive);
    if ((found = at >= 0)) e->setSelection(at, what.size());
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    found = t->find(what);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    found = p->find(what);
  }
  if (!found) {
    QMessageBox box(QMessageBox::Information, "查找", QString("找不到\"%1\"").arg(what), QMessageBox::Ok,
                    finder_ && finder_->isVisible() ? static_cast<QWidget*>(finder_) : window_);
    box.setObjectName("NotFoundBox");
    box.exec();
  }
  return found;
}
