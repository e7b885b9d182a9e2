#include "app/mainwindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include "app/editactions.h"
#include "support/keys.h"
#include "session/startup.h"
#include "support/widgettesting.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "settings/inifile.h"
#include "settings/settingswindow.h"
#include "support/gbk.h"
#include "widgets/textdrop.h"

namespace {

std::optional<std::string> Bytes(const std::string& path) { return ReadFileBytes(path); }
QDate Fixed(int y, int m, int d) { return QDate(y, m, d); }

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

class MainWindowTest : public TempDataHome {
 protected:
  // A window started on 5 March 2024 whose generation records its requests.
  std::unique_ptr<TForm2> Start(QDate today = Fixed(2024, 3, 5)) {
    TForm2Actions actions;
    actions.generate = [this](TForm2& window, const DocumentRequest& request) {
      requests.push_back(request);
      if (generate) return generate(window, request);
      return true;
    };
    actions.settingsWindow = [this](TForm2&) { ++settingsOpened; };
    actions.bodyImport = [this](TForm2&) { ++imports; };
    return std::make_unique<TForm2>(session_, actions, [today] { return today; });
  }
  std::vector<DocumentRequest> requests;
  std::function<bool(TForm2&, const DocumentRequest&)> generate;
  int settingsOpened = 0;
  int imports = 0;
};

}  // namespace

// ---- start-up ----

TEST_F(MainWindowTest, FirstRunOnACleanAccountCreatesTheListsAndTheTemplate) {
  ASSERT_TRUE(EmbeddedTemplate()) << "this build carries no template document";
  ModalAnswers answers;
  auto w = Start();
  EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  EXPECT_EQ(Bytes(KvxFile("kvx.ini.jg")), "");
  EXPECT_EQ(Bytes(KvxFile("kvx.ini.fs")), "");
  auto carried = *EmbeddedTemplate();
  EXPECT_EQ(Bytes(KvxFile("free.kvx")), std::string(carried));
  EXPECT_GT(carried.size(), 0u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(KvxFile("kvx.ini"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(KvxFile("kvx.ini.qf"))));
  EXPECT_EQ(session_.settingsPath, KvxFile("kvx.ini"));
  EXPECT_EQ(session_.templateFolder, Kvx());
  EXPECT_EQ(w->DataFolderPath(), Kvx());
  EXPECT_EQ(w->ComboBox1->count(), 0);
  EXPECT_TRUE(session_.fontNames.heiti.empty() && session_.fontNames.kaiti.empty() && session_.fontNames.fangsong.empty() &&
              session_.fontNames.xiaobiaosong.empty());
  EXPECT_FALSE(w->CheckBox1->isChecked());
  EXPECT_EQ(w->Button5->text(), "输出到Word >>");
  EXPECT_EQ(w->windowTitle(), "Vellumark");
}

TEST_F(MainWindowTest, ExistingFilesAreKeptAndMissingOnesComeBack) {
  Put("free.kvx", "edited by the user");
  Put("kvx.ini.jg", G("京政发\r\n京政办\r\n"));
  {
    ModalAnswers answers;
    auto w = Start();
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(Items(w->ComboBox1), QStringList({"京政发", "京政办"}));
    EXPECT_EQ(w->ComboBox1->currentText(), "");
    EXPECT_EQ(w->Edit4->text(), "");  // loading the list proposes nothing
  }
  EXPECT_EQ(Bytes(KvxFile("free.kvx")), "edited by the user");
  EXPECT_EQ(Bytes(KvxFile("kvx.ini.fs")), "");
  QFile::remove(QString::fromStdString(KvxFile("kvx.ini.jg")));
  QFile::remove(QString::fromStdString(KvxFile("kvx.ini.fs")));
  ModalAnswers answers;
  auto w = Start();
  EXPECT_EQ(Bytes(KvxFile("kvx.ini.jg")), "");
  EXPECT_EQ(Bytes(KvxFile("kvx.ini.fs")), "");
  EXPECT_EQ(Bytes(KvxFile("free.kvx")), "edited by the user");
}

TEST_F(MainWindowTest, ReadsTheActiveProfilesFontsAndBarcodeSwitch) {
  struct Case {
    const char* ini;
    const char *heiti, *fangsong;
    bool barcode;
  };
  const Case cases[] = {
      {"[kvx]\r\nfwjg=某某市人民政府\r\n[某某市人民政府]\r\nhtzt=黑体\r\nfszt=仿宋_GB2312\r\ndytm=1\r\n", "黑体",
       "仿宋_GB2312", true},
      {"[kvx]\r\nfwjg=甲\r\n[甲]\r\nhtzt=黑体\r\ndytm=0\r\n", "黑体", "", false},
      // A profile name present but empty: no font names.
      {"[kvx]\r\nfwjg=\r\n[]\r\nhtzt=黑体\r\n", "", "", false},
      // No active profile: the section "发文机关标识" is read, and is missing.
      {"", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    PutTemplate();
    Put("kvx.ini", G(c.ini));
    ModalAnswers answers;
    auto w = Start();
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(session_.fontNames.heiti, G(c.heiti));
    EXPECT_EQ(session_.fontNames.fangsong, G(c.fangsong));
    EXPECT_EQ(session_.fontNames.kaiti, "");
    EXPECT_EQ(w->CheckBox1->isChecked(), c.barcode);
    EXPECT_EQ(session_.templateFolder, Kvx());
  }
}

TEST_F(MainWindowTest, StartUpFailureIsReportedAndTheWindowStillOpens) {
  PutTemplate();
  // A list that exists but cannot be read.
  QDir().mkpath(QString::fromStdString(KvxFile("kvx.ini.jg")));
  ModalAnswers answers;
  auto w = Start();
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_EQ(answers.boxes[0].caption, "Vellumark");
  EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(answers.boxes[0].text.toStdString(),
            "Cannot open file \"" + KvxFile("kvx.ini.jg") + "\". Is a directory");
  // The steps after the failure did not run.
  EXPECT_EQ(Items(w->ComboBox1), QStringList({"设置机关代字..."}));
  EXPECT_EQ(w->Edit1->text(), "");
  EXPECT_EQ(w->Edit12->text(), "");
  EXPECT_EQ(session_.settingsPath, KvxFile("kvx.ini"));
}

// The settings file is read last: one that cannot be read is reported, and
// the lists and dates are there all the same.
TEST_F(MainWindowTest, SettingsFileThatIsNotTextStopsNothingElse) {
  PutTemplate();
  Put("kvx.ini.jg", G("京政发\r\n"));
  Put("kvx.ini", std::string("\xFF\xFE[\0k\0v\0x\0]\0", 12));
  ModalAnswers answers;
  auto w = Start();
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_NE(answers.boxes[0].text.toStdString().find("设置文件“" + KvxFile("kvx.ini") + "”不是程序能读的文本文件"),
            std::string::npos)
      << answers.boxes[0].text.toStdString();
  EXPECT_EQ(Items(w->ComboBox1), QStringList({"京政发"}));
  EXPECT_EQ(w->Edit1->text(), "2024");
  EXPECT_EQ(w->Button5->text(), "输出到Word >>");
  EXPECT_EQ(session_.settingsPath, KvxFile("kvx.ini"));
  EXPECT_EQ(session_.templateFolder, Kvx());
  EXPECT_FALSE(w->CheckBox1->isChecked());
}

TEST_F(MainWindowTest, DataFolderThatCannotBeMadeFailsAtItsFirstFile) {
  QFile blocker(home_.filePath("kvx"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ModalAnswers answers;
  auto w = Start();
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_EQ(answers.boxes[0].text.toStdString(),
            "Cannot create file \"" + KvxFile("kvx.ini.jg") + "\". Not a directory");
  EXPECT_TRUE(w->Button5->isEnabled());
}

// ---- controls and defaults ----

TEST_F(MainWindowTest, ControlsCarryTheirItemsCaptionsAndDefaults) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start(Fixed(2024, 3, 5));
  EXPECT_EQ(Items(w->ComboBox13), QStringList({"秘密", "机密", "绝密"}));
  EXPECT_EQ(Items(w->ComboBox14), QStringList({"1年", "2年", "3年", "5年", "10年", "20年", "30年", "长期"}));
  // No profile yet: the one the user makes takes the 2012 layout.
  EXPECT_EQ(Items(w->ComboBox15), QStringList({"特急", "加急"}));
  for (QComboBox* box : {w->ComboBox13, w->ComboBox14, w->ComboBox15, w->ComboBox1})
    EXPECT_EQ(box->currentText(), "") << box->objectName().toStdString();
  QStringList months = Items(w->ComboBox11), days = Items(w->ComboBox12);
  ASSERT_EQ(months.size(), 12);
  ASSERT_EQ(days.size(), 31);
  EXPECT_EQ(months[0], "一月");
  EXPECT_EQ(months[9], "十月");
  EXPECT_EQ(months[11], "十二月");
  EXPECT_EQ(days[9], "十日");
  EXPECT_EQ(days[10], "十一日");
  EXPECT_EQ(days[19], "二十日");
  EXPECT_EQ(days[20], "二十一日");
  EXPECT_EQ(days[30], "三十一日");
  QStringList years = Items(w->ComboBox10);
  EXPECT_EQ(years.front(), "二○○七年");
  EXPECT_EQ(years.back(), "二○二五年");

  // Date defaults for 5 March 2024 on the local clock.
  EXPECT_EQ(w->Edit1->text(), "2024");
  EXPECT_EQ(w->Edit12->text(), "  2024年3月5日印发");
  EXPECT_EQ(w->ComboBox10->currentText(), "二○二四年");
  EXPECT_EQ(w->ComboBox11->currentText(), "三月");
  EXPECT_EQ(w->ComboBox12->currentText(), "五日");

  // Captions, hints and the hidden controls.
  EXPECT_EQ(w->Button6->toolTip(), "设置常用机关代字");
  EXPECT_EQ(w->Button7->toolTip(), "设置主送单位");
  EXPECT_EQ(w->Button2->toolTip(), "设置抄送单位");
  EXPECT_EQ(w->Button9->text(), "添加附件...");
  EXPECT_EQ(w->Button9->toolTip(), "添加新附件");
  EXPECT_EQ(w->Button8->text(), "导入文件");
  EXPECT_EQ(w->Button8->toolTip(), "请选择文档插入");
  EXPECT_EQ(w->Button1->text(), "帮助文档");
  EXPECT_EQ(w->Button3->text(), "系统设置");
  EXPECT_TRUE(w->Button5->isDefault());
  EXPECT_TRUE(w->Button5->font().underline());
  EXPECT_EQ(Items(w->qfbox), QStringList({"设置机关代字..."}));
  EXPECT_EQ(w->Button10->toolTip(), "设置签发人");
  EXPECT_EQ(w->GroupBox10->title(), "打印份数");
  EXPECT_EQ(w->GroupBox11->title(), "签发人");
  EXPECT_EQ(w->CheckBox1->text(), "打印");
  EXPECT_TRUE(w->fj->isReadOnly());
  EXPECT_TRUE(w->Edit15->isReadOnly());
  EXPECT_TRUE(w->Edit12->isReadOnly());
  w->show();
  for (QWidget* hidden : std::initializer_list<QWidget*>{w->Edit12, w->Edit10, w->CheckBox1, w->fj2,
                                                          w->RichEdit1, w->Memo1, w->Button4})
    EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
  for (QWidget* shown : std::initializer_list<QWidget*>{w->ComboBox13, w->Edit4, w->fj, w->Memo2, w->Edit15,
                                                         w->Button5, w->qfbox, w->Button10, w->jointAuthoritiesEdit})
    EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
  QStringList groups;
  for (QGroupBox* g : w->findChildren<QGroupBox*>())
    if (g->isVisible()) groups << g->title();
  for (const char* caption : {"密级和紧急程度", "发文字号", "签发人", "联合发文机关", "成文日期（签发日期）", "公文标题",
                              "主送单位", "抄送单位", "附件", "附注", "正文"})
    EXPECT_TRUE(groups.contains(caption)) << caption;
}

TEST_F(MainWindowTest, SecrecyUrgencyAndCopyNumberLabelsStandAboveTheirBoxes) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start();
  w->resize(1366, 768);
  w->show();
  QApplication::processEvents();
  for (QWidget* field : std::initializer_list<QWidget*>{w->ComboBox13, w->ComboBox14, w->ComboBox15, w->copyNumberEdit}) {
    auto* label = w->findChild<QLabel*>("Label" + field->objectName());
    ASSERT_NE(label, nullptr) << field->objectName().toStdString();
    EXPECT_EQ(label->buddy(), field);
    const QRect box(field->mapTo(w.get(), QPoint()), field->size());
    const QRect text(label->mapTo(w.get(), QPoint()), label->size());
    EXPECT_LE(text.bottom(), box.top()) << label->text().toStdString();
    // The caption's text starts over its box and ends inside it.
    const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
    EXPECT_GE(text.left(), box.left()) << label->text().toStdString();
    EXPECT_LE(text.left() + textWidth, box.right()) << label->text().toStdString();
  }
}

TEST_F(MainWindowTest, TabOrderFollowsTheForm) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start();
  w->show();
  QWidget* expected[] = {w->kindBox, w->ComboBox13, w->ComboBox14, w->ComboBox15, w->copyNumberEdit, w->ComboBox1, w->Button6, w->Edit1,
                         w->Edit4,      w->qfbox,      w->Button10,   w->jointAuthoritiesEdit,     w->ComboBox10, w->ComboBox11, w->ComboBox12, w->sealBox, w->Edit7,  w->Edit11,
                         w->Button7,    w->Edit9,      w->Button2,    w->fj,         w->Button9, w->Edit5,
                         w->Button8,    w->ButtonDraft, w->ButtonUndoDraft, w->Memo2, w->Edit15,     w->Button1,    w->Button3, w->Button5};
  for (size_t i = 1; i < std::size(expected); ++i) {
    QWidget* next = expected[i - 1]->nextInFocusChain();
    // Skip the parts of a control (a combo box's line edit, an editor's viewport).
    while (next && next != expected[i] && (next->focusPolicy() == Qt::NoFocus || !next->isVisible() ||
                                           next->parentWidget() == expected[i - 1] ||
                                           next->parentWidget()->parentWidget() == expected[i - 1]))
      next = next->nextInFocusChain();
    EXPECT_EQ(next, expected[i]) << expected[i - 1]->objectName().toStdString() << " -> "
                                 << expected[i]->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, TabMovesOnFromMultiLineFieldsAndCtrlTabFromTheBodyEditor) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start();
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  // Tab in the joint authorities moves on and types nothing, however often.
  w->jointAuthoritiesEdit->setFocus();
  PressKey(w->jointAuthoritiesEdit, Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(QApplication::focusWidget(), w->ComboBox10);
  for (int i = 0; i < 21; ++i) {
    w->jointAuthoritiesEdit->setFocus();
    PressKey(w->jointAuthoritiesEdit, Qt::Key_Tab, Qt::NoModifier, "\t");
  }
  EXPECT_EQ(w->jointAuthoritiesEdit->toPlainText(), "");
  // Shift+Tab goes back.
  w->jointAuthoritiesEdit->setFocus();
  PressKey(w->jointAuthoritiesEdit, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), w->Button10);
  // The body editor keeps Tab as a character; Ctrl+Tab moves on, and
  // Ctrl+Shift+Tab back.
  w->Memo2->setFocus();
  PressKey(w->Memo2, Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(w->Memo2->toPlainText(), "\t");
  EXPECT_EQ(QApplication::focusWidget(), w->Memo2);
  PressKey(w->Memo2, Qt::Key_Tab, Qt::ControlModifier, "\t");
  EXPECT_EQ(QApplication::focusWidget(), w->Edit15);
  EXPECT_EQ(w->Memo2->toPlainText(), "\t");
  w->Memo2->setFocus();
  PressKey(w->Memo2, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), w->ButtonDraft);  // 撤销导入 is disabled until an import
  // Every multi-line field shows that it has the focus: its frame (the top
  // row, clear of the text cursor) is drawn otherwise.
  for (QWidget* field : std::initializer_list<QWidget*>{w->jointAuthoritiesEdit, w->fj, w->Memo2}) {
    auto frame = [field] { return field->grab().toImage().copy(0, 0, field->width(), 1); };
    w->Edit7->setFocus();
    QApplication::processEvents();
    const QImage unfocused = frame();
    field->setFocus();
    QApplication::processEvents();
    EXPECT_NE(frame(), unfocused) << field->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, NumberFieldsTakeDigitsOnlyTypedPastedOrDropped) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start();
  w->show();
  for (QLineEdit* field : {w->Edit1, w->Edit4, w->Edit10, w->orderNumberEdit}) {
    field->clear();
    Type(field, "a- 1x2.5 ");
    EXPECT_EQ(field->text(), "125") << field->objectName().toStdString();
    Type(field, "\b");
    EXPECT_EQ(field->text(), "12");
    // Chinese typed through an input method is dropped too.
    QInputMethodEvent chinese;
    chinese.setCommitString("中文");
    QApplication::sendEvent(field, &chinese);
    EXPECT_EQ(field->text(), "12");
    // Pasted text that is not digits is refused whole; digits go in.
    for (const char* refused : {"三", "第7号", "7.5", " 7", "７"}) {
      QApplication::clipboard()->setText(QString::fromUtf8(refused));
      field->paste();
      EXPECT_EQ(field->text(), "12") << field->objectName().toStdString() << " " << refused;
    }
    QApplication::clipboard()->setText("34");
    field->paste();
    EXPECT_EQ(field->text(), "1234");
    // A dropped text is refused as a pasted one.
    const QPoint centre = field->mapToGlobal(field->rect().center());
    EXPECT_FALSE(DropTextOnField(w->Panel1, centre, G("三")));
    EXPECT_EQ(field->text(), "1234");
    // Shortcuts still work.
    PressKey(field, Qt::Key_A, Qt::ControlModifier, "\x01");
    EXPECT_EQ(field->selectedText(), "1234");
  }
  // The copy number: digits typed, six at most; pasted letters refused.
  Type(w->copyNumberEdit, "a1b2345678");
  EXPECT_EQ(w->copyNumberEdit->text(), "123456");
  w->copyNumberEdit->clear();
  QApplication::clipboard()->setText("No.12");
  w->copyNumberEdit->paste();
  EXPECT_EQ(w->copyNumberEdit->text(), "");
  // Other fields take everything.
  Type(w->Edit7, "a- 1");
  EXPECT_EQ(w->Edit7->text(), "a- 1");
}

TEST_F(MainWindowTest, EnterInASingleLineFieldRunsTheGenerationAndTheWindowMinimisesAfterIt) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start();
  w->show();
  for (QWidget* field : std::initializer_list<QWidget*>{w->Edit7, w->Edit4, w->ComboBox13->lineEdit(),
                                                         w->ComboBox1->lineEdit()}) {
    size_t before = requests.size();
    w->showNormal();
    PressKey(field, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(requests.size(), before + 1) << field->objectName().toStdString();
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
  }
  // Enter in the body editor starts a new line.
  size_t before = requests.size();
  w->Memo2->setFocus();
  PressKey(w->Memo2, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(requests.size(), before);
  EXPECT_EQ(w->Memo2->document()->blockCount(), 2);

  // A run that does not complete leaves the window as it is; a failed run
  // goes to the error box.
  w->showNormal();
  generate = [](TForm2&, const DocumentRequest&) { return false; };
  w->Button5->click();
  EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
  generate = [](TForm2&, const DocumentRequest&) -> bool { throw VmError("'x' is not a valid integer value"); };
  w->Button5->click();
  EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_EQ(answers.boxes[0].caption, "Vellumark");
  EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(answers.boxes[0].text, "'x' is not a valid integer value");

  w->Button3->click();
  EXPECT_EQ(settingsOpened, 1);
}

// Signers typed or picked from the list join with "、", a name picked twice
// once; the joint authorities one a line, blank lines left out.
// Each kind greys the fields it does not use, keeping their text, and
// shows its own; the request carries the kind, its own fields and none of
// the greyed ones; switching back restores everything typed.
TEST_F(MainWindowTest, SwitchingKindsGreysUnusedFieldsAndKeepsTheirText) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start();
  w->show();
  w->Edit4->setText("12");
  w->Edit7->setText("关于示例工作的通知");
  w->Edit11->setText("各区人民政府");
  w->copyNumberEdit->setText("7");
  w->orderNumberEdit->setText("5");
  w->signerTitleEdit->setText("市长");
  w->signerNameEdit->setText("张三");
  w->meetingNameEdit->setText("常务会议");
  w->presentEdit->setText("李四");
  const struct {
    const char* item;
    gen::Kind kind;
    bool number, title, copyNumber, orderFields, minutesFields;
  } kinds[] = {
      {"命令格式", gen::Kind::Order, false, false, false, true, false},
      {"纪要格式", gen::Kind::Minutes, false, false, true, false, true},
      {"信函格式", gen::Kind::Letter, true, true, true, false, false},
      {"文件格式", gen::Kind::Document, true, true, true, false, false},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.item);
    w->kindBox->setCurrentIndex(w->kindBox->findText(QString::fromUtf8(k.item)));
    EXPECT_EQ(w->Edit4->isEnabled(), k.number);
    EXPECT_EQ(w->Edit7->isEnabled(), k.title);
    EXPECT_EQ(w->Edit11->isEnabled(), k.title);
    EXPECT_EQ(w->copyNumberEdit->isEnabled(), k.copyNumber);
    EXPECT_TRUE(w->Edit4->isVisible());
    EXPECT_EQ(w->orderNumberEdit->isVisible(), k.orderFields);
    EXPECT_EQ(w->presentEdit->isVisible(), k.minutesFields);
    EXPECT_EQ(w->Edit7->text(), QString("关于示例工作的通知"));
    EXPECT_EQ(w->orderNumberEdit->text(), QString("5"));
    w->Button5->click();
    ASSERT_FALSE(requests.empty());
    const DocumentRequest& r = requests.back();
    EXPECT_EQ(r.kind, k.kind);
    EXPECT_EQ(r.title.empty(), !k.title);
    EXPECT_EQ(r.serialNumber.empty(), !k.number);
    EXPECT_EQ(r.orderNumber.empty(), !k.orderFields);
    EXPECT_EQ(r.signerName.empty(), !k.orderFields);
    EXPECT_EQ(r.present.empty(), !k.minutesFields);
    EXPECT_EQ(r.meetingName.empty(), !k.minutesFields);
  }
  EXPECT_EQ(requests.back().title, G("关于示例工作的通知"));
  EXPECT_EQ(requests.back().copyNumber, "7");
}

TEST_F(MainWindowTest, SignersAndJointAuthoritiesReachTheRequest) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start();
  w->show();
  w->qfbox->clear();
  w->qfbox->addItems({"张三", "李四", "王五"});
  struct Step { const char* typed; int picked; const char* shown; };
  const Step steps[] = {
      {"赵六", -1, "赵六"}, {nullptr, 0, "赵六、张三"}, {nullptr, 2, "赵六、张三、王五"}, {nullptr, 0, "赵六、张三、王五"},
      {"", 1, "李四"},
  };
  for (const Step& s : steps) {
    if (s.typed) {
      w->qfbox->lineEdit()->selectAll();
      PressKey(w->qfbox->lineEdit(), Qt::Key_Delete, Qt::NoModifier, "");
      Type(w->qfbox->lineEdit(), QString::fromUtf8(s.typed));
    }
    if (s.picked >= 0) PickFromList(w->qfbox, s.picked);
    EXPECT_EQ(w->qfbox->currentText(), QString::fromUtf8(s.shown));
  }
  w->qfbox->setEditText("张三、 李四、");
  w->jointAuthoritiesEdit->setPlainText("示例县人民政府\n\n  示例县财政局 \n");
  w->Button5->click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].signers, std::vector<std::string>({G("张三"), G("李四")}));
  EXPECT_EQ(requests[0].jointAuthorities, std::vector<std::string>({G("示例县人民政府"), G("示例县财政局")}));
}

TEST_F(MainWindowTest, TheRequestTakesEveryControlAtTheClick) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start(Fixed(2026, 11, 21));
  w->ComboBox13->setCurrentIndex(1);
  w->ComboBox14->setEditText("6个月");
  w->ComboBox15->setCurrentIndex(w->ComboBox15->findText("特急"));
  w->ComboBox1->setEditText("京政发");
  w->Edit4->setText("15");
  w->ComboBox11->setEditText("冬月");
  w->Edit7->setText("关于做好冬季安全工作的通知");
  w->Edit11->setText("各区人民政府");
  w->Edit9->setText("市委办公厅");
  w->fj->setPlainText("甲\n乙");
  w->fj2->setPlainText("/a.txt\n\n/c.docx\n\n\n\n\n\n\n");
  w->Edit5->setText("此件公开发布");
  w->Memo2->setPlainText("  第一段\t\n　第二段 \n\n\t");
  w->Edit10->setText("20");
  w->CheckBox1->setChecked(true);
  w->Button5->click();
  ASSERT_EQ(requests.size(), 1u);
  const DocumentRequest& r = requests[0];
  EXPECT_EQ(r.secrecyLevel, G("机密"));
  EXPECT_EQ(r.secrecyPeriod, G("6个月"));
  EXPECT_EQ(r.urgency, G("特急"));
  EXPECT_EQ(r.agencyCode, G("京政发"));
  EXPECT_EQ(r.numberYear, "2026");
  EXPECT_EQ(r.serialNumber, "15");
  EXPECT_EQ(r.dateYear, G("二○二六年"));
  EXPECT_EQ(r.dateYearIndex, 2026 - 2007);
  EXPECT_EQ(r.dateMonth, G("冬月"));
  EXPECT_EQ(r.dateMonthIndex, -1);
  EXPECT_EQ(r.dateDay, G("二十一日"));
  EXPECT_EQ(r.dateDayIndex, 20);
  EXPECT_EQ(r.title, G("关于做好冬季安全工作的通知"));
  EXPECT_EQ(r.mainRecipients, G("各区人民政府"));
  EXPECT_EQ(r.copyRecipients, G("市委办公厅"));
  EXPECT_EQ(r.attachmentNames, std::vector<std::string>({G("甲"), G("乙")}));
  EXPECT_EQ(r.attachmentPaths[0], "/a.txt");
  EXPECT_EQ(r.attachmentPaths[1], "");
  EXPECT_EQ(r.attachmentPaths[2], "/c.docx");
  EXPECT_EQ(r.attachmentPaths[9], "");
  EXPECT_EQ(r.note, G("此件公开发布"));
  EXPECT_EQ(r.bodyLines, std::vector<std::string>({G("第一段"), G("　第二段"), "", ""}));
  EXPECT_EQ(r.printingDate, G("2026年11月21日印发"));
  EXPECT_EQ(r.copies, "20");
  EXPECT_TRUE(r.barcode);

  // An empty body gives no lines.
  w->Memo2->clear();
  EXPECT_TRUE(w->CurrentRequest().bodyLines.empty());
}

TEST_F(MainWindowTest, BodyLineTrimmingKeepsIdeographicSpacesAndFormatting) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start();
  w->TrimBodyLines();
  EXPECT_EQ(w->Memo2->toPlainText(), "");
  w->Memo2->setPlainText(" \t粗体 文字\t \n　缩进 \n   \n末行");
  QTextCursor bold(w->Memo2->document());
  bold.setPosition(2);
  bold.setPosition(4, QTextCursor::KeepAnchor);
  QTextCharFormat heavy;
  heavy.setFontWeight(QFont::Bold);
  bold.mergeCharFormat(heavy);
  w->Button4->click();
  EXPECT_EQ(w->Memo2->toPlainText(), "粗体 文字\n　缩进\n\n末行");
  QTextCursor cursor(w->Memo2->document()->firstBlock());
  cursor.movePosition(QTextCursor::Right);
  EXPECT_GT(cursor.charFormat().fontWeight(), QFont::Normal);
}

TEST_F(MainWindowTest, SerialNumberIsProposedOnEveryChangeOfTheAgencyCode) {
  PutTemplate();
  Put("kvx.ini.jg", G("京政发\r\n京政办\r\n"));
  Put("kvx.ini", G("[jg]\r\n京政发=14\r\n京政办=12.5\r\n"));
  ModalAnswers answers;
  auto w = Start();
  w->ComboBox1->setCurrentIndex(0);
  EXPECT_EQ(w->Edit4->text(), "15");
  // Typing: each partial text is looked up; the final one counts.
  w->ComboBox1->setEditText("");
  w->ComboBox1->lineEdit()->setFocus();
  Type(w->ComboBox1->lineEdit(), "x");
  EXPECT_EQ(w->Edit4->text(), "1");
  // A typed serial number gives way to the proposal.
  w->Edit4->setText("99");
  w->ComboBox1->setCurrentIndex(0);
  EXPECT_EQ(w->Edit4->text(), "15");
  EXPECT_TRUE(answers.boxes.empty());
  // A stored number that is not whole: nothing proposed, nothing shown.
  w->ComboBox1->setCurrentIndex(1);
  EXPECT_TRUE(answers.boxes.empty());
  EXPECT_EQ(w->Edit4->text(), "");

  // After a generation stored serial 15 under 京政发, the next is 16.
  generate = [](TForm2& window, const DocumentRequest& request) {
    IniFile(window.CurrentSession().settingsPath).WriteString("jg", request.agencyCode, request.serialNumber);
    return true;
  };
  w->ComboBox1->setCurrentIndex(0);
  w->Button5->click();
  w->ComboBox1->setEditText("");
  w->ComboBox1->setCurrentIndex(0);
  EXPECT_EQ(w->Edit4->text(), "16");
}

TEST_F(MainWindowTest, PickingTheAgencyCodeShownAgainProposesTheNextNumber) {
  PutTemplate();
  Put("kvx.ini.jg", G("京政发\r\n京政办\r\n"));
  Put("kvx.ini", G("[jg]\r\n京政发=14\r\n"));
  ModalAnswers answers;
  auto w = Start();
  w->show();
  PickFromList(w->ComboBox1, 0);
  EXPECT_EQ(w->ComboBox1->currentText(), "京政发");
  EXPECT_EQ(w->Edit4->text(), "15");
  // A run stores 15; the box still shows 京政发, and picking it again is
  // the clerk's way to ask for the next number.
  IniFile(session_.settingsPath).WriteString("jg", G("京政发"), "15");
  PickFromList(w->ComboBox1, 0);
  EXPECT_EQ(w->Edit4->text(), "16");
  EXPECT_TRUE(answers.boxes.empty());
}

TEST_F(MainWindowTest, EnterOnAFocusedButtonPressesThatButtonNotTheDefault) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start();
  w->show();
  struct Case {
    QWidget* focused;
    int settings, imports, dialogs;  // what Enter there must open
  };
  const Case cases[] = {
      {w->Button3, 1, 0, 0},  // 系统设置
      {w->Button8, 0, 1, 0},  // 导入文件
      {w->Button6, 0, 0, 1},  // "..." of the agency code: its list editor
      {w->Button9, 0, 0, 1},  // 添加附件...: the attachment window
      {w->fj, 0, 0, 0},       // the attachment list takes Enter without a run
  };
  for (const Case& c : cases) {
    settingsOpened = imports = 0;
    answers.dialogs = 0;
    c.focused->setFocus();
    PressKey(c.focused, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::processEvents();
    const std::string name = c.focused->objectName().toStdString();
    EXPECT_TRUE(requests.empty()) << name << " started a generation";
    EXPECT_EQ(settingsOpened, c.settings) << name;
    EXPECT_EQ(imports, c.imports) << name;
    EXPECT_EQ(answers.dialogs, c.dialogs) << name;
  }
  // The default button still takes Enter from a single-line field.
  w->Edit7->setFocus();
  PressKey(w->Edit7, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(MainWindowTest, BodyEditorHasThePopUpMenuFindAndCharacterFormats) {
  PutTemplate();
  ModalAnswers answers;
  auto w = Start();
  w->show();
  QMenu* menu = w->Actions()->PopupMenu();
  QStringList entries;
  for (QAction* a : menu->actions()) {
    entries << (a->isSeparator() ? "-" : a->text());
    if (!a->isSeparator()) EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
  }
  EXPECT_EQ(entries, QStringList({"剪切", "复制", "粘帖", "-", "删除", "全选", "-"}));

  w->Memo2->setPlainText("第一行 公文\n第二行 公文");
  w->Memo2->setFocus();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  QApplication::clipboard()->clear();
  emit menu->aboutToShow();
  auto action = [&](const char* name) { return menu->findChild<QAction*>(name); };
  EXPECT_FALSE(action("EditCut1")->isEnabled());
  EXPECT_FALSE(action("EditPaste1")->isEnabled());
  EXPECT_TRUE(action("EditSelectAll1")->isEnabled());
  action("EditSelectAll1")->trigger();
  emit menu->aboutToShow();
  EXPECT_TRUE(action("EditCut1")->isEnabled());
  action("EditCopy1")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "第一行 公文\n第二行 公文");

  // Ctrl+B makes the selection bold.
  QTextCursor c = w->Memo2->textCursor();
  c.setPosition(0);
  c.setPosition(3, QTextCursor::KeepAnchor);
  w->Memo2->setTextCursor(c);
  PressKey(w->Memo2, Qt::Key_B, Qt::ControlModifier);
  PressKey(w->Memo2, Qt::Key_U, Qt::ControlModifier);
  QTextCursor probe(w->Memo2->document());
  probe.setPosition(1);
  EXPECT_GT(probe.charFormat().fontWeight(), QFont::Normal);
  EXPECT_TRUE(probe.charFormat().fontUnderline());

  // Ctrl+F and F3 search downward without regard to case.
  c.setPosition(0);
  w->Memo2->setTextCursor(c);
  PressKey(w->Memo2, Qt::Key_F, Qt::ControlModifier);
  FindDialog* finder = w->Actions()->Finder();
  ASSERT_NE(finder, nullptr);
  EXPECT_TRUE(finder->isVisible());
  finder->Edit()->setText("公文");
  EXPECT_TRUE(w->Actions()->FindNext());
  EXPECT_EQ(w->Memo2->textCursor().selectionStart(), 4);
  w->Memo2->setFocus();
  PressKey(w->Memo2, Qt::Key_F3);
  EXPECT_EQ(w->Memo2->textCursor().selectionStart(), 11);
  EXPECT_FALSE(w->Actions()->FindNext());
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_EQ(answers.boxes[0].text, "找不到\"公文\"");
}

TEST_F(MainWindowTest, BarcodeSwitchAndLayoutSavedInTheSettingsWindowReachTheNextRun) {
  PutTemplate();
  Put("kvx.ini", G("[kvx]\r\nfwjg=甲\r\n[甲]\r\nhtzt=黑体\r\nktzt=楷体\r\nfszt=仿宋\r\nxbszt=小标宋\r\ndytm=0\r\n"));
  auto quiet = std::make_unique<ModalAnswers>();
  TForm2 window(session_, ProgramActions(), [] { return QDate(2024, 3, 5); });
  quiet.reset();
  ASSERT_FALSE(window.CurrentRequest().barcode);
  struct Decline : SettingsDialogs {
    MissingFontsAnswer AskAboutMissingFonts(QWidget*, const QString&, const QString&, bool&) override {
      return MissingFontsAnswer::UseStandIns;
    }
  } decline;
  TForm10::SetDefaultDialogs(&decline);
  ASSERT_EQ(Items(window.ComboBox15), QStringList({"急件", "特急"}));
  window.ComboBox15->setCurrentIndex(1);  // 特急, which both layouts offer
  for (bool on : {true, false}) {
    ModalAnswers answers([&](QDialog* d) {
      auto* settings = qobject_cast<TForm10*>(d);
      ASSERT_NE(settings, nullptr);
      settings->CheckBox2->setChecked(on);
      settings->ComboBox10->setCurrentIndex(on ? 1 : 0);  // 版式: GB/T 9704-2012, 模板版式
      settings->Button2->click();  // 确定
    });
    window.Button3->click();
    EXPECT_EQ(IniFile(session_.settingsPath).ReadString(G("甲"), "dytm", ""), on ? "1" : "0");
    EXPECT_EQ(window.CurrentRequest().barcode, on);
    // The urgency box offers the layout's words and keeps the one chosen.
    EXPECT_EQ(Items(window.ComboBox15), on ? QStringList({"特急", "加急"}) : QStringList({"急件", "特急"}));
    EXPECT_EQ(window.CurrentRequest().urgency, G("特急"));
  }
  TForm10::SetDefaultDialogs(nullptr);
}

TEST_F(MainWindowTest, ProgramButtonsOpenTheSettingsWindowAndCarryTheirIcons) {
  PutTemplate();
  auto quiet = std::make_unique<ModalAnswers>();
  TForm2 window(session_, ProgramActions(), [] { return QDate(2024, 3, 5); });
  quiet.reset();
  QString opened;
  {
    ModalAnswers answers([&](QDialog* d) {
      opened = d->metaObject()->className();
      d->reject();
    });
    // The settings window's own prompts (missing fonts) are declined.
    struct Decline : SettingsDialogs {
      MissingFontsAnswer AskAboutMissingFonts(QWidget*, const QString&, const QString&, bool&) override {
      return MissingFontsAnswer::UseStandIns;
    }
    } decline;
    TForm10::SetDefaultDialogs(&decline);
    window.Button3->click();
    TForm10::SetDefaultDialogs(nullptr);
  }
  EXPECT_EQ(opened, "TForm10");
  for (const char* icon : {"edit-cut", "edit-copy", "edit-paste", "edit-delete", "edit-select-all"})
    EXPECT_TRUE(QFile::exists(QString(":/icons/%1.svg").arg(icon))) << icon;
}

// "加盖印章": the request's seal switch, greyed where a kind has no seal;
// a joint authority's seal comes from its own profile, and one without a
// profile's seal leaves the list empty for the run to name.
TEST_F(MainWindowTest, SealBoxAsksForTheSealsAndTakesJointSealsFromTheirProfiles) {
  PutTemplate();
  Put("kvx.ini", G("[kvx]\r\nfwjg=示例市人民政府\r\n[示例市人民政府]\r\nyz=seals/own.png\r\n"
                   "[示例市财政局]\r\nyz=seals/finance.png\r\n"));
  ModalAnswers answers;
  auto w = Start();
  EXPECT_EQ(w->sealBox->text(), QString("加盖印章"));
  EXPECT_FALSE(w->CurrentRequest().seal);
  w->sealBox->setChecked(true);
  EXPECT_TRUE(w->CurrentRequest().seal);
  w->jointAuthoritiesEdit->setPlainText(QString("示例市财政局"));
  EXPECT_EQ(w->CurrentRequest().jointSeals, std::vector<std::string>{KvxFile("seals/finance.png")});
  w->jointAuthoritiesEdit->setPlainText(QString("示例市财政局\n示例市教育局"));
  EXPECT_TRUE(w->CurrentRequest().jointSeals.empty());
  // An order has the signer's signature seal instead; the minutes none.
  for (const char* kind : {"命令格式", "纪要格式"}) {
    w->kindBox->setCurrentIndex(w->kindBox->findText(QString::fromUtf8(kind)));
    EXPECT_FALSE(w->sealBox->isEnabled()) << kind;
    EXPECT_FALSE(w->CurrentRequest().seal) << kind;
  }
  w->kindBox->setCurrentIndex(w->kindBox->findText(QString("文件格式")));
  EXPECT_TRUE(w->sealBox->isEnabled());
  EXPECT_TRUE(w->sealBox->isChecked());
}

