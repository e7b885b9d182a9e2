// The barcode window TForm2d: its fields and their prefill, the typing
// rules, the checks with their marks and messages, and what "下一步 >>" and
// "<< 上一步" hand back (the settings file, the clipboard, the window's answer).
#include "barcode/barcodewindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "widgets/pdf417barcodecontrol.h"
#include "generation/composition.h"
#include "generation/documentrequest.h"
#include "generation/runprofile.h"
#include "support/barcodeexample.h"
#include "support/pdf417_decode.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "settings/inifile.h"
#include "support/testsession.h"
#include "support/gbk.h"

// Failures show the texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The window with its message boxes answered: every message is recorded.
class TestForm2d : public TForm2d {
 public:
  using TForm2d::TForm2d;
  std::vector<QString> messages;
  std::vector<QString> errors;
  std::vector<QString> questions;
  bool goOn = false;  // the answer to a question

 protected:
  bool AskToGoOn(const QString& text) override {
    questions.push_back(text);
    return goOn;
  }
  void ShowMessage(const QString& text) override { messages.push_back(text); }
  void ReportError(const QString& text) override { errors.push_back(text); }
};

// A settings file in a temporary folder, the session's.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // An active profile "示例市人民政府" with the given keys (UTF-8 values;
  // std::nullopt leaves a key out).
  void WriteProfile(std::optional<std::string> name, std::optional<std::string> zzdw,
                    std::optional<std::string> wwww = std::nullopt, std::optional<std::string> tmbh = std::nullopt) {
    IniFile settings(session_.settingsPath);
    settings.WriteString("kvx", "fwjg", G("示例市人民政府"));
    if (name) settings.WriteString(G("示例市人民政府"), "name", G(*name));
    if (zzdw) settings.WriteString(G("示例市人民政府"), "zzdw", G(*zzdw));
    if (wwww) settings.WriteString(G("示例市人民政府"), "wwww", *wwww);
    if (tmbh) settings.WriteString(G("示例市人民政府"), "tmbh", *tmbh);
  }
  std::string Key(const char* key) const {
    return cp936::ToUtf8(IniFile(session_.settingsPath).ReadString(G("示例市人民政府"), key, "<none>"));
  }
  std::string FileBytes() const { return ReadFileBytes(session_.settingsPath).value_or("<missing>"); }

  QTemporaryDir dir_;
  Session session_ = SessionIn(dir_.path().toStdString());
};

// Types `text` into `w` as key presses, one character each.
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.unicode() == 8 ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                    QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

// Tests the palette rather than the drawn pixels; FirstFailureOnlyAndColourBackOnTheNextClick also
// grabs the widget to check that the colour is really painted.
bool IsMarked(QWidget* w) { return w->palette().color(QPalette::Base) == TForm2d::MarkColour(); }

// The contrast ratio of two colours as WCAG 2 defines it (1 to 21); text
// of normal size is readable from 4.5 on.
double Contrast(const QColor& a, const QColor& b) {
  // Each sRGB channel is linearised before weighting. For example, white against black gives
  // luminances 1 and 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21, the top of the range.
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The marked field's text, its placeholder and its selection stay readable.
void ExpectReadableWhileMarked(QWidget* w) {
  // An editable combo box draws its text through its inner line edit, so that palette is the one
  // that must stay readable.
  auto* box = qobject_cast<QComboBox*>(w);
  const QPalette p = box ? box->lineEdit()->palette() : w->palette();
  const std::string name = w->objectName().toStdString();
  EXPECT_GE(Contrast(p.color(QPalette::Base), p.color(QPalette::Text)), 4.5) << name;
  EXPECT_GE(Contrast(p.color(QPalette::Base), p.color(QPalette::PlaceholderText)), 4.5) << name;
  EXPECT_GE(Contrast(p.color(QPalette::Highlight), p.color(QPalette::HighlightedText)), 4.5) << name;
}

// These are the fields whose colour the checks are compared against. ComboBox1 and ComboBox2 are
// left out, as they only take items from their lists.
std::vector<QWidget*> Markable(TForm2d& f) {
  return {f.Edit1, f.Edit2, f.Edit3, f.Edit4, f.Edit5, f.Memo1, f.Edit6, f.Edit7, f.Edit8, f.Edit9, f.ComboBox3, f.Memo2};
}

// Reads the item texts in index order, so duplicate items show up as repeats.
QStringList Items(QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

using BarcodeWindow = SettingsFixture;

TEST_F(BarcodeWindow, ControlsCarryTheirNamesCaptionsAndItems) {
  WriteProfile("印发机关", std::nullopt);
  TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
  EXPECT_EQ(form.windowTitle(), Q("确认公文二维条码信息"));
  // The default button means Enter in any field runs the 下一步 checks.
  EXPECT_EQ(form.size(), QSize(459, 448));
  EXPECT_EQ(form.GroupBox1->title(), Q("公文二维条码信息字段表（带*为必填项）"));
  for (const char* name : {"Panel1", "GroupBox1", "Label2", "Bevel1", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5",
                           "Edit6", "Edit7", "Edit8", "Edit9", "Memo1", "Memo2", "ComboBox1", "ComboBox2",
                           "ComboBox3", "BitBtn1", "BitBtn2", "BitBtn3", "PDF417BarcodeControl1"})
    EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(form.Label2->text(), "GB0626-2005");
  EXPECT_EQ(form.BitBtn1->text(), Q("查看(Word)"));
  EXPECT_EQ(form.BitBtn2->text(), Q("<< 上一步"));
  EXPECT_EQ(form.BitBtn3->text(), Q("下一步 >>"));
  EXPECT_TRUE(form.BitBtn3->isDefault());
  EXPECT_EQ(form.BitBtn3->geometry(), QRect(336, 408, 105, 30));

  EXPECT_EQ(Items(form.ComboBox1), (QStringList{Q("无"), Q("秘密"), Q("机密"), Q("绝密")}));
  EXPECT_EQ(Items(form.ComboBox2), (QStringList{Q("无"), Q("急件"), Q("特急"), "-------", Q("平急"), Q("加急"),
                                                Q("特急"), Q("特提")}));
  EXPECT_EQ(Items(form.ComboBox3),
            (QStringList{Q("特定范围"), Q("公开发布"), Q("县团级"), Q("市地师级"), Q("省军级")}));
  // ComboBox3 holds five items but starts with empty text, so no publishing level is chosen unless
  // the user picks or types one.
  EXPECT_EQ(form.ComboBox3->currentText(), QString());

  // The drawing control sits below the group box's visible area, at the
  // size of its design-time text "PDF417 BARCODE".
  EXPECT_EQ(form.PDF417BarcodeControl1->parentWidget(), form.GroupBox1);
  EXPECT_EQ(form.PDF417BarcodeControl1->geometry(), QRect(16, 400, 86, 51));
  EXPECT_GE(form.PDF417BarcodeControl1->y(), form.GroupBox1->height());
}

TEST_F(BarcodeWindow, ButtonCaptionFollowsTheProfilesWordProcessor) {
  struct Case {
    std::optional<std::string> wwww;
    const char* caption;
  };
  // Only the exact lowercase value switches the caption. The uppercase value and a missing key
  // both keep the default caption.
  for (const Case& c : {Case{"wps", "查看(WPS)"}, Case{"word", "查看(Word)"}, Case{"WPS", "查看(Word)"},
                        Case{std::nullopt, "查看(Word)"}}) {
    // WriteProfile only writes the keys it is given. Removing the file first stops one case's wwww
    // from carrying over into the next, which would matter for the std::nullopt case.
    QFile::remove(QString::fromStdString(session_.settingsPath));
    WriteProfile("印发机关", std::nullopt, c.wwww);
    TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
    form.show();
    EXPECT_EQ(form.BitBtn1->text(), Q(c.caption)) << c.wwww.value_or("(none)");
  }
}

// The prefill as the generation computes it from the main window's request
// and the profile, and where each text lands.
TEST_F(BarcodeWindow, PrefillFromTheRequestAndTheProfile) {
  // The month and day indices are zero-based. Index 2 and index 4 give 03 and 05, so 20130305.
  // Index 11 and index 30 give 1231. An index of -1 stands for a typed value and becomes 00, so
  // 20130000.
  struct Case {
    const char* what;
    std::string recipients, secrecy, period, urgency;
    int monthIndex, dayIndex;
    const char *edit5, *combo1, *edit6, *combo2, *edit7;
  };
  const std::string forty = G("各区人民政府，各县人民政府，市各委办局，市属各单位");  // 48 bytes
  // Rows two and three show the cut-off: 40 bytes of recipients are copied as they are, while 41
  // bytes or more turn into 见报头. The level is kept only when it is 4 bytes long. 秘密 passes, but
  // 内部资料 falls back to 无 and drops its period. An empty urgency shows as 无.
  const Case cases[] = {
      {"40-byte recipients stay", std::string(40, 'a'), G("秘密"), G("1年"), G("特急"), 2, 4,
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "秘密", "1年", "特急", "20130305"},
      {"41-byte recipients give 见报头", std::string(41, 'a'), G("机密"), "", "", 11, 30, "见报头", "机密", "", "无",
       "20131231"},
      {"Chinese recipients over 40 bytes", forty, "", G("1年"), "-------", 0, 0, "见报头", "无", "", "-------",
       "20130101"},
      {"a level of other than 4 bytes drops the period", "", G("内部资料"), G("1年"), G("加急"), 2, 4, "", "无", "",
       "加急", "20130305"},
      {"typed month and day give 00", "", G("绝密"), G("长期"), G("特提"), -1, -1, "", "绝密", "长期", "特提",
       "20130000"},
  };
  // With tmbh at ZW-0999, Edit1 is expected to hold the next number, ZW-1000. No zzdw is written,
  // so Edit8 takes the profile name.
  WriteProfile("示例市人民政府办公厅", std::nullopt, std::nullopt, "ZW-0999");
  for (const Case& c : cases) {
    DocumentRequest request;
    request.mainRecipients = c.recipients;
    request.secrecyLevel = c.secrecy;
    request.secrecyPeriod = c.period;
    request.urgency = c.urgency;
    request.agencyCode = G("示政");
    request.numberYear = "2013";
    request.serialNumber = "5";
    request.dateYear = G("二○一三年");
    request.dateYearIndex = 0;
    request.dateMonthIndex = c.monthIndex;
    request.dateDayIndex = c.dayIndex;
    request.title = G("关于示例工作的通知");
    // The settings are read again on every pass, even though the file is written once before the
    // loop.
    IniFile settings(session_.settingsPath);
    RunProfile profile = ReadRunProfile(settings, session_.fontNames);
    BarcodePrefill prefill =
        gen::MakeBarcodePrefill(request, profile.name, profile.printingAuthority, profile.tmbh, {2013, 3, 6});
    TestForm2d form(session_, nullptr, prefill);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(form.Edit1->text(), "ZW-1000");
    EXPECT_EQ(form.Edit2->text(), Q("示例市人民政府"));
    EXPECT_EQ(form.Edit3->text(), Q("通知"));
    EXPECT_EQ(form.Edit4->text(), Q("示政〔2013〕5号"));
    EXPECT_EQ(form.Edit5->text(), Q(c.edit5));
    EXPECT_EQ(form.Memo1->toPlainText(), Q("关于示例工作的通知"));
    EXPECT_EQ(form.ComboBox1->currentText(), Q(c.combo1));
    EXPECT_EQ(form.Edit6->text(), Q(c.edit6));
    EXPECT_EQ(form.ComboBox2->currentText(), Q(c.combo2));
    EXPECT_EQ(form.Edit7->text(), Q(c.edit7));
    EXPECT_EQ(form.Edit8->text(), Q("示例市人民政府办公厅"));
    EXPECT_EQ(form.Edit9->text(), "20130306");
    EXPECT_EQ(form.ComboBox3->currentText(), QString());
    EXPECT_EQ(form.Memo2->toPlainText(), QString());
  }
}

TEST_F(BarcodeWindow, BarcodeMakerFromZzdwThenNameThenDefault) {
  struct Case {
    std::optional<std::string> name, zzdw;
    const char* maker;
  };
  // The expected maker comes from a non-empty zzdw first, then from name, then from the default. A
  // name that is present but empty stays empty, as the last row shows. An empty zzdw falls through
  // to name.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "印发机关"},
      {"市政府办公厅", std::nullopt, "市政府办公厅"},
      {"市政府办公厅", "", "市政府办公厅"},
      {"市政府办公厅", "市档案局", "市档案局"},
      {std::nullopt, "市档案局", "市档案局"},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // The file is removed for the same reason as in the caption test: keys left out of one case
    // must not come from the previous case.
    QFile::remove(QString::fromStdString(session_.settingsPath));
    WriteProfile(c.name, c.zzdw);
    IniFile settings(session_.settingsPath);
    RunProfile profile = ReadRunProfile(settings, session_.fontNames);
    BarcodePrefill prefill = ExampleBarcodePrefill();
    prefill.printingAuthority = profile.printingAuthority;
    TestForm2d form(session_, nullptr, prefill);
    EXPECT_EQ(form.Edit8->text(), Q(c.maker)) << c.maker;
  }
}

TEST_F(BarcodeWindow, TypingRules) {
  WriteProfile("印发机关", std::nullopt);
  TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
  // The barcode number takes "-", digits and ASCII letters, and backspace.
  form.Edit1->clear();
  // Space, underscore, a Chinese character, a full stop, a tab, '.', '+' and an accented letter
  // are all dropped. Only "zx0-9AZ" is kept.
  Type(form.Edit1, Q("zx 0-9_AZ中。\t.+é"));
  EXPECT_EQ(form.Edit1->text(), "zx0-9AZ");
  Type(form.Edit1, QString(QChar(8)));
  EXPECT_EQ(form.Edit1->text(), "zx0-9A");
  // No input method can put Chinese into it.
  QInputMethodEvent input;
  input.setCommitString(Q("中文"));
  QApplication::sendEvent(form.Edit1, &input);
  EXPECT_EQ(form.Edit1->text(), "zx0-9A");

  // 秘密等级 and 紧急程度 are chosen from their lists only.
  for (QComboBox* box : {form.ComboBox1, form.ComboBox2}) {
    const QString before = box->currentText();
    Type(box, Q("ab秘"));
    Type(box->lineEdit(), Q("ab秘"));
    Type(box->lineEdit(), QString(QChar(8)));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    box->lineEdit()->setCursorPosition(0);
    QApplication::sendEvent(box->lineEdit(), &del);
    EXPECT_EQ(box->currentText(), before);
    box->setCurrentIndex(3);
    EXPECT_EQ(box->currentText(), box->itemText(3));
  }
  EXPECT_EQ(form.ComboBox2->currentText(), "-------");
  // 发布层次 takes typing, and shows no completion.
  Type(form.ComboBox3->lineEdit(), Q("县团"));
  EXPECT_EQ(form.ComboBox3->currentText(), Q("县团"));
  // With no completer, "县团" stays as typed and is not completed to the 县团级 item.
  EXPECT_EQ(form.ComboBox3->completer(), nullptr);
  // Other fields are free.
  form.Edit6->clear();
  // Unlike Edit1, this field keeps the inner space.
  Type(form.Edit6, Q("长 期"));
  EXPECT_EQ(form.Edit6->text(), Q("长 期"));
}

// Each check, in its order: the message, the one red control with the
// focus, and the window left open with nothing stored.
TEST_F(BarcodeWindow, ChecksInOrderMarkOnlyTheFailingField) {
  struct Case {
    // Captureless lambdas convert to this plain function pointer, which lets each row hold its own
    // change to the example record.
    void (*spoil)(TForm2d&);
    const char* control;
    const char* message;
  };
  // The rows follow the order of the checks. Each row spoils one field of the example record,
  // which otherwise passes, so the expected message is the only failure. For example, seven
  // characters in Edit1 fail the 8-character minimum, 21 fail the 20-character maximum, and 市地师级别
  // is five characters against a limit of four.
  const Case cases[] = {
      {[](TForm2d& f) { f.Edit1->setText("1234567"); }, "Edit1", "注意：条码编号不能少于8个字符！"},
      {[](TForm2d& f) { f.Edit1->setText(QString(21, 'A')); }, "Edit1", "注意：条码编号不能大于20个字符！"},
      {[](TForm2d& f) { f.Edit7->setText(Q("二〇一三年")); }, "Edit7", "注意：成文日期字段长度有误！"},
      {[](TForm2d& f) { f.Edit6->setText(Q("一年半")); }, "Edit6", "注意：保密期限不能超过2个汉字长度！"},
      {[](TForm2d& f) { f.Edit4->clear(); }, "Edit4", "注意：发文字号或期号不能为空！"},
      {[](TForm2d& f) { f.Edit4->setText(Q("示政〔2013〕1234567890123456789号")); }, "Edit4",
       "注意：发文字号或期号超过规定长度！"},
      {[](TForm2d& f) { f.Edit9->setText("2013036"); }, "Edit9", "注意：条码制作日期字段长度有误！"},
      {[](TForm2d& f) { f.ComboBox3->setEditText(Q("市地师级别")); }, "ComboBox3", "注意：发布层次不能超过4个汉字！"},
      {[](TForm2d& f) { f.Edit8->setText(Q("示例市人民政府办公厅秘书处")); }, "Edit8",
       "注意：条码制作单位不能大于10个汉字长度！"},
  };
  WriteProfile("印发机关", std::nullopt);
  const std::string before = FileBytes();
  for (const Case& c : cases) {
    // BitBtn3Click and BitBtn1Click each have to run the same checks, with the same mark and
    // message.
    for (auto click : {&TForm2d::BitBtn3Click, &TForm2d::BitBtn1Click}) {
      TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
      form.show();
      c.spoil(form);
      (form.*click)();
      SCOPED_TRACE(c.message);
      ASSERT_EQ(form.messages.size(), 1u);
      EXPECT_EQ(form.messages[0], Q(c.message));
      EXPECT_TRUE(form.errors.empty());
      // Exactly one field is marked: the failing field is coloured and all the others keep their
      // normal colour.
      for (QWidget* w : Markable(form)) EXPECT_EQ(IsMarked(w), w->objectName() == c.control) << w->objectName().toStdString();
      QWidget* target = form.findChild<QWidget*>(c.control);
      ExpectReadableWhileMarked(target);
      // When the target is ComboBox3, focus sits on its inner line edit, which is why a descendant
      // of the target also counts.
      EXPECT_TRUE(form.focusWidget() == target || target->isAncestorOf(form.focusWidget()));
      EXPECT_TRUE(form.isVisible());
      EXPECT_FALSE(form.Confirmed());
      EXPECT_EQ(FileBytes(), before);
      // The control still shows its design-time text, which proves that no symbol was built after
      // a failed check.
      EXPECT_EQ(form.PDF417BarcodeControl1->Lines(), std::vector<std::string>{"PDF417 BARCODE"});
    }
  }
}

TEST_F(BarcodeWindow, EmptyCheckedFieldsShowTheFormTheyExpect) {
  // Each placeholder names the limit its check holds the field to.
  WriteProfile("印发机关", std::nullopt);
  // An empty prefill leaves every field empty, so each placeholder is what the user would actually
  // see.
  TestForm2d form(session_, nullptr, BarcodePrefill{});
  struct Case {
    QLineEdit* field;
    const char* mentions;
  };
  const Case cases[] = {
      {form.Edit1, "8至20"},       {form.Edit7, "8位"},         {form.Edit9, "8位"},
      {form.Edit6, "2个汉字"},      {form.Edit4, "15个汉字"},    {form.Edit8, "10个汉字"},
      {form.ComboBox3->lineEdit(), "4个汉字"},
  };
  for (const Case& c : cases) {
    // Clearing the field first makes sure the placeholder is showing.
    c.field->clear();
    EXPECT_TRUE(c.field->placeholderText().contains(Q(c.mentions)))
        << c.field->objectName().toStdString() << ": " << c.field->placeholderText().toStdString();
  }
}

TEST_F(BarcodeWindow, FirstFailureOnlyAndColourBackOnTheNextClick) {
  WriteProfile("印发机关", std::nullopt);
  TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
  form.show();
  // Both fields are bad here, Edit1 with 7 characters and Edit7 with 7 digits. Only the first
  // failure in check order is reported and marked.
  form.Edit1->setText("ZX00012");
  form.Edit7->setText("2013030");
  form.BitBtn3Click();
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages.back(), Q("注意：条码编号不能少于8个字符！"));
  EXPECT_TRUE(IsMarked(form.Edit1));
  EXPECT_FALSE(IsMarked(form.Edit7));
  // The mark is what the user sees.
  const QImage shown = form.Edit1->grab().toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() - 5, shown.height() / 2), TForm2d::MarkColour());

  // Edit1 now has 8 characters and passes. The next click, from the other button, moves the mark
  // to Edit7 and gives Edit1 its own colour back.
  form.Edit1->setText("ZX000124");
  form.BitBtn1Click();
  ASSERT_EQ(form.messages.size(), 2u);
  EXPECT_EQ(form.messages.back(), Q("注意：成文日期字段长度有误！"));
  EXPECT_FALSE(IsMarked(form.Edit1));
  EXPECT_TRUE(IsMarked(form.Edit7));
  const QImage normal = form.Edit1->grab().toImage();
  EXPECT_EQ(normal.pixelColor(normal.width() - 5, normal.height() / 2),
            QApplication::palette(form.Edit1).color(QPalette::Base));

  // A passing click restores every colour too.
  form.Edit7->setText("20130305");
  form.BitBtn3Click();
  // A passing click adds no message, so the count stays at two.
  EXPECT_EQ(form.messages.size(), 2u);
  for (QWidget* w : Markable(form)) EXPECT_FALSE(IsMarked(w)) << w->objectName().toStdString();
  EXPECT_TRUE(form.Confirmed());
}

TEST_F(BarcodeWindow, EmptyLastNumberGivesAnEmptyNumberThatFailsTheFirstCheck) {
  WriteProfile("印发机关", std::nullopt);
  BarcodePrefill prefill = ExampleBarcodePrefill();
  // The number expected from an empty last number is itself empty, so Edit1 fails the 8-character
  // minimum as 0 characters.
  prefill.number = NextBarcodeNumber("");
  TestForm2d form(session_, nullptr, prefill);
  EXPECT_EQ(form.Edit1->text(), QString());
  form.BitBtn3Click();
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0], Q("注意：条码编号不能少于8个字符！"));
}

TEST_F(BarcodeWindow, PayloadOfTheControlsAsTheyStand) {
  WriteProfile("印发机关", std::nullopt);
  TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
  // BarcodePayload reads the fields through Record() without running the checks. The example
  // record gives 139 encoded bytes.
  std::string payload = BarcodePayload(form.Record());
  EXPECT_EQ(cp936::ToUtf8(payload), kExampleBarcodePayload);
  EXPECT_EQ(payload.size(), 139u);

  // Edited fields are read at the click; the memos keep CR LF; the level and
  // the period go together.
  form.ComboBox1->setCurrentIndex(1);
  form.Edit6->setText(Q("1年"));
  form.Memo2->setPlainText(Q("第一行\n第二行^|"));
  form.ComboBox3->setEditText(Q("县团级"));
  payload = cp936::ToUtf8(BarcodePayload(form.Record()));
  EXPECT_NE(payload.find("^秘密1年^特急^20130305^县团级^"), std::string::npos) << payload;
  // The line break in Memo2 comes out as CR LF. The "^|" typed into the memo goes into the payload
  // as it stands, because only the click checks for separators.
  EXPECT_TRUE(payload.ends_with("^20130306^第一行\r\n第二行^|^|")) << payload;
}

TEST_F(BarcodeWindow, ConfirmStoresPutsTheSymbolOnTheClipboardAndCloses) {
  // tmbh starts at ZX000123. Confirming stores the number the form shows, ZX000124, and stores
  // Edit8 as zzdw.
  WriteProfile("印发机关", std::nullopt, std::nullopt, "ZX000123");
  TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
  form.show();
  form.Edit8->setText(Q("示例市档案局"));
  // Putting text on the clipboard first shows whether the click replaced it with the picture.
  QGuiApplication::clipboard()->setText("before");
  form.BitBtn3Click();
  EXPECT_TRUE(form.messages.empty());
  EXPECT_TRUE(form.errors.empty());
  EXPECT_TRUE(form.Confirmed());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Key("tmbh"), "ZX000124");
  EXPECT_EQ(Key("zzdw"), "示例市档案局");

  const QImage picture = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(picture.isNull());
  // A depth of 1 means the picture is a one-bit, black-and-white image.
  EXPECT_EQ(picture.depth(), 1);
  const std::string expected =
      G("GB0626-2005^ZX000124^示例市人民政府^通知^示政〔2013〕5号^各区人民政府^关于示例工作的通知^无^特急^"
        "20130305^^示例市档案局^20130306^^|");
  EXPECT_EQ(pdf417test::DecodeImage(picture), expected);
  // After the click, the control shows the same payload that the clipboard picture decodes to.
  EXPECT_EQ(form.PDF417BarcodeControl1->Lines(), std::vector<std::string>{expected});
}

// "^" in the title would shift every later field of the payload: refused
// like any failed check, the title marked; nothing stored or built.
TEST_F(BarcodeWindow, SeparatorInAFieldIsRefusedAndMarked) {
  WriteProfile("印发机关", std::nullopt, std::nullopt, "ZX000123");
  TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
  form.show();
  // A single separator in the title is enough to refuse the click.
  form.Memo1->setPlainText(Q("关于A^B的通知"));
  QGuiApplication::clipboard()->setText("before");
  form.BitBtn3Click();
  EXPECT_EQ(form.messages, std::vector<QString>{Q("注意：文件标题不能含有“^”或“|”！")});
  EXPECT_TRUE(IsMarked(form.Memo1));
  EXPECT_FALSE(form.Confirmed());
  // Neither the number nor the clipboard changes on a refusal.
  EXPECT_EQ(Key("tmbh"), "ZX000123");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  // Corrected, the next click clears the mark and confirms.
  form.Memo1->setPlainText(Q("关于A和B的通知"));
  form.BitBtn3Click();
  EXPECT_FALSE(IsMarked(form.Memo1));
  EXPECT_TRUE(form.Confirmed());
}

// A character outside GBK: the user is warned with the field and the
// character before anything is stored; "否" goes back to the field, "是"
// confirms with the character in the symbol as its four GB18030 bytes.
TEST_F(BarcodeWindow, CharactersOutsideGbkAreConfirmedOnlyAfterTheWarning) {
  WriteProfile("印发机关", std::nullopt, std::nullopt, "ZX000123");
  BarcodePrefill prefill = ExampleBarcodePrefill();
  // 𠀀 is outside GBK, so the first click has to ask before storing anything.
  prefill.title = G("关于𠀀字的通知");
  TestForm2d form(session_, nullptr, prefill);
  form.show();
  // goOn is still false, so the answer is "否". The window stays open, focus goes to the title and
  // tmbh stays unchanged.
  form.BitBtn3Click();
  ASSERT_EQ(form.questions.size(), 1u);
  EXPECT_TRUE(form.questions[0].contains(Q("文件标题：“𠀀”"))) << form.questions[0].toStdString();
  EXPECT_TRUE(form.messages.empty());
  EXPECT_FALSE(form.Confirmed());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.focusWidget(), form.Memo1);
  EXPECT_EQ(Key("tmbh"), "ZX000123");

  // With "是" the click asks again, making two questions in all, and then stores the number and
  // confirms.
  form.goOn = true;
  form.BitBtn3Click();
  EXPECT_EQ(form.questions.size(), 2u);
  EXPECT_TRUE(form.Confirmed());
  EXPECT_EQ(Key("tmbh"), "ZX000124");
  const std::optional<std::string> payload = pdf417test::DecodeImage(QGuiApplication::clipboard()->image());
  ASSERT_TRUE(payload.has_value());
  EXPECT_NE(payload->find(std::string("\x95\x32\x82\x36")), std::string::npos);  // U+20000 in GB 18030
}

// Opened by a run whose warnings the clerk already went on with, the window
// does not ask again about the characters its texts came with; a character
// typed into it since is asked about, alone.
TEST_F(BarcodeWindow, CharactersAlreadyAcceptedBeforeTheRunAreNotAskedAgain) {
  WriteProfile("印发机关", std::nullopt, std::nullopt, "ZX000123");
  BarcodePrefill prefill = ExampleBarcodePrefill();
  prefill.title = G("关于𠀀字的通知");
  // Marks the prefill's characters as already accepted for this window.
  prefill.outsideGbkAccepted = true;
  {
    TestForm2d form(session_, nullptr, prefill);
    form.show();
    form.BitBtn3Click();
    EXPECT_TRUE(form.questions.empty()) << form.questions[0].toStdString();
    EXPECT_TRUE(form.Confirmed());
  }
  // A new window with the same prefill. Setting Memo1 to its prefill text again does not count as
  // new typing, so only the emoji in Memo2 is asked about.
  TestForm2d form(session_, nullptr, prefill);
  form.show();
  form.Memo1->setPlainText(Q("关于𠀀字的通知"));
  form.Memo2->setPlainText(Q("备注😀"));
  form.BitBtn3Click();
  ASSERT_EQ(form.questions.size(), 1u);
  EXPECT_TRUE(form.questions[0].contains(Q("自定义字段：“😀”"))) << form.questions[0].toStdString();
  EXPECT_FALSE(form.questions[0].contains(Q("文件标题"))) << form.questions[0].toStdString();
  EXPECT_FALSE(form.Confirmed());
  // Refusing sends focus to the field named in the question, here Memo2.
  EXPECT_EQ(form.focusWidget(), form.Memo2);
}

TEST_F(BarcodeWindow, TheExampleRecordGivesA154By78Symbol) {
  WriteProfile("印发机关", std::nullopt);
  TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
  form.BitBtn3Click();
  ASSERT_TRUE(form.Confirmed());
  const QImage picture = QGuiApplication::clipboard()->image();
  // The example payload is drawn at 154 by 78 pixels.
  EXPECT_EQ(picture.size(), QSize(154, 78));
  EXPECT_EQ(picture.depth(), 1);
  EXPECT_EQ(pdf417test::DecodeImage(picture), G(kExampleBarcodePayload));
}

TEST_F(BarcodeWindow, BackAndCloseHandNothingBack) {
  WriteProfile("印发机关", std::nullopt);
  const std::string before = FileBytes();
  {
    TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
    form.show();
    // The back button rejects the dialog and hides it without confirming.
    form.BitBtn2Click();
    EXPECT_FALSE(form.Confirmed());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
  }
  {
    TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
    form.show();
    // Closing the window hands nothing back either.
    form.close();
    EXPECT_FALSE(form.Confirmed());
  }
  EXPECT_EQ(FileBytes(), before);
  // The tmbh key was never written, so reading it with an empty default gives an empty string.
  EXPECT_TRUE(IniFile(session_.settingsPath).ReadString(G("示例市人民政府"), "tmbh", "").empty());
}

TEST_F(BarcodeWindow, TooBigTextKeepsTheWindowOpen) {
  WriteProfile("印发机关", std::nullopt);
  TestForm2d form(session_, nullptr, ExampleBarcodePrefill());
  form.show();
  // 6000 characters are too many for one symbol. The failure arrives through ReportError, not as a
  // field message, and no field is marked.
  form.Memo2->setPlainText(QString(6000, 'x'));
  QGuiApplication::clipboard()->setText("before");
  form.BitBtn3Click();
  ASSERT_EQ(form.errors.size(), 1u);
  EXPECT_EQ(form.errors[0], "The text is too big");
  EXPECT_FALSE(form.Confirmed());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  // The two profile keys were written before the symbol was built.
  EXPECT_EQ(Key("tmbh"), "ZX000124");
  EXPECT_EQ(Key("zzdw"), "示例市人民政府办公厅");

  // Shortened, it goes through.
  form.Memo2->setPlainText("x");
  form.BitBtn3Click();
  EXPECT_EQ(form.errors.size(), 1u);
  EXPECT_TRUE(form.Confirmed());
}

// The generation's side: the main window invisible while the barcode
// window is up, opaque again after, and the answer the window's.
TEST_F(BarcodeWindow, HandOffMakesTheMainWindowTransparentWhileShown) {
  WriteProfile("印发机关", std::nullopt);
  QWidget mainWindow;
  mainWindow.show();
  struct Case {
    void (TForm2d::*click)();
    bool confirmed;
  };
  for (const Case& c : {Case{&TForm2d::BitBtn3Click, true}, Case{&TForm2d::BitBtn2Click, false}}) {
    // -1 is a value no opacity takes, so it shows whether the timer never ran.
    double opacityWhileShown = -1;
    bool ownedByMain = false;
    // ConfirmBarcodeInWindow blocks in the window's modal loop. The zero-delay timer fires inside
    // that loop, reads the state while the window is up, and then clicks the button, which ends
    // the loop.
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TForm2d*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      opacityWhileShown = mainWindow.windowOpacity();
      ownedByMain = form->parentWidget() == &mainWindow;
      (form->*c.click)();
    });
    // The optional holds a value only when the window was confirmed. The back button gives an
    // empty result.
    EXPECT_EQ(ConfirmBarcodeInWindow(session_, &mainWindow, ExampleBarcodePrefill()).has_value(), c.confirmed);
    EXPECT_EQ(opacityWhileShown, 0.0);
    EXPECT_TRUE(ownedByMain);
    EXPECT_EQ(mainWindow.windowOpacity(), 1.0);
    // No modal widget is left once the call returns, so the next case starts clean.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

}  // namespace

// The two multi-line boxes show two whole lines of their own text, inside
// the group box and clear of the row below them: a title of two lines is
// read whole (the window's own font, at the display's resolution).
TEST_F(BarcodeWindow, MultiLineBoxesShowTwoWholeLinesClearOfTheRowBelow) {
  WriteProfile("示例市人民政府办公厅", std::nullopt, std::nullopt, "ZW-0999");
  DocumentRequest request;
  // A title long enough to need two lines in the memo.
  request.title = G("关于进一步加强和改进全市冬季安全生产和消防安全工作并做好节日期间值班值守的通知");
  IniFile settings(session_.settingsPath);
  RunProfile profile = ReadRunProfile(settings, session_.fontNames);
  TestForm2d form(session_, nullptr,
                  gen::MakeBarcodePrefill(request, profile.name, profile.printingAuthority, profile.tmbh, {2026, 3, 5}));
  form.show();
  // Letting pending events run makes sure the layout and geometry are final before anything is
  // measured.
  QApplication::processEvents();
  // When the environment variable is set, the window picture is saved to the file it names.
  // Without it, nothing is saved.
  if (const QByteArray shot = qgetenv("VELLUMARK_SHOT"); !shot.isEmpty()) form.grab().save(QString::fromLocal8Bit(shot));
  struct Below {
    QPlainTextEdit* memo;
    QWidget* next;  // the first field of the row below, or none
  };
  // Memo1 sits above Edit9's row. Memo2 is the last row and has nothing below it.
  for (const Below& b : {Below{form.Memo1, form.Edit9}, Below{form.Memo2, nullptr}}) {
    SCOPED_TRACE(b.memo->objectName().toStdString());
    // Two lines of the box's own text stand whole in its viewport.
    const QFontMetrics metrics(b.memo->font());
    // Two line spacings plus the document margin at the top and at the bottom must fit in the
    // viewport. Otherwise the second line would be cut off.
    EXPECT_GE(b.memo->viewport()->height(), 2 * metrics.lineSpacing() + 2 * b.memo->document()->documentMargin());
    // The box lies inside the group box's area and above the next row.
    const QRect box = b.memo->geometry();
    EXPECT_TRUE(form.GroupBox1->contentsRect().contains(box)) << box.bottom();
    if (b.next) EXPECT_LT(box.bottom(), b.next->geometry().top());
    // Only the group box's direct, visible children are compared, and each one must not overlap
    // the memo.
    for (QWidget* other : form.GroupBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == b.memo || !other->isVisible()) continue;
      EXPECT_FALSE(box.intersects(other->geometry())) << other->objectName().toStdString();
    }
  }
}
