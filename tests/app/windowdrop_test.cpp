// The text drop and the body import in the program's own windows: the
// main window and the attachment window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWindow>

#include "app/mainwindow.h"
#include "lists/attachmentwindow.h"
#include "support/drops.h"
#include "support/widgettesting.h"

namespace {

// Drops `text` from another program on the middle of `field`.
void DropTextOn(QWidget* field, const QString& text) {
  QMimeData data;
  data.setText(text);
  DropDataOn(field, data);
}

class WindowDropTest : public TempDataHome {};

}  // namespace

TEST_F(WindowDropTest, MainWindowFieldUnderThePointerTakesTheText) {
  PutTemplate();
  TForm2 window(session_, ProgramActions(), [] { return QDate(2024, 3, 5); });
  window.show();
  window.Edit7->setText(QStringLiteral("旧标题"));
  window.Edit15->setText(QStringLiteral("/home/user/旧.docx"));
  window.Memo2->setPlainText(QStringLiteral("第一段\n第二段"));
  window.Edit11->setText(QStringLiteral("各省"));

  struct Case {
    const char* name;
    QWidget* field;
    QString text;
    std::function<QString()> value;
  };
  const std::vector<Case> cases = {
      {"title", window.Edit7, QStringLiteral("关于㐀字的通知"), [&] { return window.Edit7->text(); }},
      {"imported-file path", window.Edit15, QStringLiteral("/tmp/拖入.txt"), [&] { return window.Edit15->text(); }},
      {"body", window.Memo2, QStringLiteral("拖入的正文\n第二行"), [&] { return window.Memo2->toPlainText(); }},
      {"secrecy box", window.ComboBox13, QStringLiteral("机密"), [&] { return window.ComboBox13->currentText(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropTextOn(c.field, c.text);
    EXPECT_EQ(c.value(), c.text);
  }
  EXPECT_EQ(window.Edit11->text(), QStringLiteral("各省"));
}

TEST_F(WindowDropTest, AttachmentWindowFieldUnderThePointerTakesTheText) {
  PutTemplate();
  TForm2 owner(session_, ProgramActions(), [] { return QDate(2024, 3, 5); });
  TForm5 form(&owner);
  form.show();
  form.names[0]->setText(QStringLiteral("旧名称"));
  DropTextOn(form.names[0], QStringLiteral("实施方案"));
  DropTextOn(form.paths[1], QStringLiteral("/tmp/方案.docx"));
  EXPECT_EQ(form.names[0]->text(), QStringLiteral("实施方案"));
  EXPECT_EQ(form.paths[1]->text(), QStringLiteral("/tmp/方案.docx"));
  EXPECT_EQ(form.paths[0]->text(), QString());
}

TEST_F(WindowDropTest, ImportButtonReadsTheFileOrShowsTheError) {
  PutTemplate();
  TForm2 window(session_, ProgramActions(), [] { return QDate(2024, 3, 5); });
  window.show();
  window.Memo2->setPlainText(QStringLiteral("用户已输入的正文"));
  const QString bad = home_.filePath(QStringLiteral("坏.docx"));
  {
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a document");
  }
  QString chosen = bad;
  ModalAnswers answers([&](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    files->selectFile(chosen);
    dialog->accept();
  });
  window.Button8->click();
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_EQ(answers.boxes[0].caption, QStringLiteral("Vellumark"));
  EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(answers.boxes[0].text.startsWith(QStringLiteral("Cannot open file \"") + bad)) << answers.boxes[0].text.toStdString();
  EXPECT_EQ(window.Memo2->toPlainText(), QStringLiteral("用户已输入的正文"));

  chosen = home_.filePath(QStringLiteral("好.txt"));
  {
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("导入的正文\n");
  }
  window.Button8->click();
  EXPECT_EQ(answers.boxes.size(), 1u);
  EXPECT_EQ(window.Edit15->text(), chosen);
  EXPECT_EQ(window.Memo2->toPlainText(), QStringLiteral("导入的正文"));
}
