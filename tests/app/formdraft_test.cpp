// The main window keeps its form across closing and starting, clears it with
// "新建", and says where the last document went.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "app/formdraft.h"
#include "app/mainwindow.h"
#include "generation/documentkind.h"
#include "platform/desktopopen.h"
#include "platform/errors.h"
#include "settings/inifile.h"
#include "support/gbk.h"
#include "support/keys.h"
#include "support/widgettesting.h"

namespace {

// Lets the event loop run until `done` or `ms` have passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class FormDraftTest : public TempDataHome {
 protected:
  std::unique_ptr<TForm2> Start() {
    TForm2Actions actions;
    actions.generate = [this](TForm2&, const DocumentRequest& request) {
      made.push_back(request);
      return result;
    };
    return std::make_unique<TForm2>(session_, actions, [] { return QDate(2026, 3, 5); });
  }
  // Fills every field the clerk types in.
  static void FillForm(TForm2& w) {
    w.ComboBox13->setEditText("秘密");
    w.ComboBox14->setEditText("5年");
    w.ComboBox15->setEditText("特急");
    w.copyNumberEdit->setText("12");
    w.ComboBox1->setEditText("示政发");
    w.Edit4->setText("7");
    w.qfbox->setEditText("张三、李四");
    w.jointAuthoritiesEdit->setPlainText("甲局\n乙局");
    w.ComboBox11->setCurrentIndex(5);
    w.Edit7->setText("关于“冬季”安全生产的通知");
    w.Edit11->setText("各区人民政府");
    w.Edit9->setText("市委办公厅");
    w.fj->setPlainText("实施方案\n名单");
    w.fj2->setPlainText("/tmp/方案.docx\n/tmp/名单.txt");
    w.Edit5->setText("联系人：王五");
    w.Memo2->setPlainText("第一段。\n\n  第二段，带\t制表符。");
  }
  std::vector<DocumentRequest> made;
  GenerationResult result = true;
};

}  // namespace

TEST_F(FormDraftTest, TheFormIsSavedAsTypedAndOnClosingAndComesBackAtTheNextStart) {
  PutTemplate();
  Put("kvx.ini.jg", G("示政发\r\n示政办\r\n"));
  DocumentRequest typed;
  {
    ModalAnswers answers;
    auto w = Start();
    w->show();
    FillForm(*w);
    typed = w->CurrentRequest();
    // Saved a moment after the last change, without closing.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(QString::fromStdString(KvxFile("draft.json"))); }, 3000));
    const std::optional<FormDraft> saved = LoadFormDraft(KvxFile("draft.json"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fields.at("title"), "关于“冬季”安全生产的通知");
    EXPECT_EQ(saved->fields.at("body"), "第一段。\n\n  第二段，带\t制表符。");
    // A keystroke just before closing is not lost.
    w->Edit5->setText("联系人：王五，电话 1234");
    typed = w->CurrentRequest();
    w->close();
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  }
  ModalAnswers answers;
  auto w = Start();
  EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  const DocumentRequest back = w->CurrentRequest();
  EXPECT_EQ(back.secrecyLevel, typed.secrecyLevel);
  EXPECT_EQ(back.secrecyPeriod, typed.secrecyPeriod);
  EXPECT_EQ(back.urgency, typed.urgency);
  EXPECT_EQ(back.copyNumber, G("12"));
  EXPECT_EQ(back.agencyCode, G("示政发"));
  EXPECT_EQ(back.serialNumber, "7");
  EXPECT_EQ(back.signers, typed.signers);
  EXPECT_EQ(back.jointAuthorities, typed.jointAuthorities);
  EXPECT_EQ(back.dateMonth, typed.dateMonth);
  // The picked month is picked again, as the barcode record reads it.
  EXPECT_EQ(back.dateMonthIndex, 5);
  EXPECT_EQ(back.title, typed.title);
  EXPECT_EQ(back.mainRecipients, typed.mainRecipients);
  EXPECT_EQ(back.copyRecipients, typed.copyRecipients);
  EXPECT_EQ(back.attachmentNames, typed.attachmentNames);
  EXPECT_EQ(back.attachmentPaths, typed.attachmentPaths);
  EXPECT_EQ(back.note, G("联系人：王五，电话 1234"));
  EXPECT_EQ(back.bodyLines, typed.bodyLines);
}

// The kind belongs to the document: it comes back with the draft, with
// the text of the fields it greys, and "新建" keeps it for the next one.
TEST_F(FormDraftTest, TheKindComesBackWithTheDraftAndNewDocumentKeepsIt) {
  PutTemplate();
  {
    ModalAnswers answers;
    auto w = Start();
    w->show();
    w->Edit7->setText("关于示例工作的通知");
    w->kindBox->setCurrentIndex(w->kindBox->findText("命令格式"));
    w->orderWordBox->setCurrentIndex(w->orderWordBox->findText("命令"));
    w->orderNumberEdit->setText("5");
    w->signerNameEdit->setText("张三");
    w->close();
  }
  auto answers = std::make_unique<ModalAnswers>();
  auto w = Start();
  w->show();
  EXPECT_TRUE(answers->boxes.empty()) << answers->Texts().join("|").toStdString();
  answers.reset();
  EXPECT_EQ(w->kindBox->currentText(), "命令格式");
  EXPECT_TRUE(w->orderNumberEdit->isVisible());
  EXPECT_FALSE(w->Edit7->isEnabled());
  const DocumentRequest back = w->CurrentRequest();
  EXPECT_EQ(back.kind, gen::Kind::Order);
  EXPECT_EQ(back.orderWord, G("命令"));
  EXPECT_EQ(back.orderNumber, "5");
  EXPECT_EQ(back.signerName, G("张三"));
  EXPECT_EQ(w->Edit7->text(), "关于示例工作的通知");
  // Back to the 文件 format: the title typed for it is there.
  w->kindBox->setCurrentIndex(w->kindBox->findText("文件格式"));
  EXPECT_EQ(w->CurrentRequest().title, G("关于示例工作的通知"));
  w->kindBox->setCurrentIndex(w->kindBox->findText("命令格式"));
  QString question;
  PressInNextMessageBox("清空", &question);
  w->newDocumentButton->click();
  EXPECT_FALSE(question.isEmpty());
  EXPECT_EQ(w->kindBox->currentText(), "命令格式");
  EXPECT_EQ(w->orderWordBox->currentText(), "命令");
  EXPECT_EQ(w->orderNumberEdit->text(), "");
  EXPECT_EQ(w->Edit7->text(), "");
  // Picking a kind is no work to lose.
  ModalAnswers quiet;
  w->kindBox->setCurrentIndex(w->kindBox->findText("纪要格式"));
  w->newDocumentButton->click();
  EXPECT_TRUE(quiet.boxes.empty()) << quiet.Texts().join("|").toStdString();
  EXPECT_EQ(w->kindBox->currentText(), "纪要格式");
}

TEST_F(FormDraftTest, ADamagedDraftIsKeptAsideAndSaidInChinese) {
  PutTemplate();
  Put("draft.json", "{\"fields\": {\"title\": 5");
  ModalAnswers answers;
  auto w = Start();
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_TRUE(answers.boxes[0].text.contains("表单草稿")) << answers.boxes[0].text.toStdString();
  EXPECT_TRUE(answers.boxes[0].text.contains("draft.json.damaged")) << answers.boxes[0].text.toStdString();
  EXPECT_EQ(ReadFileBytes(KvxFile("draft.json.damaged")), "{\"fields\": {\"title\": 5");
  EXPECT_EQ(w->Edit7->text(), "");
}

TEST_F(FormDraftTest, NewDocumentAsksBeforeClearingUnmadeWorkAndKeepsTheAgencyCode) {
  PutTemplate();
  Put("kvx.ini.jg", G("示政发\r\n"));
  Put("kvx.ini", G("[jg]\r\n示政发=6\r\n"));
  ModalAnswers* answers = nullptr;
  auto w = Start();
  w->show();
  // An untouched form is cleared without a question.
  {
    ModalAnswers quiet;
    w->newDocumentButton->click();
    EXPECT_TRUE(quiet.boxes.empty());
  }
  FillForm(*w);
  w->ComboBox1->setCurrentIndex(0);
  // Cancelled: the form stays as it is.
  QString question;
  PressInNextMessageBox("取消", &question);
  w->newDocumentButton->click();
  EXPECT_EQ(question, "表单中的内容尚未生成公文。清空表单，开始新的公文吗？");
  EXPECT_EQ(w->Edit7->text(), "关于“冬季”安全生产的通知");
  // Confirmed: everything typed for the document goes, the agency code, its
  // year and the pick lists stay, and the next number is proposed.
  question.clear();
  PressInNextMessageBox("清空", &question);
  w->newDocumentButton->click();
  EXPECT_FALSE(question.isEmpty());
  EXPECT_EQ(w->ComboBox1->currentText(), "示政发");
  EXPECT_EQ(w->ComboBox1->count(), 1);
  EXPECT_EQ(w->Edit1->text(), "2026");
  EXPECT_EQ(w->Edit4->text(), "7");
  for (QLineEdit* e : {w->Edit7, w->Edit11, w->Edit9, w->Edit5, w->copyNumberEdit})
    EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
  for (QComboBox* b : {w->ComboBox13, w->ComboBox14, w->ComboBox15, w->qfbox})
    EXPECT_EQ(b->currentText(), "") << b->objectName().toStdString();
  EXPECT_EQ(w->Memo2->toPlainText(), "");
  EXPECT_EQ(w->fj->toPlainText(), "");
  EXPECT_EQ(w->fj2->toPlainText(), "");
  EXPECT_EQ(w->jointAuthoritiesEdit->toPlainText(), "");
  EXPECT_EQ(w->ComboBox11->currentText(), "三月");
  // The cleared form is what the next start shows.
  w->close();
  ModalAnswers quiet;
  auto again = Start();
  EXPECT_EQ(again->Edit7->text(), "");
  EXPECT_EQ(again->ComboBox1->currentText(), "示政发");
  (void)answers;
}

TEST_F(FormDraftTest, AfterARunTheStatusLineTheRecentListAndTheNextNumber) {
  PutTemplate();
  Put("kvx.ini.jg", G("示政发\r\n"));
  const QString documents = QString::fromStdString(Kvx()) + "/documents";
  QDir().mkpath(documents);
  std::vector<QString> desktop;
  SetDesktopOpener([&](const QString& path) {
    desktop.push_back(path);
    return true;
  });
  ModalAnswers answers;
  auto w = Start();
  w->show();
  EXPECT_FALSE(w->openFolderButton->isEnabled());
  EXPECT_FALSE(w->recentButton->isEnabled());
  FillForm(*w);
  w->ComboBox1->setCurrentIndex(0);
  w->Edit4->setText("7");
  const char* names[] = {"示政发〔2026〕7号 通知.dotx", "示政发〔2026〕8号 通知.dotx"};
  for (int run = 0; run < 2; ++run) {
    const QString written = documents + "/" + names[run];
    QFile(written).open(QIODevice::WriteOnly);
    // The run stored the serial number it used, as a run does.
    IniFile(session_.settingsPath).WriteString("jg", G("示政发"), std::to_string(7 + run));
    result = true;
    result.written = written.toStdString();
    result.serialNumber = std::to_string(7 + run);
    // The desktop could not open the document: the window stays up.
    result.shown = run == 0;
    w->Button5->click();
    EXPECT_EQ(w->statusLabel->text(), "已生成：" + written);
    EXPECT_TRUE(w->openFolderButton->isEnabled());
    // The next number is proposed; the draft is the document just made.
    EXPECT_EQ(w->Edit4->text(), QString::number(8 + run));
    EXPECT_EQ(LoadFormDraft(KvxFile("draft.json"))->fields.at("serialNumber"), std::to_string(7 + run));
    if (run == 0) {
      // Minimised while the word processor shows the document, back after it.
      EXPECT_TRUE(w->isMinimized());
      EXPECT_TRUE(WaitFor([&] { return !w->isMinimized(); }, 6000));
    } else {
      EXPECT_FALSE(w->isMinimized());
    }
  }
  // Nothing new typed since the run: "新建" does not ask.
  EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  w->openFolderButton->click();
  ASSERT_EQ(desktop.size(), 1u);
  EXPECT_EQ(desktop[0], documents);
  // The recent list, newest first, opens a document again, also after a restart.
  w->close();
  auto again = Start();
  EXPECT_EQ(again->Edit4->text(), "8");
  ASSERT_EQ(again->recentMenu->actions().size(), 2);
  EXPECT_EQ(again->recentMenu->actions()[0]->text(), names[1]);
  EXPECT_EQ(again->recentMenu->actions()[1]->text(), names[0]);
  std::vector<std::string> reopened;
  session_.opener = [&](const std::string& path) {
    reopened.push_back(path);
    return true;
  };
  again->recentMenu->actions()[1]->trigger();
  EXPECT_EQ(reopened, std::vector<std::string>{(documents + "/" + names[0]).toStdString()});
  // A document moved away since is said to be gone.
  QFile::remove(documents + "/" + names[1]);
  again->recentMenu->actions()[0]->trigger();
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_TRUE(answers.boxes[0].text.startsWith("文件已不存在")) << answers.boxes[0].text.toStdString();
  SetDesktopOpener({});
}
