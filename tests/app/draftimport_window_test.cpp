// The draft import in the main window: "导入公文…" shows what it recognised
// before the form changes, accepting fills the form and one step undoes
// it; a file that is no draft changes nothing; a file dropped on the form
// asks whether it is a draft or the body.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QUrl>
#include <QWindow>

#include "app/draftimportdialog.h"
#include "app/mainwindow.h"
#include "generation/requestfile.h"
#include "support/draftfiles.h"
#include "support/drops.h"
#include "support/widgettesting.h"

namespace {

std::string FormState(const TForm2& window) { return RequestFileJson(window.CurrentRequest(), nullptr); }

// A draft from another word processor: centred title, recipients, an
// indented body, the authority and the date at the right.
std::string WriteOfficeDraft(const QString& path) {
  WriteDocxDraft(path.toStdString(), {
                                         {"关于做好示例工作的通知", "center", 44, true},
                                         {"各区人民政府：", "left", 32},
                                         {"现将有关事项通知如下。", "both", 32, false, "", 200},
                                         {"特此通知。", "both", 32, false, "", 200},
                                         {"示例市人民政府", "right", 32},
                                         {"2025年11月20日", "right", 32},
                                     });
  return path.toStdString();
}

// Fills the form the clerk had before the import.
void FillForm(TForm2& window) {
  window.Edit7->setText("旧标题");
  window.Edit11->setText("旧主送");
  window.Edit9->setText("市委办公厅");
  window.Memo2->setPlainText("旧正文第一段\n旧正文第二段");
  window.ComboBox13->setCurrentText("秘密");
}

void Settle(const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Drops a file from a file manager on `field`: its URL, and its path as text.
void DropFileOn(QWidget* field, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  data.setText(path);
  DropDataOn(field, data);
}

class DraftImportWindow : public TempDataHome {};

}  // namespace

TEST_F(DraftImportWindow, ShownFieldByFieldThenFilledAndUndoneInOneStep) {
  PutTemplate();
  TForm2 window(session_, ProgramActions(), [] { return QDate(2026, 3, 5); });
  window.show();
  FillForm(window);
  const std::string before = FormState(window);
  EXPECT_FALSE(window.ButtonUndoDraft->isEnabled());
  const QString path = home_.filePath("草稿.docx");
  WriteOfficeDraft(path);

  QStringList rows;
  bool accept = false;
  ModalAnswers answers([&](QDialog* dialog) {
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
      files->selectFile(path);
      dialog->accept();
    } else if (auto* shown = qobject_cast<TDraftImportDialog*>(dialog)) {
      rows.clear();
      for (int r = 0; r < shown->TableFields->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c) cells << shown->TableFields->item(r, c)->text();
        rows << cells.join('|');
      }
      (accept ? shown->ButtonImport : shown->ButtonCancel)->click();
    } else {
      dialog->reject();
    }
  });

  // Cancelled: the form is as it was.
  window.ButtonDraft->click();
  EXPECT_TRUE(rows.contains("1|公文标题|关于做好示例工作的通知|关于做好示例工作的通知")) << rows.join('\n').toStdString();
  EXPECT_TRUE(rows.contains("6|成文日期：月|十一月|2025年11月20日")) << rows.join('\n').toStdString();
  EXPECT_EQ(FormState(window), before);
  EXPECT_FALSE(window.ButtonUndoDraft->isEnabled());

  // Accepted: the draft's fields in the form, the others kept.
  accept = true;
  window.ButtonDraft->click();
  EXPECT_EQ(window.Edit7->text(), "关于做好示例工作的通知");
  EXPECT_EQ(window.Edit11->text(), "各区人民政府");
  EXPECT_EQ(window.Memo2->toPlainText(), "现将有关事项通知如下。\n特此通知。");
  EXPECT_EQ(window.ComboBox10->currentText(), "二○二五年");
  EXPECT_EQ(window.ComboBox11->currentText(), "十一月");
  EXPECT_EQ(window.ComboBox12->currentText(), "二十日");
  EXPECT_EQ(window.Edit9->text(), "市委办公厅");
  EXPECT_EQ(window.ComboBox13->currentText(), "秘密");
  EXPECT_TRUE(answers.boxes.empty());

  // One step back to the form before the import.
  ASSERT_TRUE(window.ButtonUndoDraft->isEnabled());
  window.ButtonUndoDraft->click();
  EXPECT_EQ(FormState(window), before);
  EXPECT_FALSE(window.ButtonUndoDraft->isEnabled());
}

TEST_F(DraftImportWindow, AFileThatIsNoDraftIsReportedAndChangesNothing) {
  PutTemplate();
  TForm2 window(session_, ProgramActions(), [] { return QDate(2026, 3, 5); });
  window.show();
  FillForm(window);
  const std::string before = FormState(window);
  const QString picture = home_.filePath("照片.docx");
  WriteTextDraft(picture.toStdString(), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const QString empty = home_.filePath("空.txt");
  WriteTextDraft(empty.toStdString(), "");
  for (const QString& path : {picture, empty}) {
    ModalAnswers answers;
    window.ImportDraft(path);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(answers.boxes[0].text.startsWith("Cannot open file \"" + path + "\"")) << answers.boxes[0].text.toStdString();
    EXPECT_EQ(answers.dialogs, 0);
    EXPECT_EQ(FormState(window), before);
    EXPECT_FALSE(window.ButtonUndoDraft->isEnabled());
  }
}

TEST_F(DraftImportWindow, ADroppedFileAsksDraftOrBody) {
  PutTemplate();
  TForm2 window(session_, ProgramActions(), [] { return QDate(2026, 3, 5); });
  window.show();
  FillForm(window);
  const QString path = home_.filePath("拖入的草稿.docx");
  WriteOfficeDraft(path);

  DroppedFileUse use = DroppedFileUse::Draft;
  int asked = 0;
  ModalAnswers answers([&](QDialog* dialog) {
    if (auto* question = qobject_cast<TDroppedFileDialog*>(dialog)) {
      ++asked;
      (use == DroppedFileUse::Draft ? question->ButtonDraft
       : use == DroppedFileUse::Body ? question->ButtonBody
                                     : question->ButtonCancel)
          ->click();
    } else if (auto* shown = qobject_cast<TDraftImportDialog*>(dialog)) {
      shown->ButtonImport->click();
    } else {
      dialog->reject();
    }
  });

  // Cancelled: the path lands in no field.
  use = DroppedFileUse::None;
  const std::string before = FormState(window);
  DropFileOn(window.Edit7, path);
  Settle([&] { return asked == 1; });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(FormState(window), before);

  // As a draft: recognised and filled.
  use = DroppedFileUse::Draft;
  DropFileOn(window.Memo2, path);
  Settle([&] { return window.Edit7->text() != "旧标题"; });
  EXPECT_EQ(window.Edit7->text(), "关于做好示例工作的通知");
  EXPECT_EQ(window.Memo2->toPlainText(), "现将有关事项通知如下。\n特此通知。");
  EXPECT_TRUE(window.ButtonUndoDraft->isEnabled());

  // As the body: every paragraph of the file in the body, nothing else.
  use = DroppedFileUse::Body;
  window.Edit7->setText("另一个标题");
  DropFileOn(window.Memo2, path);
  Settle([&] { return window.Memo2->toPlainText().startsWith("关于"); });
  EXPECT_EQ(window.Memo2->toPlainText(),
            "关于做好示例工作的通知\n各区人民政府：\n现将有关事项通知如下。\n特此通知。\n示例市人民政府\n2025年11月20日");
  EXPECT_EQ(window.Edit7->text(), "另一个标题");
  EXPECT_EQ(window.Edit15->text(), path);
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(answers.boxes.empty());
}
