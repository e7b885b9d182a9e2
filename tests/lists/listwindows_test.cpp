// The list editors, the recipient chooser and the attachment window, opened
// from the main window as the user opens them.
#include <gtest/gtest.h>

#include <QFile>

#include <QTemporaryDir>

#include <QAbstractFileIconProvider>
#include <QFileDialog>
#include <QFileInfo>

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "support/keys.h"
#include "support/widgettesting.h"
#include "app/mainwindow.h"
#include "lists/attachmentslots.h"
#include "lists/attachmentwindow.h"
#include "lists/listeditorwindow.h"
#include "lists/recipientchooserwindow.h"
#include "lists/recipients.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "support/gbk.h"

namespace {


// Collects a combo box's item texts in order, so a test can compare the whole list with one
// QStringList; an empty item stays as "" in its place.
QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// The same for a list widget's rows; item(i) is read only for i below count(), so it always
// exists.
QStringList Entries(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

// Each test runs in a fresh data home from TempDataHome, with the template in place and a main
// window built there; the base SetUp must run first so both land in that home.
class ListWindowsTest : public TempDataHome {
 protected:
  void SetUp() override {
    TempDataHome::SetUp();
    PutTemplate();
    // Held only while the window is built, so any modal box the construction raises is answered
    // with ModalAnswers' default instead of blocking; it ends when SetUp returns.
    ModalAnswers quiet;
    // The date supplier is fixed, so nothing the window derives from today changes from run to
    // run.
    window = std::make_unique<TForm2>(session_, TForm2Actions{}, [] { return QDate(2024, 3, 5); });
  }
  // The window is destroyed while the data home it was built on still exists, then the home is
  // torn down.
  void TearDown() override {
    window.reset();
    TempDataHome::TearDown();
  }
  std::unique_ptr<TForm2> window;
};

// Casts the modal dialog a handler receives to the window class the test expects; on a mismatch
// EXPECT_NE records the failure and nullptr comes back.
template <class Dialog>
Dialog* As(QDialog* d) {
  auto* w = qobject_cast<Dialog*>(d);
  EXPECT_NE(w, nullptr);
  return w;
}

}  // namespace

// The full-width comma goes in only when the field already holds text; a unit that itself holds a
// comma is appended whole, a repeat is appended again, and an empty unit still adds the comma
// ("手工输入" + "" gives "手工输入，").
TEST(RecipientComposition, AppendsWithTheFullWidthCommaBetweenUnitsOnly) {
  struct Case { const char *text, *unit, *result; };
  const Case cases[] = {
      {"", "省财政厅", "省财政厅"},
      {"省教育厅", "省财政厅", "省教育厅，省财政厅"},
      {"省教育厅，省财政厅", "省财政厅", "省教育厅，省财政厅，省财政厅"},
      {"各市", "省委，省政府", "各市，省委，省政府"},
      {"手工输入", "", "手工输入，"},
  };
  // The message names the expected result, so a failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(AppendRecipient(G(c.text), G(c.unit)), G(c.result)) << c.result;
}

// Full-width and ASCII commas, 、 and both semicolons split; ASCII and full-width spaces around a
// unit are dropped, as are empty pieces, so "，，、" after a unit adds nothing and empty input gives
// no units.
TEST(Recipients, TypedUnitsSplitAtTheirPunctuation) {
  struct Case { const char* typed; std::vector<const char*> units; };
  const Case cases[] = {
      {"省教育厅，省财政厅、省民政厅；省商务厅", {"省教育厅", "省财政厅", "省民政厅", "省商务厅"}},
      {" 各市,各县; 各区 ", {"各市", "各县", "各区"}},
      {"　市委办公厅　，，、", {"市委办公厅"}},
      {"单一单位", {"单一单位"}},
      {"", {}},
      {"癪皘，甲", {"癪皘", "甲"}},
  };
  // The expected units are put in the same form as the input before comparing.
  for (const auto& c : cases) {
    std::vector<std::string> expected;
    for (const char* unit : c.units) expected.push_back(G(unit));
    EXPECT_EQ(SplitUnits(G(c.typed)), expected) << c.typed;
  }
}

// Slots 0, 2 and 6 have names, so the list is a, c, g; only c has a file, and /p3 moves with it to
// index 1, while /p2 and /p10, having no name, are dropped.
TEST(AttachmentLists, AnAttachmentIsANamedSlotAndItsFileGoesWithIt) {
  AttachmentSlots s;
  s.names[0] = "a";
  s.names[2] = "c";
  s.paths[2] = "/p3";
  s.paths[1] = "/p2";   // a file whose name was cleared: no attachment
  s.paths[9] = "/p10";  // likewise
  s.names[6] = "g";     // a name without a file: listed in the note only
  AttachmentLists lists = ListsFromSlots(s);
  EXPECT_EQ(lists.names, std::vector<std::string>({"a", "c", "g"}));
  EXPECT_EQ(lists.paths, std::vector<std::string>({"", "/p3", "", "", "", "", "", "", "", ""}));
  // Reopened, the attachments stand in slots 1 to 3, each with its own file.
  AttachmentSlots again = SlotsFromLists(lists.names, lists.paths);
  EXPECT_EQ(again.names[1], "c");
  EXPECT_EQ(again.paths[1], "/p3");
  EXPECT_EQ(again.names[2], "g");
  EXPECT_EQ(again.paths[2], "");
  // With no names at all the path list still has ten entries, all empty.
  AttachmentLists empty = ListsFromSlots(AttachmentSlots{});
  EXPECT_TRUE(empty.names.empty());
  EXPECT_EQ(empty.paths, std::vector<std::string>(10));
  // Only the folder and the last extension are removed, so "名单.v2.txt" keeps ".v2".
  EXPECT_EQ(NameFromFilePath("/home/u/工作方案.docx"), "工作方案");
  EXPECT_EQ(NameFromFilePath("/home/u/名单.v2.txt"), "名单.v2");
}

// ---- list editors ----

TEST_F(ListWindowsTest, AgencyCodeEditorSavesOnOkAndTheBoxIsReloaded) {
  // The file is written with LF only; the editor must show it the same as a CRLF file.
  Put("kvx.ini.jg", G("京政发\n京政办\n"));  // LF only reads the same
  // Typed text set before the editor opens, to check that reloading the box keeps it.
  window->ComboBox1->setEditText("typed");
  QString shownCaption, shownPrompt, loaded;
  // Runs when the editor is shown modally: records what it shows, then enters a list with a blank
  // line and presses Button1 to save.
  ModalAnswers answers([&](QDialog* d) {
    auto* editor = As<TForm18>(d);
    shownCaption = editor->windowTitle();
    shownPrompt = editor->Label1->text();
    loaded = editor->Memo1->toPlainText();
    editor->Memo1->setPlainText("京政发\n\n京政函\n");
    editor->Button1->click();
  });
  // Afterwards the file holds CRLF after every line, the blank line survives as an empty item, and
  // the box's edit text is still "typed".
  window->Button6->click();
  EXPECT_EQ(shownCaption, "常用机关代字设置");
  EXPECT_EQ(shownPrompt, "请输入常用机关代字：");
  EXPECT_EQ(loaded, "京政发\n京政办\n");
  EXPECT_EQ(ReadFileBytes(KvxFile("kvx.ini.jg")), G("京政发\r\n\r\n京政函\r\n"));
  EXPECT_EQ(Items(window->ComboBox1), QStringList({"京政发", "", "京政函"}));
  EXPECT_EQ(window->ComboBox1->currentText(), "typed");
}

// Button2 closes the editor: neither the file bytes nor the box items change, whatever the memo
// held.
TEST_F(ListWindowsTest, CancellingAnEditorChangesNothing) {
  Put("kvx.ini.jg", G("京政发\r\n"));
  ModalAnswers answers([&](QDialog* d) {
    auto* editor = As<TForm18>(d);
    editor->Memo1->setPlainText("别的\n");
    editor->Button2->click();
  });
  QStringList before = Items(window->ComboBox1);
  window->Button6->click();
  EXPECT_EQ(ReadFileBytes(KvxFile("kvx.ini.jg")), G("京政发\r\n"));
  EXPECT_EQ(Items(window->ComboBox1), before);
}

// There is no kvx.ini.qf yet: the editor opens empty, shows no message, and OK creates the file.
TEST_F(ListWindowsTest, SignerEditorStartsEmptyWithoutAListAndCreatesItOnOk) {
  QString caption;
  ModalAnswers answers([&](QDialog* d) {
    auto* editor = As<TForm20>(d);
    caption = editor->windowTitle();
    EXPECT_EQ(editor->Label1->text(), "请输入常用签发人姓名：");
    EXPECT_EQ(editor->Label2->text(), "(以行为单位分隔)");
    EXPECT_EQ(editor->Memo1->toPlainText(), "");
    editor->Memo1->setPlainText("张三\n李四");
    editor->Button1->click();
  });
  window->Button10->click();
  EXPECT_EQ(caption, "常用签发人设置");
  // No list yet is an empty list, not an error.
  EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  // A CRLF follows every line, including the last, which was typed without a newline.
  EXPECT_EQ(ReadFileBytes(KvxFile("kvx.ini.qf")), G("张三\r\n李四\r\n"));
  EXPECT_EQ(Items(window->qfbox), QStringList({"张三", "李四"}));
}

// A folder in the file's place makes the save fail; the error box is answered by the inner
// ModalAnswers, since the outer one is busy with the editor, and the editor closes anyway.
TEST_F(ListWindowsTest, AFailedSaveIsReportedAndTheEditorStillCloses) {
  QDir().mkpath(QString::fromStdString(KvxFile("kvx.ini.qf")));  // a folder where the file belongs
  ModalAnswers answers([&](QDialog* d) {
    auto* editor = As<TForm20>(d);
    editor->Memo1->setPlainText("张三\n");
    ModalAnswers inner;  // the save's error box
    editor->Button1->click();
    EXPECT_EQ(inner.boxes.size(), 1u);
    if (!inner.boxes.empty())
      EXPECT_TRUE(inner.boxes[0].text.startsWith("Cannot create file \"" + QString::fromStdString(KvxFile("kvx.ini.qf"))));
    EXPECT_FALSE(editor->isVisible());
  });
  window->Button10->click();
  // Only the editor reached the outer handler; the error box was taken by the inner one.
  EXPECT_EQ(answers.dialogs, 1);
}

// ---- recipient chooser ----

TEST_F(ListWindowsTest, RecipientChooserComposesTheFieldWithTheFullWidthComma) {
  Put("kvx.ini.fs", G("省财政厅\r\n省委，省政府\r\n"));
  window->Edit11->setText("省教育厅");
  {
  // This handler lives only inside the block, so the 抄送 chooser opened below reaches its own
  // handler alone.
  ModalAnswers answers([&](QDialog* d) {
    auto* chooser = As<TForm21>(d);
    EXPECT_EQ(chooser->windowTitle(), "选择主送单位");
    EXPECT_EQ(chooser->Label1->text(), "主送单位如下：");
    EXPECT_EQ(chooser->Button1->toolTip(), "添加为主送单位");
    EXPECT_EQ(chooser->Memo1->toPlainText(), "省教育厅");
    // "<<" stays disabled until a row is chosen; ListBox1Click copies the row into Memo2 and
    // enables it.
    EXPECT_FALSE(chooser->Button1->isEnabled());
    EXPECT_EQ(Entries(chooser->ListBox1), QStringList({"省财政厅", "省委，省政府"}));
    chooser->Button1->click();  // nothing selected: nothing happens
    EXPECT_EQ(chooser->Memo1->toPlainText(), "省教育厅");
    chooser->ListBox1->setCurrentRow(0);
    chooser->ListBox1Click();
    EXPECT_TRUE(chooser->Button1->isEnabled());
    EXPECT_EQ(chooser->Memo2->toPlainText(), "省财政厅");
    // Each press appends once, so the unit appears twice; the double-clicked row 1 is appended
    // whole although it holds a comma.
    chooser->Button1->click();
    chooser->Button1->click();
    chooser->ListBox1->setCurrentRow(1);
    emit chooser->ListBox1->itemDoubleClicked(chooser->ListBox1->item(1));
    chooser->Button5->click();
  });
  window->Button7->click();
  }
  EXPECT_EQ(window->Edit11->text(), "省教育厅，省财政厅，省财政厅，省委，省政府");

  // 抄送, confirmed with an empty memo, empties the field.
  window->Edit9->setText("市委办公厅");
  // Main-window Button2 opens the 抄送 chooser; confirming with Memo1 emptied writes an empty field.
  ModalAnswers copy([&](QDialog* d) {
    auto* chooser = As<TForm21>(d);
    EXPECT_EQ(chooser->windowTitle(), "选择抄送单位");
    EXPECT_EQ(chooser->Label1->text(), "抄送单位如下：");
    EXPECT_EQ(chooser->Button1->toolTip(), "添加为抄送单位");
    chooser->Memo1->clear();
    chooser->Button5->click();
  });
  window->Button2->click();
  EXPECT_EQ(window->Edit9->text(), "");
}

// Adding (Button2), changing (Button6) and deleting (Button3) each rewrite kvx.ini.fs at once, and
// Button4 closes without touching Edit9, yet the file keeps every change.
TEST_F(ListWindowsTest, RecipientListIsSavedOnEveryChangeEvenWhenCancelled) {
  Put("kvx.ini.fs", G("甲\r\n乙\r\n丙\r\n"));
  window->Edit9->setText("原文");
  ModalAnswers answers([&](QDialog* d) {
    auto* chooser = As<TForm21>(d);
    {
      // Checks the input box's title, its label with trailing spaces and the 255 limit; "丁、 戊；"
      // splits into 丁 and 戊, appended after 丙.
      ModalAnswers input([](QDialog* box) {
        auto* dialog = As<QInputDialog>(box);
        EXPECT_EQ(dialog->windowTitle(), "预定义常用发送单位");
        EXPECT_EQ(dialog->labelText(), "请输入单位名称(多单位用标点隔开)：             ");
        EXPECT_EQ(dialog->findChild<QLineEdit*>()->maxLength(), 255);
        dialog->setTextValue("丁、 戊；");  // two units
        dialog->accept();
      });
      chooser->Button2->click();
    }
    EXPECT_EQ(ReadFileBytes(KvxFile("kvx.ini.fs")), G("甲\r\n乙\r\n丙\r\n丁\r\n戊\r\n"));
    {
      // The default answer cancels the input; the file is removed first, so its reappearance shows
      // the list was written again with nothing added.
      ModalAnswers input;  // the input box is cancelled: the list is still written
      QFile::remove(QString::fromStdString(KvxFile("kvx.ini.fs")));
      chooser->Button2->click();
    }
    EXPECT_EQ(ReadFileBytes(KvxFile("kvx.ini.fs")), G("甲\r\n乙\r\n丙\r\n丁\r\n戊\r\n"));
    // Row 1 is chosen and copied to Memo2; Button6 replaces that row with Memo2's text.
    chooser->ListBox1->setCurrentRow(1);
    chooser->ListBox1Click();
    chooser->Memo2->setPlainText("乙改");
    chooser->Button6->click();
    EXPECT_EQ(ReadFileBytes(KvxFile("kvx.ini.fs")), G("甲\r\n乙改\r\n丙\r\n丁\r\n戊\r\n"));
    // Row 0 is deleted, and the rows below move up.
    chooser->ListBox1->setCurrentRow(0);
    chooser->Button3->click();
    EXPECT_EQ(ReadFileBytes(KvxFile("kvx.ini.fs")), G("乙改\r\n丙\r\n丁\r\n戊\r\n"));
    // After a deletion nothing is selected: "<<" and "修改" do nothing.
    EXPECT_EQ(chooser->Memo2->toPlainText(), "乙改");
    // With no row selected both do nothing: Memo1 keeps 原文 and the file is unchanged.
    chooser->Button1->click();
    chooser->Button6->click();
    EXPECT_EQ(chooser->Memo1->toPlainText(), "原文");
    EXPECT_EQ(ReadFileBytes(KvxFile("kvx.ini.fs")), G("乙改\r\n丙\r\n丁\r\n戊\r\n"));
    // Button4 leaves the chooser, so Edit9 keeps 原文.
    chooser->Button4->click();
  });
  window->Button2->click();
  EXPECT_EQ(window->Edit9->text(), "原文");
}

// Moving the selection with the keys copies the new row into Memo2 as a click does, so Button6
// changes the row the keys reached.
TEST_F(ListWindowsTest, ArrowKeysCopyTheNewlySelectedUnitSoThatEditingChangesIt) {
  Put("kvx.ini.fs", G("甲\r\n乙\r\n丙\r\n"));
  ModalAnswers answers([&](QDialog* d) {
    auto* chooser = As<TForm21>(d);
    chooser->ListBox1->setFocus();
    chooser->ListBox1->setCurrentRow(0);
    chooser->ListBox1Click();
    EXPECT_EQ(chooser->Memo2->toPlainText(), "甲");
    // Two downs from row 0 reach row 2, 丙.
    PressKey(chooser->ListBox1, Qt::Key_Down);
    PressKey(chooser->ListBox1, Qt::Key_Down);
    EXPECT_EQ(chooser->ListBox1->currentRow(), 2);
    EXPECT_EQ(chooser->Memo2->toPlainText(), "丙");
    EXPECT_TRUE(chooser->Button1->isEnabled());
    chooser->Memo2->setPlainText("丙改");
    chooser->Button6->click();
    PressKey(chooser->ListBox1, Qt::Key_Up);
    EXPECT_EQ(chooser->Memo2->toPlainText(), "乙");
    // Edit11 was empty in the fresh window, so appending 乙 leaves just "乙" with no comma.
    chooser->Button1->click();
    chooser->Button5->click();
  });
  window->Button7->click();
  EXPECT_EQ(ReadFileBytes(KvxFile("kvx.ini.fs")), G("甲\r\n乙\r\n丙改\r\n"));
  EXPECT_EQ(window->Edit11->text(), "乙");
}

// With the file missing the chooser opens with no rows and no message; the first added unit
// creates it.
TEST_F(ListWindowsTest, UnreadableRecipientListOpensEmptyAndIsCreatedOnTheNextChange) {
  QFile::remove(QString::fromStdString(KvxFile("kvx.ini.fs")));
  ModalAnswers answers([&](QDialog* d) {
    auto* chooser = As<TForm21>(d);
    EXPECT_EQ(chooser->ListBox1->count(), 0);
    ModalAnswers input([](QDialog* box) {
      As<QInputDialog>(box)->setTextValue("省审计厅");
      box->accept();
    });
    chooser->Button2->click();
    chooser->Button5->click();
  });
  window->Button7->click();
  EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  EXPECT_EQ(ReadFileBytes(KvxFile("kvx.ini.fs")), G("省审计厅\r\n"));
}

// ---- attachments ----

TEST_F(ListWindowsTest, AttachmentWindowListsExactlyWhatWillBeAttached) {
  {
  // Checks the slot widgets' object names and that the file fields are read-only, then fills slots
  // 0 and 2 and presses the default Button11.
  ModalAnswers answers([&](QDialog* d) {
    auto* form = As<TForm5>(d);
    EXPECT_EQ(form->windowTitle(), "添加附件");
    EXPECT_EQ(form->names[0]->objectName(), "e1");
    EXPECT_EQ(form->paths[1]->objectName(), "e22");
    EXPECT_EQ(form->paths[9]->objectName(), "e100");
    EXPECT_EQ(form->browse[9]->objectName(), "Button10");
    EXPECT_EQ(form->clear[9]->text(), "清除");
    EXPECT_TRUE(form->paths[0]->isReadOnly());
    EXPECT_TRUE(form->Button11->isDefault());
    form->names[0]->setText("工作方案");
    form->paths[0]->setText("/home/u/工作方案.docx");
    form->names[2]->setText("分工表");
    form->paths[2]->setText("/home/u/分工表.txt");
    form->Button11->click();
  });
  window->Button9->click();
  }
  EXPECT_EQ(window->fj->toPlainText(), "工作方案\n分工表");
  // fj2 always holds ten lines; slot 2's file sits at index 1 beside its name, as the slots are
  // compacted.
  QStringList paths = window->fj2->toPlainText().split('\n');
  ASSERT_EQ(paths.size(), 10);
  EXPECT_EQ(paths[0], "/home/u/工作方案.docx");
  EXPECT_EQ(paths[1], "/home/u/分工表.txt");
  DocumentRequest r = window->CurrentRequest();
  EXPECT_EQ(r.attachmentNames.size(), 2u);
  EXPECT_EQ(r.attachmentPaths[1], std::string("/home/u/分工表.txt"));  // file-system bytes (UTF-8)

  // Reopened, the second attachment stands in slot 2 with its own file.
  // Cancelling leaves both lists as they were.
  {
  ModalAnswers again([&](QDialog* d) {
    auto* form = As<TForm5>(d);
    EXPECT_EQ(form->names[1]->text(), "分工表");
    EXPECT_EQ(form->paths[1]->text(), "/home/u/分工表.txt");
    EXPECT_EQ(form->names[2]->text(), "");
    EXPECT_EQ(form->paths[2]->text(), "");
    // Button12 cancels, so the edit in slot 5 is dropped.
    form->names[5]->setText("改了");
    form->Button12->click();
  });
  window->Button9->click();
  }
  EXPECT_EQ(window->fj->toPlainText(), "工作方案\n分工表");
  EXPECT_EQ(window->fj2->toPlainText().split('\n'), paths);

  // The user clears both names (the file fields cannot be typed in) and
  // confirms: the list is empty, and so is every file the run would read.
  {
  // The file fields stay filled, but with their names cleared no file is attached.
  ModalAnswers cleared([&](QDialog* d) {
    auto* form = As<TForm5>(d);
    form->names[0]->clear();
    form->names[1]->clear();
    EXPECT_FALSE(form->paths[0]->text().isEmpty());
    form->Button11->click();
  });
  window->Button9->click();
  }
  EXPECT_EQ(window->fj->toPlainText(), "");
  // Nine newlines are ten empty paths.
  EXPECT_EQ(window->fj2->toPlainText(), QString(9, '\n'));
  r = window->CurrentRequest();
  EXPECT_EQ(r.attachmentNames.size(), 0u);
  for (const auto& path : r.attachmentPaths) EXPECT_EQ(path, "");

  // "清除" empties a slot, name and file; the other keeps its place.
  {
  // "清除" empties slot 0's name and file; on confirm 名单 becomes the first attachment.
  ModalAnswers set([&](QDialog* d) {
    auto* form = As<TForm5>(d);
    form->names[0]->setText("方案");
    form->paths[0]->setText("/home/u/方案.docx");
    form->names[1]->setText("名单");
    form->paths[1]->setText("/home/u/名单.docx");
    form->clear[0]->click();
    EXPECT_EQ(form->names[0]->text(), "");
    EXPECT_EQ(form->paths[0]->text(), "");
    form->Button11->click();
  });
  window->Button9->click();
  }
  EXPECT_EQ(window->fj->toPlainText(), "名单");
  EXPECT_EQ(window->fj2->toPlainText().split('\n')[0], "/home/u/名单.docx");
}

TEST_F(ListWindowsTest, ChoosingAFileForAnUnnamedSlotNamesItAfterTheFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("实施方案.docx");
  // An empty file, so the dialog can select it and report its type.
  QFile(file).open(QIODevice::WriteOnly);
  TForm5 form(window.get());
  form.names[1]->setText("已有名称");
  // Slot 0 has no name and takes the file's base name; slot 1 keeps the name it has.
  for (int k : {0, 1}) {
    ModalAnswers pick([&](QDialog* d) {
      auto* dialog = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      // Chinese throughout: the filters and the type column.
      EXPECT_EQ(dialog->nameFilters(),
                QStringList({"Word文档 (*.doc *.docx)", "文本文档 (*.txt)", "所有文件 (*)"}));
      ASSERT_NE(dialog->iconProvider(), nullptr);
      EXPECT_EQ(dialog->iconProvider()->type(QFileInfo(dir.path())), "文件夹");
      EXPECT_EQ(dialog->iconProvider()->type(QFileInfo(file)), "DOCX 文件");
      dialog->selectFile(file);
      static_cast<QDialog*>(dialog)->accept();
    });
    // Opens the file dialog for slot k, answered by the handler above.
    form.BrowseClick(k);
  }
  EXPECT_EQ(form.paths[0]->text(), file);
  EXPECT_EQ(form.names[0]->text(), "实施方案");
  EXPECT_EQ(form.paths[1]->text(), file);
  EXPECT_EQ(form.names[1]->text(), "已有名称");
}

// Collapsed, only slots 0 to 2 are visible; expanded, all ten are, and toggling returns to the
// same two heights.
TEST_F(ListWindowsTest, AttachmentWindowOpensCollapsedAndTogglesToAllTenSlots) {
  TForm5 form(window.get());
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.SpeedButton1->text(), "↓展开↓");
  EXPECT_FALSE(form.Expanded());
  for (int k = 0; k < 10; ++k) EXPECT_EQ(form.names[k]->isVisible(), k < 3) << k;
  int collapsed = form.height();
  form.SpeedButton1->click();
  QApplication::processEvents();
  EXPECT_EQ(form.SpeedButton1->text(), "↑收回↑");
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(form.paths[k]->isVisible()) << k;
  int expanded = form.height();
  EXPECT_GT(expanded, collapsed * 2);
  form.SpeedButton1->click();
  QApplication::processEvents();
  EXPECT_EQ(form.SpeedButton1->text(), "↓展开↓");
  EXPECT_EQ(form.height(), collapsed);
  form.SpeedButton1->click();
  QApplication::processEvents();
  EXPECT_EQ(form.SpeedButton1->text(), "↑收回↑");
  EXPECT_EQ(form.height(), expanded);
  // Tab order: name, path, browse button of each slot in turn.
  auto next = [](QWidget* w) {
    do w = w->nextInFocusChain();
    while (w->focusPolicy() == Qt::NoFocus);
    return w;
  };
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(next(form.names[k]), form.paths[k]) << k;
    EXPECT_EQ(next(form.paths[k]), form.browse[k]) << k;
    EXPECT_EQ(next(form.browse[k]), form.clear[k]) << k;
    // After slot 9's "清除" comes the confirm button, then Button12.
    EXPECT_EQ(next(form.clear[k]), k < 9 ? form.names[k + 1] : static_cast<QWidget*>(form.Button11)) << k;
  }
  EXPECT_EQ(next(form.Button11), form.Button12);
}
