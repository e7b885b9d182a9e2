// The text drop: dragged text lands in the field under the pointer.
#include "widgets/textdrop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWindow>

#include "widgets/dragdrop/moledragdrop.h"

namespace {

void DropText(QWidget& window, QPoint at, const QString& text) {
  QMimeData data;
  data.setText(text);
  QWindow* handle = window.windowHandle();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &drop);
}

// A window laid out like the document entry window: a panel holding group
// boxes with a title field, a read-only path field, a combo box, a
// read-only memo, a button and the body editor.
struct EntryWindow {
  QWidget window;
  QFrame* Panel1;
  QLineEdit* Edit7;   // title
  QLineEdit* Edit15;  // read-only path
  QComboBox* ComboBox1;
  QPlainTextEdit* fj;
  QTextEdit* Memo2;
  QPushButton* Button8;
  QGroupBox* group;

  EntryWindow() {
    window.resize(560, 470);
    Panel1 = new QFrame(&window);
    Panel1->setGeometry(0, 0, 560, 470);
    group = new QGroupBox(QStringLiteral("公文标题"), Panel1);
    group->setGeometry(8, 8, 249, 60);
    Edit7 = new QLineEdit(group);
    Edit7->setGeometry(8, 24, 230, 24);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setEditable(true);
    ComboBox1->setGeometry(8, 80, 200, 24);
    fj = new QPlainTextEdit(Panel1);
    fj->setReadOnly(true);
    fj->setGeometry(8, 120, 240, 100);
    Button8 = new QPushButton(QStringLiteral("导入文件"), Panel1);
    Button8->setGeometry(8, 240, 100, 24);
    Edit15 = new QLineEdit(Panel1);
    Edit15->setReadOnly(true);
    Edit15->setGeometry(264, 8, 280, 24);
    Memo2 = new QTextEdit(Panel1);
    Memo2->setGeometry(264, 40, 280, 380);
    InstallTextDrop(Panel1);
    window.show();
  }
};

}  // namespace

TEST(TextDrop, FieldUnderThePointerGetsTheTextReplacingIt) {
  EntryWindow w;
  w.Edit7->setText(QStringLiteral("旧标题"));
  w.Edit15->setText(QStringLiteral("/home/user/旧.docx"));
  w.ComboBox1->setEditText(QStringLiteral("国办"));
  w.fj->setPlainText(QStringLiteral("1.附件"));
  w.Memo2->setPlainText(QStringLiteral("第一行\n第二行"));

  struct Case {
    const char* name;
    QPoint at;
    QString text;
    std::function<QString()> value;
  };
  const std::vector<Case> cases = {
      {"title", QPoint(60, 44), QStringLiteral("关于做好㐀年工作的通知"), [&] { return w.Edit7->text(); }},
      {"read-only path field", QPoint(300, 20), QStringLiteral("/tmp/新文件.txt"), [&] { return w.Edit15->text(); }},
      {"combo box", QPoint(40, 92), QStringLiteral("国发"), [&] { return w.ComboBox1->currentText(); }},
      {"read-only memo", QPoint(60, 160), QStringLiteral("2.名单"), [&] { return w.fj->toPlainText(); }},
      {"body editor", QPoint(400, 200), QStringLiteral("全新的正文\n两行"), [&] { return w.Memo2->toPlainText(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropText(w.window, c.at, c.text);
    EXPECT_EQ(c.value(), c.text);
  }
  // Nothing else changed on the way.
  EXPECT_EQ(w.Edit7->text(), cases[0].text);
  EXPECT_EQ(w.Memo2->toPlainText(), cases[4].text);
}

TEST(TextDrop, DropBesideAnyFieldChangesNothing) {
  EntryWindow w;
  w.Edit7->setText(QStringLiteral("标题"));
  // The panel's background, a group box's caption and a button.
  for (QPoint at : {QPoint(150, 450), QPoint(40, 12), QPoint(40, 250)}) {
    DropText(w.window, at, QStringLiteral("拖入的文字"));
  }
  EXPECT_EQ(w.Edit7->text(), QStringLiteral("标题"));
  EXPECT_EQ(w.group->title(), QStringLiteral("公文标题"));
  EXPECT_EQ(w.Button8->text(), QStringLiteral("导入文件"));
  EXPECT_EQ(w.Memo2->toPlainText(), QString());
}
