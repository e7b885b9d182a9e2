#include "widgets/textdrop.h"

#include <QComboBox>
#include <QMimeData>
#include <QLineEdit>
#include <QValidator>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "widgets/dragdrop/moledragdrop.h"
#include "platform/qtext.h"

namespace {

// The field that `widget` belongs to: the widget itself, or the field it is
// a part of (the edit part of a combo box, the viewport of a memo).
QWidget* FieldOf(QWidget* widget, QWidget* dropArea) {
  for (QWidget* w = widget; w && w != dropArea && !w->isWindow(); w = w->parentWidget()) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (auto* box = qobject_cast<QComboBox*>(edit->parentWidget())) return box;
      return edit;
    }
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) return w;
  }
  return nullptr;
}

}  // namespace

bool DropTextOnField(QWidget* dropArea, QPoint pt, const std::string& text) {
  if (!dropArea) return false;
  QWidget* under = dropArea->childAt(dropArea->mapFromGlobal(pt));
  QWidget* field = FieldOf(under, dropArea);
  if (!field) return false;
  const QString value = FromGbk(text);
  if (auto* box = qobject_cast<QComboBox*>(field)) {
    if (box->isEditable())
      box->setEditText(value);
    else
      box->setCurrentText(value);
  } else if (auto* edit = qobject_cast<QLineEdit*>(field)) {
    // A field that holds only some texts (the number fields) refuses the
    // others, dropped as well as typed.
    QString checked = value;
    int position = 0;
    if (edit->validator() && edit->validator()->validate(checked, position) == QValidator::Invalid) return false;
    edit->setText(value);
  } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
    rich->setPlainText(value);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
    memo->setPlainText(value);
  }
  return true;
}

TMOleDragDrop* InstallTextDrop(QWidget* dropArea) {
  auto* drop = new TMOleDragDrop(dropArea->window());
  drop->OnTextDrop = [dropArea](TMOleDropTarget* sender, const std::string& text) {
    DropTextOnField(dropArea, sender->LastPoint(), text);
  };
  drop->SetDropControl(dropArea);
  return drop;
}

TMOleDragDrop* InstallTextAndFileDrop(QWidget* dropArea,
                                      std::function<void(const std::vector<std::string>& files)> onFiles) {
  TMOleDragDrop* drop = InstallTextDrop(dropArea);
  drop->OnFileDrop = [onFiles](TMOleDropTarget*, const std::vector<std::string>& files) { onFiles(files); };
  // A file manager offers the files' paths as text too: one drop, one use.
  drop->OnDragDrop = [drop](TMOleDropTarget* sender, const QMimeData* data, int, QPoint, int& effect, TFormatEtc&) {
    if (std::vector<std::string> files = DroppedFiles(*data); !files.empty()) {
      drop->OnFileDrop(sender, files);
      return;
    }
    for (const QString& format : data->formats())
      if (DropFormatOf(*data, format) == TDropFormat::Text && !data->data(format).isEmpty()) {
        drop->OnTextDrop(sender, DroppedText(*data, format));
        return;
      }
    effect = DROPEFFECT_NONE;
  };
  return drop;
}
