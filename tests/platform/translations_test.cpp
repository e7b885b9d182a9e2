// Qt's own texts speak Chinese: the buttons of message and input boxes and
// the file dialog, as a clerk sees them on a Chinese desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/translations.h"

namespace {

// findChildren searches all descendants, so the buttons inside a dialog's button box are included.
QStringList ButtonTexts(QWidget* dialog) {
  QStringList texts;
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) texts << b->text();
  return texts;
}

QStringList LabelTexts(QWidget* dialog) {
  QStringList texts;
  for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
  return texts;
}

}  // namespace

TEST(ChineseQtTexts, MessageInputAndFileDialogsReadInChinese) {
  // The translations are also installed in main. Asserting the result here makes the test fail at
  // the cause if they cannot be loaded.
  ASSERT_TRUE(InstallChineseQtTranslations(*qApp));

  QMessageBox box(QMessageBox::Warning, "Vellumark", "text", QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8("确定"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("取消"));

  QInputDialog input;
  input.setLabelText("prompt");
  // The dialog is shown before its buttons are collected and hidden right after.
  input.show();
  QStringList inputButtons = ButtonTexts(&input);
  input.hide();
  EXPECT_TRUE(inputButtons.contains(QString::fromUtf8("确定"))) << inputButtons.join('|').toStdString();
  EXPECT_TRUE(inputButtons.contains(QString::fromUtf8("取消"))) << inputButtons.join('|').toStdString();

  QFileDialog files(nullptr);
  // With the native dialog turned off, Qt builds its own widgets, so the labels can be found as
  // QLabel children.
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setFileMode(QFileDialog::ExistingFile);
  files.setAcceptMode(QFileDialog::AcceptOpen);
  // This is the title Qt gives an open dialog for an existing file.
  EXPECT_EQ(files.windowTitle(), QString::fromUtf8("打开"));
  const QStringList labels = LabelTexts(&files);
  EXPECT_TRUE(labels.contains(QString::fromUtf8("查找范围："))) << labels.join('|').toStdString();
}
