/*
 * Runs the settings window, where each issuing authority has a profile of fonts, mark, layout,
 * seal and hidden legacy fields. Opening happens in a fixed order: the controls are built,
 * installed fonts are found and written into session_.fontNames, and then the opening profile is
 * loaded. Profile data always goes through a Fields value: Collect reads every control,
 * profileform functions change or fill it, and Show writes it back. Message boxes and file
 * choosers go through a SettingsDialogs object, which can be replaced. Missing standard fonts lead
 * to a notice loop that can install a font and then refresh the font boxes.
 */
#include "settings/settingswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QAbstractItemView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>

#include "platform/applicationtitle.h"
#include "widgets/filedialogs.h"
#include "widgets/buttonkeys.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "widgets/helppages.h"
#include "platform/qtext.h"
#include "settings/inifile.h"
#include "settings/profile.h"
#include "settings/sealpicture.h"

using profileform::Fields;

namespace {

// The built-in dialogs, used when neither a constructor argument nor SetDefaultDialogs supplies
// others.
SettingsDialogs gRealDialogs;
// Set by SetDefaultDialogs; it is read only when a window is constructed, so changing it does not
// affect windows that already exist.
SettingsDialogs* gDefaultDialogs = nullptr;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Every built-in message box uses the application title as its caption.
QString ApplicationTitle() { return QString::fromUtf8(kApplicationTitle); }

// A filter written as "name|patterns" in the form Qt's file dialog takes:
// "name (patterns)".
QString QtFilter(const QString& filter) {
  // With no '|' the filter is passed on unchanged; for example "Fonts|*.ttf;*.otf" becomes "Fonts
  // (*.ttf *.otf)".
  int bar = filter.indexOf('|');
  if (bar < 0) return filter;
  return filter.left(bar) + " (" + filter.mid(bar + 1).replace(';', ' ') + ")";
}

// Draws the add button's 16 by 16 icon: a green disc with a white plus sign, on a transparent
// background.
QPixmap AddPicture() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2e, 0x8b, 0x57));
  painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(3.5, 7, 9, 2));
  painter.drawRect(QRectF(7, 3.5, 2, 9));
  return pixmap;
}

// Shows a text in a combo box's edit part from its beginning.
void SetBoxText(QComboBox* box, const QString& text) {
  box->setEditText(text);
  // Without resetting the cursor, a long name would show its end rather than its beginning.
  box->lineEdit()->setCursorPosition(0);
}

}  // namespace

// The default dialogs ---------------------------------------------------------

SettingsDialogs::MissingFontsAnswer SettingsDialogs::AskAboutMissingFonts(QWidget* parent, const QString& caption,
                                                                          const QString& text, bool& dontAskAgain) {
  // Starts with no standard buttons, so only the three added below can close the box.
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
  QPushButton* install = box.addButton(U(fonts::kInstallFontAnswer), QMessageBox::ActionRole);
  QPushButton* help = box.addButton(U(fonts::kShowHelpAnswer), QMessageBox::HelpRole);
  QPushButton* standIns = box.addButton(U(fonts::kUseStandInsAnswer), QMessageBox::AcceptRole);
  box.setDefaultButton(standIns);
  box.setEscapeButton(standIns);
  // The check box is owned by the message box and is freed with it at the end of this function.
  auto* dontAsk = new QCheckBox(U(fonts::kDontAskAgain), &box);
  box.setCheckBox(dontAsk);
  box.exec();
  // The check box state is reported whatever button was chosen.
  dontAskAgain = dontAsk->isChecked();
  if (box.clickedButton() == install) return MissingFontsAnswer::InstallFont;
  if (box.clickedButton() == help) return MissingFontsAnswer::ShowHelp;
  return MissingFontsAnswer::UseStandIns;
}

void SettingsDialogs::OpenHelpPage(const QString& path) {
  ::OpenHelpPage(path, QApplication::activeModalWidget());
}

QString SettingsDialogs::AskFontFile(QWidget* parent, const QString& filter) {
  return ChooseFileToOpen(parent, U("选择字体文件"), filter);
}

void SettingsDialogs::Inform(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

QString SettingsDialogs::AskSealFile(QWidget* parent) {
  return ChooseFileToOpen(parent, U("选择印章图片"), U("印章图片 (*.png *.svg);;所有文件 (*)"));
}

void SettingsDialogs::Refuse(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, ApplicationTitle(), text);
}

void SettingsDialogs::ReportError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, ApplicationTitle(), text);
}

bool SettingsDialogs::ConfirmDelete(QWidget* parent, const QString& caption, const QString& text) {
  // No is the default button, so pressing Enter does not delete.
  return QMessageBox::warning(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

std::optional<QString> SettingsDialogs::AskText(QWidget* parent, const QString& caption, const QString& prompt,
                                                const QString& text) {
  bool ok = false;
  // Cancel gives nothing, while OK with an empty field gives an empty string; callers tell these
  // apart.
  QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
  if (!ok) return std::nullopt;
  return answer;
}

// The window ------------------------------------------------------------------

void TForm10::SetDefaultDialogs(SettingsDialogs* dialogs) { gDefaultDialogs = dialogs; }

TForm10::TForm10(Session& session, QWidget* parent, SettingsDialogs* dialogs)
    : QDialog(parent), session_(session), dialogs_(dialogs ? dialogs : gDefaultDialogs ? gDefaultDialogs : &gRealDialogs) {
  setObjectName("Form10");
  setWindowTitle(U("系统设置"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The fixed size matches Panel1; the hidden groups placed below 314 pixels therefore never show.
  setFixedSize(740, 314);
  // The controls must exist before DiscoverFonts fills the font boxes and before OpenProfiles uses
  // Collect and Show.
  BuildControls();
  FocusedButtonsTakeEnter(this);

  // Opening: font discovery, then the profiles. Fonts installed outside the
  // program since the last opening are seen first.
  fonts::TakeInstalledFontChanges();
  // DiscoverFonts fills session_.fontNames, which OpenProfiles then passes to profileform::Load,
  // so this order matters.
  DiscoverFonts();
  OpenProfiles();
}

TForm10::~TForm10() = default;

void TForm10::SetRegisterSettingsOpener(std::function<void()> open) {
  openRegisterSettings_ = std::move(open);
  // The button is usable only when a callable opener has been given; an empty function disables it
  // again.
  ButtonRegister->setEnabled(static_cast<bool>(openRegisterSettings_));
}

void TForm10::BuildControls() {
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel1->setGeometry(0, 0, 740, 314);
  QFont font;
  font.setFamilies({U("宋体"), U("SimSun"), U("Noto Sans CJK SC"), U("Noto Serif CJK SC")});
  font.setPixelSize(12);
  Panel1->setFont(font);

  // Labels take the size of their text; a name is given only to labels that other code may look
  // up.
  auto label = [](QWidget* parent, const char* text, int x, int y, const char* name = nullptr) {
    auto* l = new QLabel(U(text), parent);
    if (name) l->setObjectName(name);
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  // One validator is shared by every numeric field and owned by the window; it allows digits only,
  // including an empty text.
  auto digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
  auto edit = [&](QWidget* parent, const char* name, const char* text, QRect place, bool numeric) {
    auto* e = new QLineEdit(U(text), parent);
    e->setObjectName(name);
    e->setGeometry(place);
    if (numeric) {
      e->setValidator(digits);
      e->setTextMargins(0, 0, 0, 0);
      e->setAlignment(Qt::AlignCenter);
    }
    return e;
  };
  // Every combo box is editable only so that a name not in the list can still be shown through
  // SetBoxText; NoInsert and the missing completer keep the list as it is.
  auto combo = [&](QWidget* parent, const char* name, QRect place) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    c->setMaxVisibleItems(16);
    // The edit part only shows the choice: typing is discarded, a click
    // opens the list.
    c->lineEdit()->setReadOnly(true);
    // The window filters mouse presses on the edit part; see eventFilter.
    c->lineEdit()->installEventFilter(this);
    c->setGeometry(place);
    // QComboBox::activated fires only for a user's choice, so this only resets the view after a
    // pick from the list.
    connect(c, &QComboBox::activated, c, [c] { c->lineEdit()->setCursorPosition(0); });
    return c;
  };
  auto group = [&](QWidget* parent, const char* name, const char* title, QRect place) {
    auto* g = new QGroupBox(U(title), parent);
    g->setObjectName(name);
    g->setGeometry(place);
    return g;
  };
  auto check = [&](QWidget* parent, const char* name, const char* text, int x, int y) {
    auto* c = new QCheckBox(U(text), parent);
    c->setObjectName(name);
    c->move(x, y);
    c->adjustSize();
    return c;
  };
  auto radio = [&](QWidget* parent, const char* name, const char* text, int x, int y) {
    auto* r = new QRadioButton(U(text), parent);
    r->setObjectName(name);
    r->move(x, y);
    r->adjustSize();
    return r;
  };
  // Every bottom button sits on the same line, y = 226; autoDefault is off so that only Button2
  // acts as the default.
  auto button = [&](const char* name, const char* text, int x) {
    auto* b = new QPushButton(U(text), Panel1);
    b->setObjectName(name);
    b->setGeometry(x, 226, 93, 25);  // a small gap between neighbours
    b->setAutoDefault(false);
    return b;
  };

  // The profile box and the printing authority.
  Label4 = label(Panel1, "选择发文机关（右按钮添加）：", 19, 14, "Label4");
  ComboBox8 = combo(Panel1, "ComboBox8", QRect(19, 30, 366, 22));
  SpeedButton1 = new QToolButton(Panel1);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setGeometry(386, 30, 22, 22);
  SpeedButton1->setIcon(QIcon(AddPicture()));
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setToolTip(U("添加发文机关"));
  Label1 = label(Panel1, "印发机关名称（如XXX人民政府办公室）：", 19, 58, "Label1");
  Edit1 = edit(Panel1, "Edit1", "", QRect(19, 72, 389, 22), false);

  // The issuing-authority mark.
  // The font box is wide enough for "方正小标宋简体"; the group starts a
  // little further left to make room.
  GroupBox1 = group(Panel1, "GroupBox1", " 发文机关标识字体设置 ", QRect(418, 12, 303, 85));
  ComboBox1 = combo(GroupBox1, "ComboBox1", QRect(10, 22, 112, 22));
  CheckBox1 = check(GroupBox1, "CheckBox1", "粗体", 127, 25);
  CheckBox3 = check(GroupBox1, "CheckBox3", "蓝色", 171, 25);
  label(GroupBox1, "宽度:", 216, 27);
  Edit4 = edit(GroupBox1, "Edit4", "150", QRect(248, 23, 25, 20), true);
  label(GroupBox1, "毫米", 276, 27);
  label(GroupBox1, "字号:", 10, 57);
  Edit2 = edit(GroupBox1, "Edit2", "44", QRect(42, 53, 22, 20), true);
  label(GroupBox1, "缩放比例:", 72, 57);
  Edit5 = edit(GroupBox1, "Edit5", "75", QRect(129, 53, 22, 20), true);
  label(GroupBox1, "%", 153, 57);
  label(GroupBox1, "红线粗细:", 167, 57);
  ComboBox9 = combo(GroupBox1, "ComboBox9", QRect(224, 53, 50, 22));
  // Collect and Show store the thickness as an index into this list, so the order of these items
  // is the profile's format; profile::kDefaultThicknessIndex indexes it too.
  for (const char* weight : {"3.0", "2.75", "2.5", "2.25", "2.0", "1.75", "1.5", "1.25", "1.0", "0.75", "0.5",
                             "0.25", "0"})
    ComboBox9->addItem(U(weight));
  ComboBox9->setCurrentIndex(profile::kDefaultThicknessIndex);
  label(GroupBox1, "磅", 278, 57);

  // The standard fonts.
  // The four boxes share the group's width, wide enough for a whole face
  // name such as "方正小标宋简体" or a stand-in such as "Noto Serif CJK SC".
  GroupBox7 = group(Panel1, "GroupBox7", "常用字体设置", QRect(16, 104, 577, 69));
  label(GroupBox7, "小标宋字体：", 10, 20);
  ComboBox4 = combo(GroupBox7, "ComboBox4", QRect(10, 36, 136, 22));
  label(GroupBox7, "黑体字体：", 150, 20);
  ComboBox5 = combo(GroupBox7, "ComboBox5", QRect(150, 36, 136, 22));
  label(GroupBox7, "仿宋字体：", 290, 20);
  ComboBox6 = combo(GroupBox7, "ComboBox6", QRect(290, 36, 136, 22));
  label(GroupBox7, "楷体字体：", 430, 20);
  ComboBox7 = combo(GroupBox7, "ComboBox7", QRect(430, 36, 136, 22));

  GroupBox8 = group(Panel1, "GroupBox8", "二维条码", QRect(608, 104, 113, 69));
  CheckBox2 = check(GroupBox8, "CheckBox2", "添加到版记", 16, 32);

  // The head's two profile choices, on a line of their own.
  label(Panel1, "版头：", 16, 183, "Label6");
  CheckBox4 = check(Panel1, "CheckBox4", "分隔线加五角星", 56, 181);
  CheckBox4->setToolTip(U("版头分隔线正中加一颗红色五角星（党委机关公文）"));
  CheckBox5 = check(Panel1, "CheckBox5", "红头纸套印", 196, 181);
  CheckBox5->setToolTip(U("文档不印标志、分隔线和信函的红色双线，留出其位置，用于已印好版头的红头纸"));
  // The authority's seal: a small preview, the picker and the diameter.
  label(Panel1, "印章：", 330, 183, "LabelSeal");
  SealPreview = new QLabel(Panel1);
  SealPreview->setObjectName("SealPreview");
  SealPreview->setGeometry(370, 176, 28, 28);
  SealPreview->setAlignment(Qt::AlignCenter);
  ButtonSeal = new QPushButton(U("印章…"), Panel1);
  ButtonSeal->setObjectName("ButtonSeal");
  ButtonSeal->setGeometry(402, 178, 60, 25);
  ButtonSeal->setAutoDefault(false);
  ButtonSeal->setToolTip(U("选择印章图片（透明底的 PNG 或 SVG），复制到数据文件夹保存"));
  label(Panel1, "直径：", 470, 183, "LabelSealDiameter");
  SealDiameter = new QSpinBox(Panel1);
  SealDiameter->setObjectName("SealDiameter");
  SealDiameter->setGeometry(508, 179, 70, 22);
  // The spin box's range matches what seal::DiameterOf accepts, so a value read from it always
  // passes that check.
  SealDiameter->setRange(seal::kMinDiameterMm, seal::kMaxDiameterMm);
  SealDiameter->setValue(seal::kDefaultDiameterMm);
  SealDiameter->setSuffix(U(" 毫米"));

  // The page layout, picked from its two items.
  label(Panel1, "版式：", 16, 231, "Label5");
  ComboBox10 = combo(Panel1, "ComboBox10", QRect(56, 227, 124, 22));
  // Index 0 is the template layout and index 1 is GB/T 9704-2012; Collect and Show rely on index 1
  // meaning the 2012 layout.
  ComboBox10->addItem(U("模板版式"));
  ComboBox10->addItem(U("GB/T 9704-2012"));
  ComboBox10->setCurrentIndex(0);
  // Under the buttons: which layout the profile uses, and how the other differs.
  LayoutNote = new QLabel(Panel1);
  LayoutNote->setObjectName("LayoutNote");
  LayoutNote->setGeometry(16, 258, 708, 48);
  LayoutNote->setWordWrap(true);
  LayoutNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The first addItem already set index 0 before this connection existed, so the note for the
  // starting index is set explicitly just below.
  connect(ComboBox10, &QComboBox::currentIndexChanged, this,
          [this](int index) { LayoutNote->setText(QString::fromUtf8(profileform::LayoutNote(index == 1))); });
  LayoutNote->setText(QString::fromUtf8(profileform::LayoutNote(false)));
  // The register's server: a window of its own, the program's to open.
  ButtonRegister = new QPushButton(U("登记库…"), Panel1);
  ButtonRegister->setObjectName("ButtonRegister");
  ButtonRegister->setGeometry(184, 226, 60, 25);
  ButtonRegister->setAutoDefault(false);
  ButtonRegister->setToolTip(U("发文登记库：本机的 register.db 或单位的服务器"));
  // Disabled until SetRegisterSettingsOpener gives an opener.
  ButtonRegister->setEnabled(false);

  Bevel1 = new QFrame(Panel1);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(16, 210, 705, 4);

  Button9 = button("Button9", "保存当前配置", 328);
  Button7 = button("Button7", "删除当前配置", 424);
  Button6 = button("Button6", "恢复默认配置", 520);
  Button2 = button("Button2", "确定", 624);
  Button2->setDefault(true);

  // Hidden fields: below the client area, never shown.
  GroupBox2 = group(Panel1, "GroupBox2", " 标题字体 ", QRect(16, 260, 200, 50));
  ComboBox2 = combo(GroupBox2, "ComboBox2", QRect(8, 20, 100, 22));
  Edit6 = edit(GroupBox2, "Edit6", "22", QRect(112, 20, 22, 20), true);
  label(GroupBox2, "(默认二号22磅)", 136, 23);
  GroupBox3 = group(Panel1, "GroupBox3", " 正文字体 ", QRect(224, 260, 200, 50));
  ComboBox3 = combo(GroupBox3, "ComboBox3", QRect(8, 20, 100, 22));
  Edit7 = edit(GroupBox3, "Edit7", "16", QRect(112, 20, 22, 20), true);
  label(GroupBox3, "(默认三号16磅)", 136, 23);
  GroupBox4 = group(Panel1, "GroupBox4", " 页边距设置(单位:毫米) ", QRect(16, 320, 420, 50));
  label(GroupBox4, "上边距:", 8, 23);
  Edit8 = edit(GroupBox4, "Edit8", "37", QRect(56, 20, 28, 20), true);
  label(GroupBox4, "下边距:", 96, 23);
  Edit9 = edit(GroupBox4, "Edit9", "35", QRect(144, 20, 28, 20), true);
  label(GroupBox4, "内侧边距:", 184, 23);
  Edit10 = edit(GroupBox4, "Edit10", "28", QRect(244, 20, 28, 20), true);
  label(GroupBox4, "外侧边距:", 284, 23);
  Edit11 = edit(GroupBox4, "Edit11", "26", QRect(344, 20, 28, 20), true);
  GroupBox5 = group(Panel1, "GroupBox5", " 生成格式 ", QRect(444, 260, 150, 50));
  RadioButton1 = radio(GroupBox5, "RadioButton1", "Word", 8, 22);
  RadioButton2 = radio(GroupBox5, "RadioButton2", "WPS", 76, 22);
  RadioButton1->setChecked(true);
  GroupBox6 = group(Panel1, "GroupBox6", " 发文单位性质 ", QRect(444, 320, 150, 50));
  RadioButton4 = radio(GroupBox6, "RadioButton4", "行政", 8, 22);
  RadioButton3 = radio(GroupBox6, "RadioButton3", "党委", 76, 22);
  RadioButton4->setChecked(true);
  for (QGroupBox* hidden : {GroupBox2, GroupBox3, GroupBox4, GroupBox5, GroupBox6}) hidden->setVisible(false);

  // The tab order follows the window's reading order.
  QWidget* order[] = {ComboBox8, SpeedButton1, Edit1, ComboBox1, CheckBox1, CheckBox3, Edit4,
                      Edit2, Edit5, ComboBox9, ComboBox4, ComboBox5, ComboBox6, ComboBox7,
                      CheckBox2, CheckBox4, CheckBox5, ButtonSeal, SealDiameter, ComboBox10, ButtonRegister, Button9, Button7, Button6, Button2};
  // Each widget in the array tabs to the next; the hidden fields are left out of the chain.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(SpeedButton1, &QToolButton::clicked, this, &TForm10::SpeedButton1Click);
  // Loading happens only on a user's choice; programmatic changes of ComboBox8 do not reload a
  // profile.
  connect(ComboBox8, &QComboBox::activated, this, &TForm10::ComboBox8Select);
  connect(Button9, &QPushButton::clicked, this, &TForm10::Button9Click);
  connect(Button2, &QPushButton::clicked, this, &TForm10::Button2Click);
  connect(Button7, &QPushButton::clicked, this, &TForm10::Button7Click);
  connect(Button6, &QPushButton::clicked, this, &TForm10::Button6Click);
  connect(ButtonSeal, &QPushButton::clicked, this, &TForm10::ButtonSealClick);
  connect(ButtonRegister, &QPushButton::clicked, this, [this] {
    if (openRegisterSettings_) openRegisterSettings_();
  });
  // A choice in a standard font box goes straight into session_.fontNames, before any save.
  connect(ComboBox4, &QComboBox::activated, this,
          [this] { StandardFontChosen(ComboBox4, fonts::Family::Xiaobiaosong); });
  connect(ComboBox5, &QComboBox::activated, this, [this] { StandardFontChosen(ComboBox5, fonts::Family::Heiti); });
  connect(ComboBox6, &QComboBox::activated, this,
          [this] { StandardFontChosen(ComboBox6, fonts::Family::Fangsong); });
  connect(ComboBox7, &QComboBox::activated, this, [this] { StandardFontChosen(ComboBox7, fonts::Family::Kaiti); });
}

void TForm10::showEvent(QShowEvent* event) {
  // The window is centred only on its first show, on the parent's screen or otherwise the primary
  // one; later shows keep where the user moved it.
  if (!centred_) {
    centred_ = true;
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  QDialog::showEvent(event);
}

bool TForm10::eventFilter(QObject* watched, QEvent* event) {
  // A press on a combo box's read-only edit part opens its list and the press is consumed; every
  // other event goes on to QDialog.
  if (event->type() == QEvent::MouseButtonPress) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      if (auto* box = qobject_cast<QComboBox*>(edit->parentWidget())) {
        box->showPopup();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Fields ----------------------------------------------------------------------

Fields TForm10::Collect() const {
  // Every control, hidden ones included, is read into a fresh Fields; texts are converted to GBK,
  // and the seal comes from seal_ because no control holds its name.
  Fields f;
  f.name = ToGbk(Edit1->text());
  f.markFont = ToGbk(ComboBox1->currentText());
  f.markBold = CheckBox1->isChecked();
  f.markBlue = CheckBox3->isChecked();
  f.markWidth = ToGbk(Edit4->text());
  f.markSize = ToGbk(Edit2->text());
  f.markScaling = ToGbk(Edit5->text());
  f.thickness = ComboBox9->currentIndex();
  f.titleFont = ToGbk(ComboBox2->currentText());
  f.titleSize = ToGbk(Edit6->text());
  f.bodyFont = ToGbk(ComboBox3->currentText());
  f.bodySize = ToGbk(Edit7->text());
  f.top = ToGbk(Edit8->text());
  f.foot = ToGbk(Edit9->text());
  f.left = ToGbk(Edit10->text());
  f.right = ToGbk(Edit11->text());
  f.wps = RadioButton2->isChecked();
  f.nature = RadioButton3->isChecked() ? profileform::Nature::Party : profileform::Nature::Administrative;
  f.barcode = CheckBox2->isChecked();
  f.layout2012 = ComboBox10->currentIndex() == 1;
  f.partyStar = CheckBox4->isChecked();
  f.preprinted = CheckBox5->isChecked();
  f.seal = seal_;
  // The diameter is stored as decimal text, which DiameterOf reads back in Show.
  f.sealDiameter = std::to_string(SealDiameter->value());
  f.xiaobiaosongBox = ToGbk(ComboBox4->currentText());
  f.heitiBox = ToGbk(ComboBox5->currentText());
  f.fangsongBox = ToGbk(ComboBox6->currentText());
  f.kaitiBox = ToGbk(ComboBox7->currentText());
  return f;
}

void TForm10::Show(const Fields& f) {
  // Writes each field back to its control, the inverse of Collect, so a Collect, change and Show
  // round trip touches only what the change altered.
  Edit1->setText(FromGbk(f.name));
  SetBoxText(ComboBox1, FromGbk(f.markFont));
  CheckBox1->setChecked(f.markBold);
  CheckBox3->setChecked(f.markBlue);
  Edit4->setText(FromGbk(f.markWidth));
  Edit2->setText(FromGbk(f.markSize));
  Edit5->setText(FromGbk(f.markScaling));
  // The index is passed to ComboBox9 unchecked.
  ComboBox9->setCurrentIndex(f.thickness);
  SetBoxText(ComboBox2, FromGbk(f.titleFont));
  Edit6->setText(FromGbk(f.titleSize));
  SetBoxText(ComboBox3, FromGbk(f.bodyFont));
  Edit7->setText(FromGbk(f.bodySize));
  Edit8->setText(FromGbk(f.top));
  Edit9->setText(FromGbk(f.foot));
  Edit10->setText(FromGbk(f.left));
  Edit11->setText(FromGbk(f.right));
  (f.wps ? RadioButton2 : RadioButton1)->setChecked(true);
  (f.nature == profileform::Nature::Party ? RadioButton3 : RadioButton4)->setChecked(true);
  CheckBox2->setChecked(f.barcode);
  ComboBox10->setCurrentIndex(f.layout2012 ? 1 : 0);
  CheckBox4->setChecked(f.partyStar);
  CheckBox5->setChecked(f.preprinted);
  // seal_ must be set before ShowSeal, which reads it.
  seal_ = f.seal;
  // A stored diameter that DiameterOf refuses, for example "25" or "abc", shows as 42 mm.
  SealDiameter->setValue(seal::DiameterOf(f.sealDiameter).value_or(seal::kDefaultDiameterMm));
  ShowSeal();
  SetBoxText(ComboBox4, FromGbk(f.xiaobiaosongBox));
  SetBoxText(ComboBox5, FromGbk(f.heitiBox));
  SetBoxText(ComboBox6, FromGbk(f.fangsongBox));
  SetBoxText(ComboBox7, FromGbk(f.kaitiBox));
}

void TForm10::ButtonSealClick() {
  // An empty path means the chooser was cancelled.
  const QString path = dialogs_->AskSealFile(this);
  if (path.isEmpty()) return;
  try {
    // The picture is checked and copied now, but only seal_ changes; the profile keeps the new
    // name only when it is saved. On error seal_ and the preview stay as they were.
    seal_ = seal::StoreSealPicture(session_.dataFolder, path.toStdString());
  } catch (const VmError& error) {
    dialogs_->Refuse(this, QString::fromUtf8(error.what()));
    return;
  }
  ShowSeal();
}

void TForm10::ShowSeal() {
  SealPreview->clear();
  // With no seal the preview shows a text mark instead of a picture.
  if (seal_.empty()) {
    SealPreview->setText(U("无"));
    SealPreview->setToolTip(U("未设置印章"));
    return;
  }
  const std::string path = seal::StoredSealPath(session_.dataFolder, seal_);
  try {
    // Reading goes through the same checks and decoding as any other use, so a stored file that
    // has since changed or vanished shows the error mark instead.
    const seal::Picture picture = seal::ReadSealPicture(path);
    const QImage image = QImage::fromData(QByteArray::fromStdString(picture.png), "PNG");
    SealPreview->setPixmap(QPixmap::fromImage(
        image.scaled(SealPreview->size() * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    SealPreview->setToolTip(QString::fromStdString(path));
  } catch (const VmError& error) {
    // A decode failure is shown as a mark, with the full reason in the tooltip; it is not reported
    // in a message box.
    SealPreview->setText(U("！"));
    SealPreview->setToolTip(QString::fromUtf8(error.what()));
  }
}

// Opening -----------------------------------------------------------------------

void TForm10::FillFontBoxes(const std::vector<std::string>& list) {
  // Names arrive in GBK and are converted once for all seven boxes.
  QStringList names;
  names.reserve(static_cast<qsizetype>(list.size()));
  for (const auto& name : list) names << FromGbk(name);
  for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7}) {
    // Clearing a box also empties its edit text, so callers set the shown text again afterwards.
    box->clear();
    box->addItems(names);
    // The list opens wide enough for whole font names.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 24);
  }
}

void TForm10::DiscoverFonts() {
  // The session's standard font names are rebuilt from scratch on each discovery.
  fonts::StandardFontNames& names = session_.fontNames;
  names = {};
  std::vector<std::string> list = fonts::InstalledFontList();
  FillFontBoxes(list);
  // This sets a family only from installed fonts, so names still empty afterwards mark the
  // families with no installed font.
  fonts::ApplyPreferenceRuleToAll(list, names);
  // A family is missing when no font of it is installed and the profile
  // about to be shown stores no face for it either (a stand-in saved
  // before is the profile's choice). The stand-ins are chosen here, once,
  // and said in one notice, unless the user asked for no more.
  const IniFile ini(session_.settingsPath);
  std::string section;
  profileform::OpeningProfile(ini, &section);
  const fonts::StandardFontNames stored = profileform::StoredStandardFonts(ini, section);
  std::vector<fonts::Family> missing;
  // A family counts as missing only when both the installed fonts and the opening profile give it
  // no name.
  for (fonts::Family family : fonts::kCheckOrder)
    if (fonts::StandardFontName(names, family).empty() && fonts::StandardFontName(stored, family).empty())
      missing.push_back(family);
  fonts::ApplyStandIns(list, names);
  // The notice key is read with a default of "1", so an absent key still means notices are shown;
  // only "0" turns them off.
  if (!missing.empty() && ini.ReadString(profile::kMainSection, profile::kFontNoticeKey, "1") != "0")
    NoticeMissingFonts(missing, fonts::PromptKind::Opening);
  // The title box takes the xiaobiaosong name and the body box the fangsong name.
  SetBoxText(ComboBox1, FromGbk(names.xiaobiaosong));
  SetBoxText(ComboBox2, FromGbk(names.xiaobiaosong));
  SetBoxText(ComboBox3, FromGbk(names.fangsong));
  // The Collect, change and Show round trip puts the standard names into boxes 4 to 7 without
  // touching other fields.
  Fields f = Collect();
  profileform::ShowStandardFonts(f, names);
  Show(f);
}

void TForm10::OpenProfiles() {
  IniFile ini(session_.settingsPath);
  for (const auto& name : profileform::ProfileNames(ini)) ComboBox8->addItem(FromGbk(name));
  std::string section;
  // OpeningProfile gives the name to show and fills `section` with the section to load.
  SetBoxText(ComboBox8, FromGbk(profileform::OpeningProfile(ini, &section)));
  Fields f = Collect();
  // Load starts from the fields already in the controls, so anything it leaves unset keeps what
  // DiscoverFonts put there.
  profileform::Load(ini, section, profileform::LoadKind::Opening, ToGbk(ComboBox8->currentText()), f,
                    session_.fontNames);
  Show(f);
}

// Standard fonts ------------------------------------------------------------------

void TForm10::StandardFontChosen(QComboBox* box, fonts::Family family) {
  // The chosen name is written into the session at once, with no check against the installed
  // fonts.
  fonts::StandardFontName(session_.fontNames, family) = ToGbk(box->currentText());
}

bool TForm10::StandardFontsComplete() {
  std::vector<fonts::Family> missing;
  // Families are checked in kCheckOrder, so the notice lists them in that order.
  for (fonts::Family family : fonts::kCheckOrder)
    if (fonts::StandardFontName(session_.fontNames, family).empty()) missing.push_back(family);
  if (missing.empty()) return true;
  NoticeMissingFonts(missing, fonts::PromptKind::RefusedSave);
  return false;
}

QWidget* TForm10::PromptOwner() {
  // At the opening the window is not shown yet: the prompts then stand over
  // the program's window, where this one will open.
  if (isVisible() || !parentWidget() || !parentWidget()->window()->isVisible()) return this;
  return parentWidget()->window();
}

void TForm10::NoticeMissingFonts(std::vector<fonts::Family> missing, fonts::PromptKind kind) {
  using Answer = SettingsDialogs::MissingFontsAnswer;
  for (;;) {
    bool dontAskAgain = false;
    const Answer answer =
        dialogs_->AskAboutMissingFonts(PromptOwner(), FromGbk(fonts::MissingFontCaption()),
                                       FromGbk(fonts::MissingFontsNotice(missing, session_.fontNames, kind)),
                                       dontAskAgain);
    // The choice to stop notices is saved on every round it is checked; a save failure is reported
    // but does not end the loop.
    if (dontAskAgain) {
      try {
        IniFile(session_.settingsPath).WriteString(profile::kMainSection, profile::kFontNoticeKey, "0");
      } catch (const VmError& e) {
        dialogs_->ReportError(PromptOwner(), QString::fromUtf8(e.what()));
      }
    }
    if (answer == Answer::UseStandIns) return;
    if (answer == Answer::ShowHelp) {
      dialogs_->OpenHelpPage(QString::fromUtf8(fonts::kInstallFontsHelpPath.data(),
                                               static_cast<qsizetype>(fonts::kInstallFontsHelpPath.size())));
      continue;
    }
    // A cancelled or failed install asks again with the same list.
    if (!InstallFont()) continue;
    TakeInstalledFont();
    // A family whose font is now installed is missing no more.
    std::erase_if(missing, [this](fonts::Family family) {
      const std::string& name = fonts::StandardFontName(session_.fontNames, family);
      return !name.empty() && !fonts::IsStandInFace(name, family);
    });
    if (missing.empty()) return;
  }
}

bool TForm10::InstallFont() {
  QWidget* owner = PromptOwner();
  // The font filter comes in "name|patterns" form and is converted for Qt's dialog.
  QString file = dialogs_->AskFontFile(owner, QtFilter(FromGbk(fonts::FontFileFilter())));
  if (file.isEmpty()) return false;
  // The path is converted to the file system's encoding before it goes to the installer.
  switch (fonts::InstallFontFile(QFile::encodeName(file).toStdString(), fonts::UserFontFolder())) {
    // Only a successful install returns true; a failed copy or a file that is no font shows a
    // message and returns false.
    case fonts::InstallResult::Installed: dialogs_->Inform(owner, FromGbk(fonts::FontInstalledMessage())); return true;
    case fonts::InstallResult::CopyFailed: dialogs_->Inform(owner, FromGbk(fonts::FontInstallFailedMessage())); break;
    case fonts::InstallResult::NotAFont: dialogs_->Refuse(owner, FromGbk(fonts::NotAFontMessage())); break;
  }
  return false;
}

void TForm10::TakeInstalledFont() {
  // The boxes offer the new font at once, and a family that had no font
  // takes it by the preference rule; every name already shown stays.
  std::vector<std::string> list = fonts::InstalledFontList();
  QComboBox* boxes[] = {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7};
  QStringList shown;
  // The shown names are saved first, because FillFontBoxes clears the edit texts.
  for (QComboBox* box : boxes) shown << box->currentText();
  FillFontBoxes(list);
  for (size_t i = 0; i < std::size(boxes); ++i) SetBoxText(boxes[i], shown[static_cast<qsizetype>(i)]);
  const std::pair<fonts::Family, QComboBox*> standard[] = {{fonts::Family::Xiaobiaosong, ComboBox4},
                                                           {fonts::Family::Heiti, ComboBox5},
                                                           {fonts::Family::Fangsong, ComboBox6},
                                                           {fonts::Family::Kaiti, ComboBox7}};
  for (const auto& [family, box] : standard) {
    std::string& name = fonts::StandardFontName(session_.fontNames, family);
    if (!name.empty() && !fonts::IsStandInFace(name, family)) continue;
    // A font of the family's own replaces its stand-in.
    if (const std::string found = fonts::ApplyPreferenceRule(list, family, ""); !found.empty()) name = found;
    SetBoxText(box, FromGbk(name));
  }
}

// Profiles ------------------------------------------------------------------------

void TForm10::ComboBox8Select() {
  std::string section = ToGbk(ComboBox8->currentText());
  // An empty name loads nothing.
  if (section.empty()) return;
  Fields f = Collect();
  // The section name is the box text in GBK; Load fills f from the settings file, starting from
  // the current fields.
  profileform::Load(IniFile(session_.settingsPath), section, profileform::LoadKind::Choice, section, f,
                    session_.fontNames);
  Show(f);
}

void TForm10::SpeedButton1Click() {
  // The last answer is kept so that, after a refusal, the prompt opens again with the name as
  // typed.
  QString answer;
  for (;;) {
    auto typed = dialogs_->AskText(this, U("添加发文机关（如XX市人民政府）"),
                                   U("请输入发文机关名称：             "), answer);
    if (!typed) return;
    answer = *typed;
    std::string name = profileform::TrimBlanks(ToGbk(answer));
    // A name of blanks only is treated like cancelling.
    if (name.empty()) return;
    if (auto problem = profileform::AuthorityNameProblem(name)) {
      dialogs_->Refuse(this, FromGbk(*problem));
      continue;  // ask again, with the name as typed
    }
    ComboBox8->addItem(FromGbk(name));
    SetBoxText(ComboBox8, FromGbk(name));
    // A printing authority the user typed for this new profile stays;
    // one shown from the previous profile gives way to the new name.
    const bool printingAuthorityTyped = Edit1->isModified() && !Edit1->text().trimmed().isEmpty();
    Fields f = Collect();
    profileform::NewAuthority(f, name, session_.fontNames);
    if (printingAuthorityTyped) f.name = ToGbk(Edit1->text());
    Show(f);
    // Show's setText cleared the flag; restoring it keeps a typed printing authority marked as
    // typed for the next new profile.
    Edit1->setModified(printingAuthorityTyped);
    return;
  }
}

void TForm10::SaveProfile() {
  IniFile ini(session_.settingsPath);
  // The profile is written under the name in the profile box, with every collected field and the
  // session's font names.
  profileform::Save(ini, ToGbk(ComboBox8->currentText()), Collect(), session_.fontNames);
}

void TForm10::Button9Click() {
  // A missing standard font stops the save before anything is written.
  if (!StandardFontsComplete()) return;
  if (ComboBox8->count() == 0 || ComboBox8->currentText().isEmpty()) return;
  try {
    // A failed save is reported and the window stays open.
    SaveProfile();
  } catch (const VmError& e) {
    dialogs_->ReportError(this, QString::fromUtf8(e.what()));
  }
}

void TForm10::Button2Click() {
  // With a standard font missing the window stays open after the font step,
  // with everything typed in it, so that nothing entered is lost.
  if (!StandardFontsComplete()) return;
  // profileform::SavesOnConfirm decides from the profile name whether confirming writes anything.
  if (profileform::SavesOnConfirm(ToGbk(ComboBox8->currentText()))) {
    try {
      SaveProfile();
      // The data folder is created if needed; mkpath also succeeds when it already exists.
      QDir().mkpath(QFile::decodeName(session_.dataFolder.c_str()));
      // The template folder follows the collected unit nature.
      session_.templateFolder = profileform::TemplateFolderFor(session_.dataFolder, Collect().nature);
    } catch (const VmError& e) {
      dialogs_->ReportError(this, QString::fromUtf8(e.what()));
    }
  }
  // The window closes even after a reported save error.
  accept();
}

void TForm10::Button7Click() {
  if (ComboBox8->count() == 0 || ComboBox8->currentText().isEmpty()) return;
  std::string section = ToGbk(ComboBox8->currentText());
  // Nothing is deleted unless the user answers Yes.
  if (!dialogs_->ConfirmDelete(this, FromGbk(profileform::DeleteCaption()),
                               FromGbk(profileform::DeleteQuestion(section))))
    return;
  try {
    IniFile ini(session_.settingsPath);
    Fields f = Collect();
    // Delete removes the section and fills f with the profile to show next; outcome lists the
    // remaining profiles and the one to show.
    profileform::DeleteOutcome outcome = profileform::Delete(ini, section, f, session_.fontNames);
    // The profile box is rebuilt from the outcome, so it matches the settings file after the
    // deletion.
    ComboBox8->clear();
    for (const auto& name : outcome.profiles) ComboBox8->addItem(FromGbk(name));
    SetBoxText(ComboBox8, FromGbk(outcome.shown));
    Show(f);
  } catch (const VmError& e) {
    dialogs_->ReportError(this, QString::fromUtf8(e.what()));
  }
}

void TForm10::Button6Click() {
  Fields f = Collect();
  // Defaults are restored into the controls only; nothing is saved until the user saves or
  // confirms.
  profileform::Restore(f, session_.fontNames);
  Show(f);
}
