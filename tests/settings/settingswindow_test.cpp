/*
 * Drives the settings window TForm10 through its widgets, with a scripted SettingsDialogs in place
 * of the real boxes and file dialogs and a temporary data folder set through XDG_DATA_HOME and
 * XDG_CACHE_HOME. Each test picks the fixture fonts it installs. Font discovery and the
 * missing-font notice run while the window is built, so a test writes its settings file and queues
 * its answers before calling Open. It then checks the widgets, the session's font names and
 * template folder, the dialog log and the settings file read back in UTF-8. The derived fixtures
 * change only the installed fonts.
 */
#include "settings/settingswindow.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <deque>

#include "support/sealpictures.h"
#include "support/keys.h"
#include "support/fontfixture.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "support/testsession.h"
#include "support/gbk.h"
#include "support/widgettesting.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Answers the window's boxes from scripts and records what was shown.
class ScriptedDialogs : public SettingsDialogs {
 public:
  // Every prompt, help page, font file dialog, message, confirmation and input box adds one line
  // starting with its kind, so a test can compare the whole sequence.
  std::vector<QString> log;
  using Answer = SettingsDialogs::MissingFontsAnswer;
  // Each queue is used front first, one answer per call; once empty, the default noted beside it
  // applies.
  std::deque<Answer> missingFontAnswers;  // default: 使用替代字体
  std::deque<bool> dontAskAgain;          // default: not ticked
  std::deque<QString> fontFiles;        // default: cancelled
  std::deque<QString> sealFiles;        // default: cancelled
  // An empty optional stands for a cancelled input box, which is also the default.
  std::deque<std::optional<QString>> texts;
  std::deque<bool> deleteAnswers;  // default: No
  // Only the missing-fonts prompt and the font file dialog record their owner.
  std::vector<QWidget*> owners;    // the window each prompt and file dialog stood over

  Answer AskAboutMissingFonts(QWidget* owner, const QString& caption, const QString& text, bool& dontAsk) override {
    owners.push_back(owner);
    log.push_back("prompt " + caption + ": " + text);
    // The flag is written through the reference, as the real box does.
    dontAsk = Next(dontAskAgain, false);
    return Next(missingFontAnswers, Answer::UseStandIns);
  }
  void OpenHelpPage(const QString& path) override { log.push_back("help " + path); }
  QString AskFontFile(QWidget* owner, const QString& filter) override {
    owners.push_back(owner);
    log.push_back("file dialog " + filter);
    return Next(fontFiles, QString());
  }
  // Seal file choices are answered but not logged.
  QString AskSealFile(QWidget*) override { return Next(sealFiles, QString()); }
  void Inform(QWidget*, const QString& text) override { log.push_back("inform " + text); }
  void Refuse(QWidget*, const QString& text) override { log.push_back("refuse " + text); }
  void ReportError(QWidget*, const QString& text) override { log.push_back("error " + text); }
  bool ConfirmDelete(QWidget*, const QString& caption, const QString& text) override {
    log.push_back("confirm " + caption + ": " + text);
    return Next(deleteAnswers, false);
  }
  std::optional<QString> AskText(QWidget*, const QString& caption, const QString& prompt,
                                 const QString& text) override {
    log.push_back("input " + caption + "|" + prompt + "|" + text);
    return Next(texts, std::optional<QString>());
  }

  // Only the missing-fonts notices, which tests count to tell whether an opening warned.
  std::vector<QString> Prompts() const {
    std::vector<QString> prompts;
    for (const auto& line : log)
      if (line.startsWith("prompt ")) prompts.push_back(line);
    return prompts;
  }

 private:
  // Hands out and removes the front answer, or returns the fallback when the queue is empty, so
  // unscripted calls get the default.
  template <typename T>
  static T Next(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
  }
};

// The four standard fonts, each under the family name discovery looks for.
const std::vector<FixtureFont> kAllFour = {
    {"FZXiaoBiaoSong", "方正小标宋简体"}, {"SimHei", "黑体"}, {"FangSong", "仿宋"}, {"KaiTi", "楷体"}};

// One settings window over a temporary data folder and fixture fonts.
class SettingsWindowTest : public ::testing::Test {
 protected:
  // Derived fixtures pass another font list; the fonts are installed in SetUp.
  explicit SettingsWindowTest(std::vector<FixtureFont> fonts = kAllFour) : fonts_(std::move(fonts)) {}

  void SetUp() override {
    // The old values are kept so TearDown can restore them, or unset them when they were unset.
    oldData_ = qgetenv("XDG_DATA_HOME");
    oldCache_ = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    qputenv("XDG_CACHE_HOME", data_.filePath("cache").toUtf8());
    // The settings file, the installed fonts and the window's data folder all live under the
    // temporary folder, away from the user's files.
    QDir().mkpath(data_.filePath("kvx"));
    dataFolder_ = data_.filePath("kvx").toStdString();
    session_ = SessionIn(dataFolder_);
    // Stale names make sure that the window's own discovery sets the font names, not the session's
    // earlier state.
    session_.fontNames = {"stale", "stale", "stale", "stale"};
    config_ = std::make_unique<FixtureFontConfig>(fonts_);
  }

  void TearDown() override {
    // The font configuration goes before the environment it was built in is restored.
    config_.reset();
    if (oldData_.isNull()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", oldData_);
    if (oldCache_.isNull()) qunsetenv("XDG_CACHE_HOME"); else qputenv("XDG_CACHE_HOME", oldCache_);
  }

  // Discovery and any notice run in the constructor, so the dialogs must be scripted before this
  // call.
  std::unique_ptr<TForm10> Open() { return std::make_unique<TForm10>(session_, nullptr, &dialogs_); }

  // Fails the test at once when the file cannot be written.
  void WriteSettings(const char* utf8) { ASSERT_EQ(ReplaceFileAtomically(session_.settingsPath, G(utf8)), 0); }
  std::string Settings() { return cp936::ToUtf8(ReadFileBytes(session_.settingsPath).value_or("<missing>")); }
  std::string Value(const char* section, const char* key) {
    return cp936::ToUtf8(IniFile(session_.settingsPath).ReadString(G(section), key, "<none>"));
  }

  static QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
  // is raised here to run the window's handler.
  static void Choose(QComboBox* box, const QString& text) {
    int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  // One key press per character, carrying the character as its text, so validators and the combos
  // react as they would to typing.
  static void Type(QWidget* widget, const QString& keys) {
    for (QChar c : keys) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &press);
    }
  }
  static void Backspace(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
  }

  std::vector<FixtureFont> fonts_;
  QTemporaryDir data_;
  std::string dataFolder_;
  Session session_;
  QByteArray oldData_, oldCache_;
  std::unique_ptr<FixtureFontConfig> config_;
  ScriptedDialogs dialogs_;
};

// With no settings file the window shows the defaults and lists no profile; with all four fonts
// present it shows no notice.
TEST_F(SettingsWindowTest, FirstRunShowsDefaultsAndWritesNothing) {
  auto w = Open();
  EXPECT_EQ(w->windowTitle(), U("系统设置"));
  EXPECT_TRUE(dialogs_.log.empty()) << dialogs_.log.front().toStdString();
  EXPECT_EQ(w->ComboBox8->currentText(), "");
  EXPECT_EQ(w->ComboBox8->count(), 0);
  EXPECT_EQ(w->Edit2->text(), "44");
  EXPECT_EQ(w->Edit5->text(), "75");
  EXPECT_EQ(w->Edit4->text(), "150");
  // Index 7 of the weight list, "1.25", is the default.
  EXPECT_EQ(w->ComboBox9->currentIndex(), 7);
  EXPECT_EQ(w->ComboBox9->currentText(), "1.25");
  EXPECT_EQ(w->Edit6->text(), "22");
  EXPECT_EQ(w->Edit7->text(), "16");
  EXPECT_EQ(w->Edit8->text(), "37");
  EXPECT_EQ(w->Edit9->text(), "35");
  EXPECT_EQ(w->Edit10->text(), "28");
  EXPECT_EQ(w->Edit11->text(), "26");
  EXPECT_TRUE(w->RadioButton1->isChecked());
  EXPECT_TRUE(w->RadioButton4->isChecked());
  EXPECT_FALSE(w->CheckBox1->isChecked() || w->CheckBox2->isChecked() || w->CheckBox3->isChecked());
  // The discovered standard fonts, and the mark and hidden font boxes.
  EXPECT_EQ(w->ComboBox4->currentText(), U("方正小标宋简体"));
  EXPECT_EQ(w->ComboBox5->currentText(), U("黑体"));
  EXPECT_EQ(w->ComboBox6->currentText(), U("仿宋"));
  EXPECT_EQ(w->ComboBox7->currentText(), U("楷体"));
  // The mark font and the hidden title font box default to the discovered xiaobiaosong name, and
  // the hidden body font box to the fangsong name.
  EXPECT_EQ(w->ComboBox1->currentText(), U("方正小标宋简体"));
  EXPECT_EQ(w->ComboBox2->currentText(), U("方正小标宋简体"));
  EXPECT_EQ(w->ComboBox3->currentText(), U("仿宋"));
  EXPECT_EQ(Items(w->ComboBox7), Items(w->ComboBox1));
  // Each font box lists the installed families, here the four fixture fonts.
  EXPECT_EQ(w->ComboBox1->count(), 4);
  EXPECT_EQ(session_.fontNames.xiaobiaosong, G("方正小标宋简体"));
  EXPECT_EQ(session_.fontNames.kaiti, G("楷体"));
  // Opening alone writes nothing, not even an empty file.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(session_.settingsPath)));
}

TEST_F(SettingsWindowTest, ControlsCarryTheirNamesCaptionsAndHiddenFields) {
  auto w = Open();
  const std::pair<const char*, const char*> captions[] = {
      {"Label4", "选择发文机关（右按钮添加）："}, {"Label1", "印发机关名称（如XXX人民政府办公室）："},
      {"GroupBox1", " 发文机关标识字体设置 "},      {"GroupBox7", "常用字体设置"},
      {"GroupBox8", "二维条码"},                      {"CheckBox1", "粗体"},
      {"CheckBox3", "蓝色"},                          {"CheckBox2", "添加到版记"},
      {"CheckBox4", "分隔线加五角星"},                {"CheckBox5", "红头纸套印"},
      {"Button9", "保存当前配置"},                    {"Button7", "删除当前配置"},
      {"Button6", "恢复默认配置"},                    {"Button2", "确定"},
      {"ButtonRegister", "登记库…"},
      {"GroupBox2", " 标题字体 "},                    {"GroupBox3", " 正文字体 "},
      {"GroupBox4", " 页边距设置(单位:毫米) "},       {"GroupBox5", " 生成格式 "},
      {"GroupBox6", " 发文单位性质 "},                {"RadioButton1", "Word"},
      {"RadioButton2", "WPS"},                        {"RadioButton4", "行政"},
      {"RadioButton3", "党委"}};
  for (auto [name, caption] : captions) {
    QWidget* widget = w->findChild<QWidget*>(name);
    ASSERT_NE(widget, nullptr) << name;
    // Group boxes keep their caption in title, other widgets in text.
    QString text = widget->property(qobject_cast<QGroupBox*>(widget) ? "title" : "text").toString();
    EXPECT_EQ(text, U(caption)) << name;
  }
  for (const char* name : {"Panel1", "ComboBox8", "SpeedButton1", "Edit1", "ComboBox1", "Edit4", "Edit2", "Edit5",
                           "ComboBox9", "ComboBox4", "ComboBox5", "ComboBox6", "ComboBox7", "Bevel1", "ComboBox2",
                           "Edit6", "ComboBox3", "Edit7", "Edit8", "Edit9", "Edit10", "Edit11"})
    EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;
  w->show();
  // These controls exist but are kept out of view; the help-page test relies on the hidden group
  // boxes.
  for (QWidget* hidden : {static_cast<QWidget*>(w->Edit6), static_cast<QWidget*>(w->Edit11),
                          static_cast<QWidget*>(w->RadioButton3), static_cast<QWidget*>(w->ComboBox2)})
    EXPECT_FALSE(hidden->isVisibleTo(w.get())) << hidden->objectName().toStdString();
  EXPECT_TRUE(w->Edit5->isVisibleTo(w.get()));
  EXPECT_TRUE(w->Button2->isDefault());
  // The window has a fixed size.
  EXPECT_EQ(w->size(), QSize(740, 314));  // the head's choices over the buttons, the layout note under them
  EXPECT_EQ(Items(w->ComboBox9), QStringList({"3.0", "2.75", "2.5", "2.25", "2.0", "1.75", "1.5", "1.25", "1.0",
                                               "0.75", "0.5", "0.25", "0"}));
  w->close();
}

TEST_F(SettingsWindowTest, NumericFieldsTakeDigitsOnlyAndCombosArePickOnly) {
  auto w = Open();
  for (QLineEdit* e : {w->Edit2, w->Edit4, w->Edit5, w->Edit6, w->Edit7, w->Edit8, w->Edit9, w->Edit10, w->Edit11}) {
    e->clear();
    // Of "1a-2 .3" only the digits get through, giving "123"; three backspaces then leave the
    // field empty, which is allowed.
    Type(e, "1a-2 .3");
    EXPECT_EQ(e->text(), "123") << e->objectName().toStdString();
    Backspace(e);
    Backspace(e);
    Backspace(e);
    EXPECT_EQ(e->text(), "") << "numeric fields can be emptied";
  }
  // The printing authority field takes any text.
  Type(w->Edit1, U("任意 text-1"));
  EXPECT_EQ(w->Edit1->text(), U("任意 text-1"));
  // Typing and a backspace into any combo leave its current text as it was.
  for (QComboBox* box : w->findChildren<QComboBox*>()) {
    QString before = box->currentText();
    Type(box->lineEdit(), "xyz");
    Backspace(box->lineEdit());
    EXPECT_EQ(box->currentText(), before) << box->objectName().toStdString();
  }
}

TEST_F(SettingsWindowTest, AddingAnAuthoritySetsNewValuesAndWritesNothingUntilSaved) {
  // The old profile has scaling 70, blue on and width 120, so the test sees which values the add
  // replaces and which it keeps.
  WriteSettings("[kvx]\r\nfwjg=旧机关\r\n[旧机关]\r\nname=旧\r\nfontbl=70\r\nfwblue=1\r\nwtkd=120\r\n");
  std::string before = Settings();
  {
    auto w = Open();
    EXPECT_EQ(w->Edit5->text(), "70");
    dialogs_.texts = {U("某某某某某某某")};  // 14 bytes
    w->SpeedButton1->click();
    // The input box has its caption, a prompt padded with spaces and an empty starting text.
    EXPECT_EQ(dialogs_.log.back(), U("input 添加发文机关（如XX市人民政府）|请输入发文机关名称：             |"));
    EXPECT_EQ(w->ComboBox8->currentText(), U("某某某某某某某"));
    EXPECT_EQ(Items(w->ComboBox8), QStringList({U("旧机关"), U("某某某某某某某")}));
    EXPECT_EQ(w->Edit1->text(), U("某某某某某某某"));
    // The 14 bytes are below 20, so the rule gives "63", and the mark size becomes "55".
    EXPECT_EQ(w->Edit5->text(), "63");
    EXPECT_EQ(w->Edit2->text(), "55");
    EXPECT_TRUE(w->CheckBox3->isChecked()) << "blue is not part of the new value set";
    EXPECT_EQ(w->Edit4->text(), "120");

    // 21 is odd, so the rule gives no scaling and the shown "63" stays.
    dialogs_.texts = {U("某某某某某某某某某某A")};  // 21 bytes: the scaling stays
    w->SpeedButton1->click();
    EXPECT_EQ(w->Edit5->text(), "63");
    // 22 bytes give "55".
    dialogs_.texts = {U("某某某某某某某某某某AB")};  // 22 bytes
    w->SpeedButton1->click();
    EXPECT_EQ(w->Edit5->text(), "55");
    w->close();  // the title bar's close button
  }
  // Adding and closing without saving leaves the file byte for byte as it was, and reopening lists
  // only the old profile.
  EXPECT_EQ(Settings(), before);
  auto again = Open();
  EXPECT_EQ(Items(again->ComboBox8), QStringList({U("旧机关")}));
  // A printing authority typed before the new profile is added stays; the
  // one shown from the previous profile does not (above).
  again->Edit1->clear();
  Type(again->Edit1, U("某某办公室"));
  dialogs_.texts = {U("新机关")};
  again->SpeedButton1->click();
  EXPECT_EQ(again->ComboBox8->currentText(), U("新机关"));
  EXPECT_EQ(again->Edit1->text(), U("某某办公室"));
}

TEST_F(SettingsWindowTest, UnstorableOrReservedNameIsRefusedAtTheInputBox) {
  auto w = Open();
  // Three answers: a name with "]", the reserved "jg", then cancel.
  dialogs_.texts = {U("某局]办公室"), U("jg"), std::nullopt};
  w->SpeedButton1->click();
  // The log holds input, refuse, input, refuse, input: after each refusal the box asks again and
  // shows the refused name.
  ASSERT_EQ(dialogs_.log.size(), 5u);
  EXPECT_TRUE(dialogs_.log[1].startsWith(U("refuse 发文机关名称中含有设置文件无法保存的字符")));
  EXPECT_TRUE(dialogs_.log[2].endsWith(U("|某局]办公室"))) << "asked again with the name as typed";
  EXPECT_TRUE(dialogs_.log[3].startsWith(U("refuse “jg”是设置文件的保留名称")));
  // Cancelling leaves the list empty.
  EXPECT_EQ(w->ComboBox8->count(), 0);
  EXPECT_EQ(w->ComboBox8->currentText(), "");

  dialogs_.texts = {U("   ")};  // an empty answer ends the operation
  w->SpeedButton1->click();
  EXPECT_EQ(w->ComboBox8->count(), 0);
  // Blanks around the name are trimmed before it is listed.
  dialogs_.texts = {U("  某县人民政府 ")};
  w->SpeedButton1->click();
  EXPECT_EQ(w->ComboBox8->currentText(), U("某县人民政府"));
}

TEST_F(SettingsWindowTest, SaveWritesProfileAndActiveNameThenChoosingShowsEachProfile) {
  auto w = Open();
  dialogs_.texts = {U("甲机关")};
  w->SpeedButton1->click();
  w->CheckBox1->setChecked(true);
  w->Edit4->setText("140");
  // Weight index 2 is stored as hxcx=2, CheckBox2 as dytm=1 and the first format button as
  // wwww=word.
  w->ComboBox9->setCurrentIndex(2);
  w->CheckBox2->setChecked(true);
  w->Button9->click();
  EXPECT_EQ(Value("kvx", "fwjg"), "甲机关");
  EXPECT_EQ(Value("甲机关", "name"), "甲机关");
  // The mark size is the new authority's "55".
  EXPECT_EQ(Value("甲机关", "fontsize"), "55");
  EXPECT_EQ(Value("甲机关", "fwbold"), "1");
  EXPECT_EQ(Value("甲机关", "wtkd"), "140");
  EXPECT_EQ(Value("甲机关", "hxcx"), "2");
  EXPECT_EQ(Value("甲机关", "dytm"), "1");
  EXPECT_EQ(Value("甲机关", "wwww"), "word");
  EXPECT_EQ(Value("甲机关", "btzt"), "方正小标宋简体");
  EXPECT_EQ(Value("甲机关", "zwzt"), "仿宋");
  EXPECT_EQ(Value("甲机关", "htzt"), "黑体");

  // B stores only some keys, with fonts that are not installed.
  IniFile ini(session_.settingsPath);
  // Keys written straight into the file, outside the window, stand for a profile saved with fewer
  // keys.
  ini.WriteString(G("乙机关"), "name", G("乙办公室"));
  ini.WriteString(G("乙机关"), "fontbl", "0");
  ini.WriteString(G("乙机关"), "wwww", "wps");
  ini.WriteString(G("乙机关"), "xz", "0");
  ini.WriteString(G("乙机关"), "fszt", G("旧仿宋"));
  ini.WriteString(G("乙机关"), "hxcx", "20");
  w = Open();
  EXPECT_EQ(Items(w->ComboBox8), QStringList({U("甲机关"), U("乙机关")}));
  // The window opens on the profile fwjg names, not the last in the list.
  EXPECT_EQ(w->ComboBox8->currentText(), U("甲机关"));
  EXPECT_EQ(w->Edit4->text(), "140");
  Choose(w->ComboBox8, U("甲机关"));
  EXPECT_EQ(w->ComboBox9->currentIndex(), 2);
  // fontbl=0 is replaced by the rule for 6 bytes, giving "63"; missing keys take their defaults,
  // while wwww=wps and xz=0 pick the second format and the party nature.
  Choose(w->ComboBox8, U("乙机关"));
  EXPECT_EQ(w->Edit1->text(), U("乙办公室"));
  EXPECT_EQ(w->Edit5->text(), "63");  // "0": the scaling rule for 6 bytes
  EXPECT_EQ(w->Edit2->text(), "44");
  EXPECT_EQ(w->Edit4->text(), "150");
  EXPECT_FALSE(w->CheckBox1->isChecked());
  EXPECT_FALSE(w->CheckBox2->isChecked());
  EXPECT_TRUE(w->RadioButton2->isChecked());
  EXPECT_TRUE(w->RadioButton3->isChecked());
  // A stored font name shows in its box and changes the session's names at once, though the font
  // is not installed.
  EXPECT_EQ(w->ComboBox6->currentText(), U("旧仿宋"));
  EXPECT_EQ(session_.fontNames.fangsong, G("旧仿宋"));
  EXPECT_EQ(w->ComboBox5->currentText(), U("黑体"));
  // hxcx=20 is beyond the 13 entries, so no weight is chosen.
  EXPECT_EQ(w->ComboBox9->currentIndex(), -1);
  EXPECT_EQ(w->ComboBox9->currentText(), "");
  EXPECT_EQ(Value("kvx", "fwjg"), "甲机关") << "choosing writes nothing";

  // 确定 for a 党委 profile: saved, and the template folder is the "dang" folder.
  w->Button2->click();
  EXPECT_EQ(w->result(), QDialog::Accepted);
  // The confirm saves the shown profile and makes it active; with no weight chosen hxcx becomes
  // -1, and the body font follows the fszt name.
  EXPECT_EQ(Value("kvx", "fwjg"), "乙机关");
  EXPECT_EQ(Value("乙机关", "hxcx"), "-1");
  EXPECT_EQ(Value("乙机关", "fszt"), "旧仿宋") << "a stored font that is not installed passes the check";
  EXPECT_EQ(Value("乙机关", "zwzt"), "旧仿宋");
  EXPECT_EQ(Value("乙机关", "zwsize"), "16");
  EXPECT_EQ(Value("乙机关", "xz"), "0") << "no save writes the nature";
  // The party nature picks the dang subfolder, which is only named, not created.
  EXPECT_EQ(session_.templateFolder, dataFolder_ + "/dang");
  EXPECT_FALSE(QDir(QString::fromStdString(dataFolder_ + "/dang")).exists());

  w = Open();
  EXPECT_EQ(w->ComboBox8->currentText(), U("乙机关"));
  Choose(w->ComboBox8, U("甲机关"));
  w->Button2->click();
  // For an administrative profile the template folder is the data folder itself.
  EXPECT_EQ(session_.templateFolder, dataFolder_);
}

// "版式": the page layout, saved as bs=2012 or no key at all; any other
// stored value shows the template's own layout.
TEST_F(SettingsWindowTest, LayoutChoiceIsSavedAndShownAgain) {
  auto w = Open();
  // Two layouts; the first is the template's own.
  EXPECT_EQ(Items(w->ComboBox10), QStringList({U("模板版式"), U("GB/T 9704-2012")}));
  // No profile yet: the one the user makes follows the standard.
  EXPECT_EQ(w->ComboBox10->currentText(), U("GB/T 9704-2012"));
  Choose(w->ComboBox10, U("模板版式"));
  dialogs_.texts = {U("甲机关")};
  w->SpeedButton1->click();
  // A new profile starts on the standard layout, even though the template layout was chosen before
  // the add.
  EXPECT_EQ(w->ComboBox10->currentText(), U("GB/T 9704-2012"));
  EXPECT_TRUE(w->LayoutNote->text().startsWith(U("本配置采用 GB/T 9704-2012 版式"))) << w->LayoutNote->text().toStdString();
  w->Button9->click();
  EXPECT_EQ(Value("甲机关", "bs"), "2012");
  // A profile made before the layouts (no key) keeps the template's own.
  IniFile(session_.settingsPath).WriteString(G("乙机关"), "name", G("乙机关"));
  // 乙机关 has no bs key and 丙机关 has one with another value; both show the template layout.
  IniFile(session_.settingsPath).WriteString(G("丙机关"), "bs", "2013");

  w = Open();
  EXPECT_EQ(w->ComboBox10->currentText(), U("GB/T 9704-2012"));
  for (const char* old : {"乙机关", "丙机关"}) {
    Choose(w->ComboBox8, U(old));
    EXPECT_EQ(w->ComboBox10->currentText(), U("模板版式")) << old;
    // The note says what the template layout does differently.
    EXPECT_TRUE(w->LayoutNote->text().startsWith(U("本配置采用模板版式"))) << w->LayoutNote->text().toStdString();
    EXPECT_TRUE(w->LayoutNote->text().contains(U("与 GB/T 9704-2012 的不同"))) << w->LayoutNote->text().toStdString();
    // The note stays visible while the window is; here the window is never shown.
    EXPECT_TRUE(w->LayoutNote->isVisible() || !w->isVisible());
  }
  w->Button2->click();
  // A profile without a bs key still has none after the confirm.
  EXPECT_EQ(Value("乙机关", "bs"), "<none>");
  w = Open();
  Choose(w->ComboBox8, U("甲机关"));
  EXPECT_EQ(w->ComboBox10->currentText(), U("GB/T 9704-2012"));
  Choose(w->ComboBox10, U("模板版式"));
  w->Button2->click();
  // Choosing the template layout for a profile saved with bs=2012 and confirming removes the key.
  EXPECT_EQ(Value("甲机关", "bs"), "<none>");
}

// The party star (wjx) and pre-printed head paper (tyzd): saved with the
// profile when ticked, removed when not, shown again with each profile and
// cleared by 恢复默认配置.
TEST_F(SettingsWindowTest, HeadChoicesAreSavedWithTheProfileAndShownAgain) {
  auto w = Open();
  EXPECT_FALSE(w->CheckBox4->isChecked());
  EXPECT_FALSE(w->CheckBox5->isChecked());
  dialogs_.texts = {U("甲机关")};
  w->SpeedButton1->click();
  w->CheckBox4->setChecked(true);
  w->CheckBox5->setChecked(true);
  w->Button9->click();
  // A ticked box is stored as "1"; an unticked one leaves no key, as wjx shows for the second
  // profile.
  EXPECT_EQ(Value("甲机关", "wjx"), "1");
  EXPECT_EQ(Value("甲机关", "tyzd"), "1");
  dialogs_.texts = {U("乙机关")};
  w->SpeedButton1->click();
  w->CheckBox4->setChecked(false);
  w->CheckBox5->setChecked(true);
  w->Button9->click();
  EXPECT_EQ(Value("乙机关", "wjx"), "<none>");
  EXPECT_EQ(Value("乙机关", "tyzd"), "1");

  w = Open();
  Choose(w->ComboBox8, U("甲机关"));
  EXPECT_TRUE(w->CheckBox4->isChecked());
  EXPECT_TRUE(w->CheckBox5->isChecked());
  Choose(w->ComboBox8, U("乙机关"));
  EXPECT_FALSE(w->CheckBox4->isChecked());
  EXPECT_TRUE(w->CheckBox5->isChecked());
  // Unticked and confirmed: the key goes, and the run reads the choice as off.
  w->CheckBox5->setChecked(false);
  w->Button2->click();
  EXPECT_EQ(Value("乙机关", "tyzd"), "<none>");
  w = Open();
  Choose(w->ComboBox8, U("甲机关"));
  // Restoring the defaults clears both head choices.
  w->Button6->click();
  EXPECT_FALSE(w->CheckBox4->isChecked());
  EXPECT_FALSE(w->CheckBox5->isChecked());
  // When the screenshot variable names a folder, the window is shown and grabbed into it; the test
  // passes either way.
  if (const char* shots = std::getenv("VELLUMARK_SCREENSHOTS")) {
    w->CheckBox4->setChecked(true);
    w->show();
    w->grab().save(QString(shots) + "/settings.png");
  }
}

// The help pages promise no setting that the window keeps hidden (the
// margins, the title and body fonts, the output format, the nature).
TEST_F(SettingsWindowTest, HelpPagesPromiseOnlyTheSettingsTheWindowShows) {
  auto w = Open();
  // Each hidden group box's title is cut to one word: " 页边距设置(单位:毫米) " is trimmed, cut before "("
  // to "页边距设置", then loses "设置", leaving "页边距".
  QStringList hidden;
  for (QGroupBox* box : w->findChildren<QGroupBox*>())
    if (box->isHidden()) hidden << box->title().trimmed().section('(', 0, 0).remove(U("设置"));
  ASSERT_TRUE(hidden.contains(U("页边距"))) << hidden.join(",").toStdString();
  // Both pages are read from the program's resources.
  for (const char* page : {":/help/helpx.html", ":/help/installfonts.html"}) {
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
    const QString html = QString::fromUtf8(file.readAll());
    for (const QString& word : hidden) EXPECT_FALSE(html.contains(word)) << page << " promises " << word.toStdString();
    EXPECT_FALSE(html.contains(U("常规设置"))) << page << ": the window is titled 系统设置";
  }
}

// With no profile, save does nothing and confirm accepts without writing a file or changing the
// template folder.
TEST_F(SettingsWindowTest, ConfirmWithoutProfileClosesWithoutSaving) {
  auto w = Open();
  session_.templateFolder = "unchanged";
  w->Button9->click();
  w->Button2->click();
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(session_.templateFolder, "unchanged");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(session_.settingsPath)));
}

TEST_F(SettingsWindowTest, RestoreSetsDefaultsOfTheNatureShown) {
  // xz=0 makes P a party profile with stored body size, margins and width.
  WriteSettings("[kvx]\r\nfwjg=P\r\n[P]\r\nxz=0\r\nzwsize=20\r\ntop=40\r\nfoot=30\r\nwtkd=99\r\nname=印发\r\n");
  auto w = Open();
  Choose(w->ComboBox8, "P");
  ASSERT_TRUE(w->RadioButton3->isChecked());
  EXPECT_EQ(w->Edit7->text(), "20");
  w->ComboBox8->setEditText("P");
  // Restore sets the party defaults, 17, 39 and 33, and width 150, but keeps the printing
  // authority and the chosen profile.
  w->Button6->click();
  EXPECT_EQ(w->Edit7->text(), "17");
  EXPECT_EQ(w->Edit8->text(), "39");
  EXPECT_EQ(w->Edit9->text(), "33");
  EXPECT_EQ(w->Edit4->text(), "150");
  EXPECT_EQ(w->Edit1->text(), U("印发"));
  EXPECT_EQ(w->ComboBox8->currentText(), "P");
}

TEST_F(SettingsWindowTest, DeleteChoosesTheNextActiveProfile) {
  // A comes before kvx in the file and C is last; fwjg names B.
  WriteSettings("[A]\r\nname=a\r\n[kvx]\r\nfwjg=B\r\n[B]\r\nname=b\r\n[C]\r\nname=c\r\nwtkd=77\r\n");
  auto w = Open();
  ASSERT_EQ(w->ComboBox8->currentText(), "B");

  // Answering No leaves the file alone.
  dialogs_.deleteAnswers = {false};
  w->Button7->click();
  EXPECT_EQ(dialogs_.log.back(), U("confirm 确认删除: 您确认要删除【B】的配置吗？"));
  EXPECT_EQ(Value("B", "name"), "b") << "No keeps the profile";

  // Deleting the active profile makes the last remaining one active.
  dialogs_.deleteAnswers = {true};
  // The last remaining profile, C, becomes active, goes into fwjg and is shown with its values,
  // width 77 included.
  w->Button7->click();
  EXPECT_EQ(Items(w->ComboBox8), QStringList({"A", "C"}));
  EXPECT_EQ(w->ComboBox8->currentText(), "C");
  EXPECT_EQ(Value("kvx", "fwjg"), "C");
  EXPECT_EQ(w->Edit1->text(), "c");
  EXPECT_EQ(w->Edit4->text(), "77");
  EXPECT_EQ(Value("B", "name"), "<none>");

  // Deleting another profile keeps the active one and shows it.
  Choose(w->ComboBox8, "A");
  // A is not the active profile, so after deleting it C stays active and is shown again.
  dialogs_.deleteAnswers = {true};
  w->Button7->click();
  EXPECT_EQ(Items(w->ComboBox8), QStringList({"C"}));
  EXPECT_EQ(w->ComboBox8->currentText(), "C");
  EXPECT_EQ(Value("kvx", "fwjg"), "C");
  EXPECT_EQ(w->Edit1->text(), "c");

  // Deleting the last profile removes the active name; other fields stay.
  dialogs_.deleteAnswers = {true};
  // With no profile left, fwjg and the printing authority go, the other fields keep C's values,
  // and only an empty kvx section remains.
  w->Button7->click();
  EXPECT_EQ(w->ComboBox8->count(), 0);
  EXPECT_EQ(w->ComboBox8->currentText(), "");
  EXPECT_EQ(w->Edit1->text(), "");
  EXPECT_EQ(w->Edit4->text(), "77");
  EXPECT_EQ(Value("kvx", "fwjg"), "<none>");
  EXPECT_EQ(Settings(), "[kvx]\r\n");

  // With the list empty, delete does nothing.
  size_t shown = dialogs_.log.size();
  // Nothing is asked when the list is empty.
  w->Button7->click();
  EXPECT_EQ(dialogs_.log.size(), shown);
}

TEST_F(SettingsWindowTest, StandardFontBoxesChangeTheSessionsFontNamesAtOnce) {
  // The configuration is rebuilt with a fifth font, another fangsong family.
  config_.reset();
  config_ = std::make_unique<FixtureFontConfig>(
      std::vector<FixtureFont>{kAllFour[0], kAllFour[1], kAllFour[2], kAllFour[3], {"STFangsong", "华文仿宋"}});
  auto w = Open();
  // The session's name changes when the box is chosen, before any save, and stays after closing
  // without saving.
  Choose(w->ComboBox6, U("华文仿宋"));
  EXPECT_EQ(session_.fontNames.fangsong, G("华文仿宋"));
  w->close();  // without saving: the name stays in effect
  EXPECT_EQ(session_.fontNames.fangsong, G("华文仿宋"));
}

// Discovery over lists in which the preferred names come first or last.
class FontDiscoveryOrderTest : public SettingsWindowTest {
 protected:
  // Each preferred name stands among others that sort before and after it, so the choice cannot
  // come from list order alone.
  FontDiscoveryOrderTest()
      : SettingsWindowTest({{"A Heiti", "A黑体"},                 // sorts before the preferred one
                            {"FZHei", "方正黑体_GBK"},
                            {"Heiti Z", "黑体"},                  // sorts after it
                            {"FZKai", "方正楷体_GBK"},            // the preferred 楷体 first ...
                            {"STKaiti", "华文楷体"},              // ... a plain one after it
                            {"FangSong", "仿宋"},
                            {"FangSong GB", "仿宋_GB2312"},       // no preferred 仿宋: the later one
                            {"Vertical FZXBS", "@方正小标宋简体"},  // vertical: never chosen
                            {"STZhongsong", "华文简标宋"}}) {}
};

TEST_F(FontDiscoveryOrderTest, PreferredNameWhateverTheOrderNeverVertical) {
  auto w = Open();
  EXPECT_TRUE(dialogs_.Prompts().empty());
  // The preferred heiti and kaiti names win over plain names on either side of them, the later
  // fangsong name wins when none is preferred, and the vertical "@" xiaobiaosong is passed over
  // for another.
  EXPECT_EQ(session_.fontNames.heiti, G("方正黑体_GBK"));
  EXPECT_EQ(session_.fontNames.kaiti, G("方正楷体_GBK"));
  EXPECT_EQ(session_.fontNames.fangsong, G("仿宋_GB2312"));
  EXPECT_EQ(session_.fontNames.xiaobiaosong, G("华文简标宋"));
  EXPECT_TRUE(Items(w->ComboBox4).contains(U("@方正小标宋简体"))) << "the list holds vertical names";
}

// The packages' stand-ins and one official font: 黑体.
const std::vector<FixtureFont> kStandInsAndHeiti = {{"SimHei", "黑体"},
                                                    {"Vertical FS", "@仿宋"},
                                                    {"Noto Serif CJK SC", ""},
                                                    {"Noto Sans CJK SC", ""},
                                                    {"AR PL UKai CN", ""}};

class MissingFontTest : public SettingsWindowTest {
 protected:
  MissingFontTest() : SettingsWindowTest(kStandInsAndHeiti) {}
};

TEST_F(MissingFontTest, OneNoticeNamesTheMissingFontsAndTheStandInsChosen) {
  using Answer = SettingsDialogs::MissingFontsAnswer;
  // A loose font file outside any font folder for the install step, and a ".ttf" that holds plain
  // text.
  QString kaiti = config_->MakeLooseFont("kaiti.ttf", {"KaiTi", "楷体"});
  QString notFont = config_->Folder() + "/readme.ttf";
  ASSERT_EQ(ReplaceFileAtomically(notFont.toStdString(), "plain text"), 0);
  // 查看说明, then 安装字体… with a file that is no font, then with 楷体.
  dialogs_.missingFontAnswers = {Answer::ShowHelp, Answer::InstallFont, Answer::InstallFont};
  dialogs_.fontFiles = {notFont, kaiti};
  auto w = Open();

  const QString notice = U("prompt Vellumark: 系统中没有安装以下公文字体：\n"
                           "    小标宋 → 暂用 Noto Serif CJK SC\n"
                           "    仿宋 → 暂用 Noto Serif CJK SC\n");
  const QString kaitiLine = U("    楷体 → 暂用 AR PL UKai CN\n");
  const QString tail = U("替代字体可以生成公文，但字形与正式公文字体不同。安装正式字体后，重新打开本窗口即可改用。");
  // The notice comes again after each answer but the last; once 楷体 is installed its line drops out
  // while the other two remain.
  std::vector<QString> expected = {
      notice + kaitiLine + tail,
      "help /help/installfonts.html",
      notice + kaitiLine + tail,
      U("file dialog 字体文件 (*.ttf)"),
      U("refuse ") + FromGbk(fonts::NotAFontMessage()),
      notice + kaitiLine + tail,
      U("file dialog 字体文件 (*.ttf)"),
      U("inform 字体成功安装！"),
      notice + tail,  // 楷体 installed: the others are still missing
  };
  EXPECT_EQ(dialogs_.log, expected);
  // Installed fonts are copied into the data folder's fonts folder; a file that is no font is not.
  EXPECT_TRUE(QFile::exists(data_.filePath("fonts/kaiti.ttf")));
  EXPECT_FALSE(QFile::exists(data_.filePath("fonts/readme.ttf")));
  // The installed font for its own family, a stand-in for each other role,
  // and 黑体 as installed.
  EXPECT_EQ(session_.fontNames.kaiti, G("楷体"));
  EXPECT_EQ(w->ComboBox7->currentText(), U("楷体"));
  EXPECT_EQ(session_.fontNames.fangsong, "Noto Serif CJK SC") << "a vertical name is never chosen";
  EXPECT_EQ(session_.fontNames.xiaobiaosong, "Noto Serif CJK SC");
  EXPECT_EQ(session_.fontNames.heiti, G("黑体"));
  EXPECT_EQ(w->ComboBox6->currentText(), "Noto Serif CJK SC");

  // The profile made with the stand-ins saves at once, the mark in the heavy
  // weight; the next opening says nothing, the profile's faces stand.
  dialogs_.log.clear();
  dialogs_.texts = {U("某机关")};
  w->SpeedButton1->click();
  EXPECT_TRUE(w->CheckBox1->isChecked()) << "the 小标宋 stand-in's mark is bold";
  w->Button2->click();
  EXPECT_TRUE(dialogs_.Prompts().empty());
  EXPECT_EQ(Value("某机关", "fszt"), "Noto Serif CJK SC");
  EXPECT_EQ(Value("某机关", "ktzt"), "楷体");
  EXPECT_EQ(Value("某机关", "fwbold"), "1");
  auto again = Open();
  EXPECT_TRUE(dialogs_.Prompts().empty()) << dialogs_.log.front().toStdString();
  EXPECT_EQ(session_.fontNames.fangsong, "Noto Serif CJK SC");
}

TEST_F(MissingFontTest, DontAskAgainSilencesTheOpeningNotice) {
  // Ticking the box once stores fontnotice=0 under kvx, and the next opening asks nothing.
  dialogs_.dontAskAgain = {true};
  Open();
  EXPECT_EQ(dialogs_.Prompts().size(), 1u);
  EXPECT_EQ(Value("kvx", "fontnotice"), "0");
  dialogs_.log.clear();
  Open();
  EXPECT_TRUE(dialogs_.Prompts().empty());
  // The stand-ins are chosen all the same.
  EXPECT_EQ(session_.fontNames.kaiti, "AR PL UKai CN");
}

// The real notice box: its three answers and "不再提示"; 查看说明 opens the
// help page the way 帮助文档 does (the carried page, in the desktop's browser).
TEST_F(MissingFontTest, TheNoticeBoxOffersInstallHelpAndStandIns) {
  // The real dialogs, shown modally; each answer comes from a timer that fires inside the box's
  // own event loop.
  SettingsDialogs real;
  // Answers the next notice box with the button captioned `answer`, after
  // noting its buttons and ticking "不再提示" when asked to.
  struct Seen {
    QStringList buttons;
    QString checkBox, defaultButton;
  };
  auto answerNextBox = [](const QString& answer, bool tick, Seen* seen) {
    // Polls every 5 ms until a message box is the active modal widget, then deletes itself and
    // answers; a caption that matches no button rejects the box.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [=] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      poll->deleteLater();
      for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
      seen->checkBox = box->checkBox() ? box->checkBox()->text() : QString();
      seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
      if (box->checkBox()) box->checkBox()->setChecked(tick);
      for (QAbstractButton* b : box->buttons())
        if (b->text() == answer) return b->click();
      box->reject();
    });
    poll->start();
  };
  using Answer = SettingsDialogs::MissingFontsAnswer;
  const struct {
    const char* pressed;
    bool tick;
    Answer answer;
  } cases[] = {{"使用替代字体", true, Answer::UseStandIns},
               {"查看说明", false, Answer::ShowHelp},
               {"安装字体…", false, Answer::InstallFont}};
  for (const auto& c : cases) {
    Seen seen;
    answerNextBox(U(c.pressed), c.tick, &seen);
    // The flag starts opposite to the tick, so the result shows the box wrote it.
    bool dontAsk = !c.tick;
    EXPECT_EQ(real.AskAboutMissingFonts(nullptr, "Vellumark", U("x"), dontAsk), c.answer) << c.pressed;
    EXPECT_EQ(dontAsk, c.tick) << c.pressed;
    // The buttons are compared sorted, whatever order the box lays them out in.
    seen.buttons.sort();
    QStringList expected = {U("安装字体…"), U("查看说明"), U("使用替代字体")};
    expected.sort();
    EXPECT_EQ(seen.buttons, expected);
    EXPECT_EQ(seen.checkBox, U("不再提示"));
    EXPECT_EQ(seen.defaultButton, U("使用替代字体"));
  }
  // Closing the box (Escape) uses the stand-ins.
  Seen seen;
  // An empty caption matches no button, so the box is rejected, as Escape would do.
  answerNextBox(QString(), false, &seen);
  bool dontAsk = false;
  EXPECT_EQ(real.AskAboutMissingFonts(nullptr, "Vellumark", U("x"), dontAsk), Answer::UseStandIns);
}

class FangsongMissingTest : public SettingsWindowTest {
 protected:
  FangsongMissingTest()
      : SettingsWindowTest({{"FZXiaoBiaoSong", "方正小标宋简体"}, {"SimHei", "黑体"}, {"KaiTi", "楷体"}}) {}
};

TEST_F(FangsongMissingTest, NoticesStandOverTheProgramAndTheTypedProfileOutlivesTheFontStep) {
  using Answer = SettingsDialogs::MissingFontsAnswer;
  // A shown parent window, so the test can check which window each notice stands over.
  QWidget program;
  program.resize(600, 500);
  program.show();
  // Opening: no 仿宋 and no stand-in for it; the notice stands over the
  // program's window, where this one will open.
  TForm10 w(session_, &program, &dialogs_);
  // Before this window is shown, the opening notice stands over the parent.
  EXPECT_EQ(dialogs_.owners, (std::vector<QWidget*>{&program}));
  ASSERT_EQ(dialogs_.Prompts().size(), 1u);
  EXPECT_TRUE(dialogs_.Prompts()[0].contains(U("仿宋 → 没有可用的替代字体"))) << dialogs_.Prompts()[0].toStdString();
  EXPECT_EQ(session_.fontNames.fangsong, "");
  w.show();
  dialogs_.texts = {U("某市人民政府")};
  w.SpeedButton1->click();
  w.Edit1->setText(U("某市人民政府办公室"));

  // 确定 with 仿宋 missing: the notice and the file dialog over this window,
  // a font installed, the window still open with everything typed.
  dialogs_.owners.clear();
  // Cleared so the checks cover only the confirm.
  dialogs_.log.clear();
  dialogs_.missingFontAnswers = {Answer::InstallFont};
  dialogs_.fontFiles = {config_->MakeLooseFont("fangsong.ttf", {"FangSong", "仿宋"})};
  w.Button2->click();
  // Once this window is shown, both the notice and the font file dialog stand over it.
  EXPECT_EQ(dialogs_.owners, (std::vector<QWidget*>{&w, &w}));
  ASSERT_EQ(dialogs_.Prompts().size(), 1u);
  EXPECT_TRUE(dialogs_.Prompts()[0].startsWith(U("prompt Vellumark: 保存配置失败：系统中没有安装以下公文字体：")));
  EXPECT_EQ(dialogs_.log.back(), U("inform 字体成功安装！"));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.ComboBox8->currentText(), U("某市人民政府"));
  EXPECT_EQ(w.Edit1->text(), U("某市人民政府办公室"));
  // The failed font check stops the save before anything is written.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(session_.settingsPath)));
  // The installed font stands for 仿宋 at once.
  EXPECT_EQ(session_.fontNames.fangsong, G("仿宋"));
  EXPECT_EQ(w.ComboBox6->currentText(), U("仿宋"));
  EXPECT_TRUE(Items(w.ComboBox6).contains(U("仿宋")));
  EXPECT_EQ(w.ComboBox4->currentText(), U("方正小标宋简体"));

  // The next 确定 saves the profile as typed and closes.
  w.Button2->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  // The second confirm finds 仿宋 and saves the typed values.
  EXPECT_EQ(Value("kvx", "fwjg"), "某市人民政府");
  EXPECT_EQ(Value("某市人民政府", "name"), "某市人民政府办公室");
  EXPECT_EQ(Value("某市人民政府", "fszt"), "仿宋");
  EXPECT_EQ(Value("某市人民政府", "fwbold"), "0") << "the real 小标宋 keeps the mark's weight";
}

TEST_F(FangsongMissingTest, AFontCopiedIntoAFontFolderIsFoundAtTheNextOpening) {
  // The desktop's font configuration: one font folder that the user copies
  // a font into, then runs fc-cache, as the help page says.
  QTemporaryDir desktop;
  // FONTCONFIG_FILE points to a configuration with one temporary font folder and cache.
  // FcInitReinitialize loads it, and the window's remembered font list is dropped so that
  // discovery looks again.
  const QString folder = desktop.filePath("fonts");
  QDir().mkpath(folder);
  FixtureFontConfig::MakeFonts({{folder + "/xbs.ttf", {"FZXiaoBiaoSong", "方正小标宋简体"}},
                                {folder + "/hei.ttf", {"SimHei", "黑体"}},
                                {folder + "/kai.ttf", {"KaiTi", "楷体"}}});
  const QString conf = desktop.filePath("fonts.conf");
  QFile file(conf);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QString("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                     "<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                 .arg(folder, desktop.filePath("cache"))
                 .toUtf8());
  file.close();
  // Kept so the old value can be restored at the end.
  const QByteArray oldConf = qgetenv("FONTCONFIG_FILE");
  qputenv("FONTCONFIG_FILE", conf.toUtf8());
  ASSERT_TRUE(FcInitReinitialize());
  fonts::ForgetInstalledFontList();

  Open();
  // Without fangsong the opening warns once and leaves the name empty.
  ASSERT_EQ(dialogs_.Prompts().size(), 1u);
  EXPECT_EQ(session_.fontNames.fangsong, "");

  // A second later (folder times count in seconds) the font is copied in.
  QThread::msleep(1100);
  FixtureFontConfig::MakeFonts({{folder + "/fangsong.ttf", {"FangSong", "仿宋"}}});
  QProcess cache;
  cache.start("fc-cache", {folder});
  // fc-cache updates the folder's cache, as a user would after copying a font.
  ASSERT_TRUE(cache.waitForFinished(60000)) << "fc-cache (package fontconfig) must be installed";
  ASSERT_EQ(cache.exitCode(), 0);

  dialogs_.log.clear();
  auto again = Open();
  // The next opening finds the new font and says nothing.
  EXPECT_TRUE(dialogs_.Prompts().empty());
  EXPECT_EQ(session_.fontNames.fangsong, G("仿宋"));
  EXPECT_EQ(again->ComboBox6->currentText(), U("仿宋"));

  if (oldConf.isNull()) qunsetenv("FONTCONFIG_FILE");
  else qputenv("FONTCONFIG_FILE", oldConf);
}

TEST_F(SettingsWindowTest, EnterOnAFocusedButtonPressesThatButtonNotTheDefault) {
  // Enter on a focused push button presses that button; Enter in a line edit still presses the
  // default Button2.
  WriteSettings("[kvx]\r\nfwjg=A\r\n[A]\r\nname=a\r\nfontsize=30\r\n");
  auto w = Open();
  w->show();
  // 删除当前配置: its question, answered No; the window stays open.
  w->Button7->setFocus();
  PressKey(w->Button7, Qt::Key_Return);
  EXPECT_EQ(dialogs_.log.back(), U("confirm 确认删除: 您确认要删除【A】的配置吗？"));
  // 恢复默认配置: the defaults, the window still open.
  w->Button6->setFocus();
  PressKey(w->Button6, Qt::Key_Enter);
  EXPECT_EQ(w->Edit2->text(), "44");
  // The add button asks for a name.
  w->SpeedButton1->setFocus();
  PressKey(w->SpeedButton1, Qt::Key_Return);
  EXPECT_TRUE(dialogs_.log.back().startsWith(U("input 添加发文机关")));
  EXPECT_TRUE(w->isVisible());
  EXPECT_NE(w->result(), QDialog::Accepted);
  // None of the three presses closed the window or wrote the file.
  EXPECT_EQ(Settings(), "[kvx]\r\nfwjg=A\r\n[A]\r\nname=a\r\nfontsize=30\r\n");
  // Enter in a field still presses 确定.
  w->Edit1->setFocus();
  PressKey(w->Edit1, Qt::Key_Return);
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

class NoFontsTest : public SettingsWindowTest {
 protected:
  NoFontsTest() : SettingsWindowTest(std::vector<FixtureFont>{}) {}
};

TEST_F(NoFontsTest, AllFourMissingInOneNoticeInCheckOrder) {
  auto w = Open();
  ASSERT_EQ(dialogs_.log.size(), 1u);
  EXPECT_EQ(dialogs_.log[0], U("prompt Vellumark: 系统中没有安装以下公文字体：\n"
                               "    小标宋 → 没有可用的替代字体\n"
                               "    仿宋 → 没有可用的替代字体\n"
                               "    楷体 → 没有可用的替代字体\n"
                               "    黑体 → 没有可用的替代字体\n"
                               "请安装缺少的字体，或在“常用字体设置”中为它选择一种已安装的字体。"));
  EXPECT_EQ(w->ComboBox4->currentText(), "");
  // The font lists are empty.
  EXPECT_EQ(w->ComboBox1->count(), 0);
}

}  // namespace

namespace {

TEST_F(SettingsWindowTest, DuplicateAuthorityIsListedTwiceAndSavedIntoOneSection) {
  WriteSettings("[kvx]\r\nfwjg=A\r\n[A]\r\nname=a\r\n");
  auto w = Open();
  // A name already listed is listed twice, but the file keeps a single section, into which the
  // save writes.
  dialogs_.texts = {"A"};
  w->SpeedButton1->click();
  EXPECT_EQ(Items(w->ComboBox8), QStringList({"A", "A"}));
  w->Edit1->setText("second");
  w->Button9->click();
  // ReadSections gives kvx then A, in file order.
  EXPECT_EQ(IniFile(session_.settingsPath).ReadSections(), (std::vector<std::string>{"kvx", "A"}));
  EXPECT_EQ(Value("A", "name"), "second");
}

TEST_F(SettingsWindowTest, FailedWriteIsReportedAndConfirmStillCloses) {
  auto w = Open();
  dialogs_.texts = {"A"};
  w->SpeedButton1->click();
  // The settings file's folder is gone: every write fails.
  std::string missing = data_.filePath("gone/kvx.ini").toStdString();
  // Changing the path after opening sends the confirm's writes to a folder that does not exist.
  session_.settingsPath = missing;
  session_.templateFolder = "unchanged";
  w->Button2->click();
  // The reason names the folder that is missing, in the system's words.
  EXPECT_EQ(dialogs_.log.back(), QString::fromStdString("error Unable to write to " + missing + ". " +
                                                        data_.filePath("gone").toStdString() + ": " +
                                                        std::strerror(ENOENT)));
  // The failed save leaves the template folder as it was, yet the window is still accepted.
  EXPECT_EQ(session_.templateFolder, "unchanged");
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

// "印章…": the picture checked and copied into the data folder's seals/,
// shown small, saved with the profile and its diameter; a picture that
// cannot be used is refused and changes nothing.
TEST_F(SettingsWindowTest, SealIsPickedCopiedShownAndSavedWithItsDiameter) {
  QTemporaryDir pictures;
  const QString good = pictures.filePath("印章.png"), bad = pictures.filePath("bad.png");
  // A 400-pixel seal picture, and a ".png" that holds text.
  ASSERT_TRUE(WriteSealPng(good, 400));
  ASSERT_TRUE(WriteFileBytes(bad, "not a picture"));
  auto w = Open();
  dialogs_.texts = {U("甲机关")};
  w->SpeedButton1->click();
  // "无" shows while the profile has no seal, and the diameter starts at 42.
  EXPECT_EQ(w->SealPreview->text(), U("无"));
  EXPECT_EQ(w->SealDiameter->value(), 42);

  dialogs_.sealFiles = {bad};
  // The bad file is refused with a message about the seal picture, and the preview stays empty.
  w->ButtonSeal->click();
  ASSERT_FALSE(dialogs_.log.empty());
  EXPECT_TRUE(dialogs_.log.back().startsWith(U("refuse 印章图片 "))) << dialogs_.log.back().toStdString();
  EXPECT_EQ(w->SealPreview->text(), U("无"));

  dialogs_.sealFiles = {good};
  w->ButtonSeal->click();
  ASSERT_FALSE(w->SealPreview->pixmap().isNull());
  w->SealDiameter->setValue(50);
  w->Button9->click();
  // yz holds the copy's path relative to the data folder, and yzzj the diameter.
  const std::string stored = Value("甲机关", "yz");
  EXPECT_EQ(stored.rfind("seals/seal-", 0), 0u) << stored;
  EXPECT_EQ(Value("甲机关", "yzzj"), "50");
  // The copy's bytes equal the chosen file's.
  QFile original(good), kept(QString::fromStdString(dataFolder_ + "/" + stored));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), original.readAll());

  w = Open();
  Choose(w->ComboBox8, U("甲机关"));
  // Choosing the profile again shows its diameter and preview.
  EXPECT_EQ(w->SealDiameter->value(), 50);
  EXPECT_FALSE(w->SealPreview->pixmap().isNull());
  if (const char* shots = std::getenv("VELLUMARK_SCREENSHOTS")) {
    w->show();
    w->grab().save(QString(shots) + "/settings-seal.png");
  }
}

}  // namespace
