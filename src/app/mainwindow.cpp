#include "app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "app/bodyimportdialog.h"
#include "app/draftimportdialog.h"
#include "app/editactions.h"
#include "widgets/fieldkeys.h"
#include "app/entryrules.h"
#include "app/previewpane.h"
#include "platform/applicationtitle.h"
#include "widgets/textdrop.h"
#include "check/checkwindow.h"
#include "session/startup.h"
#include "generation/composition.h"
#include "generation/datewording.h"
#include "lists/attachmentwindow.h"
#include "lists/listeditorwindow.h"
#include "lists/picklist.h"
#include "lists/recipientchooserwindow.h"
#include "widgets/buttonkeys.h"
#include "widgets/errorbox.h"
#include "widgets/helppages.h"
#include "widgets/notopenedmessage.h"
#include "platform/desktopopen.h"
#include "platform/linetext.h"
#include "platform/memolines.h"
#include "platform/qtext.h"
#include "widgets/screenfit.h"
#include "register/registerlogindialog.h"
#include "session/session.h"
#include "settings/inifile.h"
#include "settings/sealpicture.h"
#include "widgets/filedialogs.h"

QDate LocalToday() { return QDate::currentDate(); }

namespace {

// The draft is written this long after the last keystroke.
constexpr int kDraftDelayMs = 800;
// After a run the window comes back at the latest this long after the
// word processor was asked to show the document.
constexpr int kReturnAfterRunMs = 4000;
// Fields that "新建" keeps (or sets anew): they are never work to lose.
const std::vector<std::string> kKeptByNewDocument = {"agencyCode", "numberYear", "serialNumber", "dateYear",
                                                     "dateMonth",  "dateDay",    "kind",         "orderWord"};
// The window's own choices (the preview hidden or shown), beside the
// settings file but apart from it.
const char* const kPreviewHiddenKey = "preview/hidden";
QString PreviewSettingsPath(const Session& session) { return QString::fromStdString(session.dataFolder + "/window.ini"); }

QComboBox* NewBox(QWidget* parent, const char* name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setCompleter(nullptr);
  box->addItems(items);
  box->setCurrentIndex(-1);
  box->setEditText(QString());
  return box;
}

QLineEdit* NewEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  if (!hint.isEmpty()) button->setToolTip(hint);
  return button;
}

// A "..." button as narrow as its caption allows.
void MakeEllipsisButton(QPushButton* button) {
  QFontMetrics fm(button->font());
  button->setFixedWidth(fm.horizontalAdvance("...") + fm.height());
}

QGroupBox* NewGroup(QWidget* parent, const QString& caption) {
  auto* group = new QGroupBox(caption, parent);
  return group;
}

// The item position of a box, or -1 when its text was typed rather than picked.
int SelectedItem(const QComboBox* box) {
  int i = box->currentIndex();
  return (i >= 0 && box->itemText(i) == box->currentText()) ? i : -1;
}

}  // namespace

void LoadBoxFromPickList(QComboBox* box, const std::string& path) {
  PickList entries = LoadPickList(path);
  QString typed = box->currentText();
  QSignalBlocker quiet(box);
  box->clear();
  for (const auto& entry : entries) box->addItem(FromGbk(entry));
  box->setCurrentIndex(-1);
  box->setEditText(typed);
}

TForm2::TForm2(Session& session, TForm2Actions actions, DateSource today, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      session_(session),
      actions_(std::move(actions)),
      today_(std::move(today)) {
  setObjectName("Form2");
  setWindowTitle(kApplicationTitle);
  BuildControls();
  BuildLayout();
  SetTabOrder();
  FocusedButtonsTakeEnter(this);
  MultiLineFieldsPassTab(this, Memo2);
  StartUp();
  RestoreDraft();
  WatchEdits();
  if (Preview) {
    WatchFieldsForPreview();
    ShowPreview(!QSettings(PreviewSettingsPath(session_), QSettings::IniFormat).value(kPreviewHiddenKey, false).toBool());
  }
  FitToScreen();
}

void TForm2::BuildControls() {
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  QWidget* p = Panel1;

  ComboBox13 = NewBox(p, "ComboBox13", {"秘密", "机密", "绝密"});
  ComboBox14 = NewBox(p, "ComboBox14", {"1年", "2年", "3年", "5年", "10年", "20年", "30年", "长期"});
  ComboBox15 = NewBox(p, "ComboBox15", {});  // the profile's layout's words, at start-up
  copyNumberEdit = NewEdit(p, "copyNumberEdit");
  copyNumberEdit->setMaxLength(static_cast<int>(gen::kCopyNumberDigits));
  copyNumberEdit->setToolTip("份号：1至6位数字，不足6位时前面补0");
  // The design-time item gives way to the agency-code list at start-up.
  ComboBox1 = NewBox(p, "ComboBox1", {"设置机关代字..."});
  Button6 = NewButton(p, "Button6", "...", "设置常用机关代字");
  Edit1 = NewEdit(p, "Edit1");
  Edit4 = NewEdit(p, "Edit4");

  QStringList months, days;
  for (int m = 1; m <= 12; ++m) months << FromGbk(ChineseMonthText(m));
  for (int d = 1; d <= 31; ++d) days << FromGbk(ChineseDayText(d));
  // The year items run to next year; the date defaults select this year.
  QStringList years;
  QDate today = today_ ? today_() : QDate::currentDate();
  for (const auto& y : gen::MakeDateDefaults({today.year(), 1, 1}).yearItems) years << FromGbk(y);
  ComboBox10 = NewBox(p, "ComboBox10", years);
  ComboBox11 = NewBox(p, "ComboBox11", months);
  ComboBox12 = NewBox(p, "ComboBox12", days);

  kindBox = new QComboBox(p);
  kindBox->setObjectName("kindBox");
  for (const gen::KindName& k : gen::DocumentKinds()) kindBox->addItem(QString::fromUtf8(k.windowItem));
  orderNumberEdit = NewEdit(p, "orderNumberEdit");
  orderNumberEdit->setToolTip("令号：1至6位数字，印作“第N号”");
  orderWordBox = new QComboBox(p);
  orderWordBox->setObjectName("orderWordBox");
  orderWordBox->addItems({"令", "命令"});
  signerTitleEdit = NewEdit(p, "signerTitleEdit");
  signerNameEdit = NewEdit(p, "signerNameEdit");
  meetingNameEdit = NewEdit(p, "meetingNameEdit");
  meetingNameEdit->setToolTip("纪要标志为会议名称加“纪要”");
  presentEdit = NewEdit(p, "presentEdit");
  onLeaveEdit = NewEdit(p, "onLeaveEdit");
  attendingEdit = NewEdit(p, "attendingEdit");

  Edit7 = NewEdit(p, "Edit7");
  Edit11 = NewEdit(p, "Edit11");
  Button7 = NewButton(p, "Button7", "...", "设置主送单位");
  Edit9 = NewEdit(p, "Edit9");
  Button2 = NewButton(p, "Button2", "...", "设置抄送单位");
  fj = new QPlainTextEdit(p);
  fj->setObjectName("fj");
  fj->setReadOnly(true);
  fj->setLineWrapMode(QPlainTextEdit::NoWrap);
  fj->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fj->setTabChangesFocus(true);
  Button9 = NewButton(p, "Button9", "添加附件...", "添加新附件");
  Edit5 = NewEdit(p, "Edit5");

  Memo2 = new QTextEdit(p);
  Memo2->setObjectName("Memo2");
  Memo2->setAcceptRichText(true);
  Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont bodyFont = Memo2->font();
  bodyFont.setFamilies({"Times New Roman", bodyFont.family()});
  Memo2->setFont(bodyFont);
  Edit15 = NewEdit(p, "Edit15");
  Edit15->setReadOnly(true);
  Button8 = NewButton(p, "Button8", "导入文件", "请选择文档插入");
  ButtonDraft = NewButton(p, "ButtonDraft", "导入公文…", "识别公文草稿的标题、主送、正文、落款等各项，填入表单");
  ButtonUndoDraft = NewButton(p, "ButtonUndoDraft", "撤销导入", "把表单恢复到导入公文之前的样子");
  ButtonUndoDraft->setEnabled(false);

  Button1 = NewButton(p, "Button1", "帮助文档");
  Button3 = NewButton(p, "Button3", "系统设置");
  ButtonCheck = NewButton(p, "ButtonCheck", "版式检查…", "按 GB/T 9704-2012 检查文档的页面");
  Button11 = NewButton(p, "Button11", "发文登记", "查看和导出发文登记");
  newDocumentButton = NewButton(p, "newDocumentButton", "新建", "清空表单，开始新的公文（保留机关代字）");
  Button5 = NewButton(p, "Button5", "输出到Word >>");
  QFont outputFont = Button5->font();
  outputFont.setUnderline(true);
  Button5->setFont(outputFont);
  Button5->setDefault(true);
  ButtonPdf = NewButton(p, "ButtonPdf", "导出PDF…", "生成公文并保存为可直接打印的 PDF 文件");
  if (actions_.livePreview) {
    Preview = new PreviewPane(session_, [this] { return CurrentRequest(); }, this);
    ButtonPreview = NewButton(p, "ButtonPreview", "隐藏预览", "隐藏或显示右侧的页面预览");
  }

  // Controls that are never shown but hold values.
  Edit12 = NewEdit(p, "Edit12");
  Edit12->setReadOnly(true);
  GroupBox10 = NewGroup(p, "打印份数");
  GroupBox10->setObjectName("GroupBox10");
  Edit10 = NewEdit(GroupBox10, "Edit10");
  CheckBox1 = new QCheckBox("打印", p);
  CheckBox1->setObjectName("CheckBox1");
  fj2 = new QPlainTextEdit(p);
  fj2->setObjectName("fj2");
  GroupBox11 = NewGroup(p, "签发人");
  GroupBox11->setObjectName("GroupBox11");
  qfbox = NewBox(GroupBox11, "qfbox", {"设置机关代字..."});
  qfbox->setToolTip("上行文的签发人，多个签发人之间用“、”分隔");
  Button10 = NewButton(GroupBox11, "Button10", "...", "设置签发人");
  sealBox = new QCheckBox("加盖印章", p);
  sealBox->setObjectName("sealBox");
  sealBox->setToolTip("在落款处加盖发文机关印章（系统设置“印章…”中的图片）；联合行文时各机关各盖一枚");
  signatureSealButton = NewButton(p, "signatureSealButton", "签名章…", "选择签发人签名章图片（PNG 或 SVG）；取消选择即不用签名章");
  jointAuthoritiesEdit = new QPlainTextEdit(p);
  jointAuthoritiesEdit->setObjectName("jointAuthoritiesEdit");
  jointAuthoritiesEdit->setToolTip("与本机关联合行文的其他机关，每行一个，按排列顺序");
  RichEdit1 = new QTextEdit(p);
  RichEdit1->setObjectName("RichEdit1");
  Memo1 = new QPlainTextEdit(p);
  Memo1->setObjectName("Memo1");
  Button4 = NewButton(p, "Button4", "Button4");
  for (QWidget* w : std::initializer_list<QWidget*>{Edit12, GroupBox10, CheckBox1, fj2, RichEdit1, Memo1, Button4})
    w->hide();

  // The number fields hold digits only: typed, pasted or dropped, other
  // text is refused (the key filter below drops typed keys before that).
  orderNumberEdit->setMaxLength(6);
  for (QLineEdit* e : {Edit1, Edit4, Edit10, copyNumberEdit, orderNumberEdit}) {
    e->installEventFilter(this);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(kNumberFieldPattern), e));
  }
  fj->installEventFilter(this);

  // Text dragged from other programs lands in the field under the pointer;
  // a file asks what it is, once the drop has ended.
  InstallTextAndFileDrop(Panel1, [this](const std::vector<std::string>& files) {
    QTimer::singleShot(0, this, [this, files] { DropFiles(files); });
  });

  editActions_ = new EditActions(this);
  editActions_->AttachRichEditor(Memo2);
  editActions_->AttachRichEditor(RichEdit1);

  connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm2::ComboBox1Change);
  // Picking the code the box already shows changes no text, but it is a
  // choice: after a run it proposes the next number.
  connect(ComboBox1, &QComboBox::activated, this, &TForm2::ComboBox1Change);
  connect(Button6, &QPushButton::clicked, this, &TForm2::Button6Click);
  connect(Button10, &QPushButton::clicked, this, &TForm2::Button10Click);
  connect(signatureSealButton, &QPushButton::clicked, this, &TForm2::SignatureSealClick);
  connect(qfbox->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { signersBeforePick_ = text; });
  connect(qfbox, &QComboBox::activated, this, &TForm2::qfboxPick);
  connect(Button7, &QPushButton::clicked, this, &TForm2::Button7Click);
  connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
  connect(Button9, &QPushButton::clicked, this, &TForm2::Button9Click);
  connect(Button8, &QPushButton::clicked, this, &TForm2::Button8Click);
  connect(ButtonDraft, &QPushButton::clicked, this, &TForm2::ButtonDraftClick);
  connect(ButtonUndoDraft, &QPushButton::clicked, this, &TForm2::ButtonUndoDraftClick);
  connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
  connect(ButtonCheck, &QPushButton::clicked, this, [this] { OpenLayoutCheckWindow(this); });
  connect(Button11, &QPushButton::clicked, this, &TForm2::Button11Click);
  connect(newDocumentButton, &QPushButton::clicked, this, &TForm2::NewDocumentClick);
  connect(Button5, &QPushButton::clicked, this, &TForm2::Button5Click);
  connect(kindBox, &QComboBox::currentIndexChanged, this, &TForm2::ApplyKind);
  connect(ButtonPdf, &QPushButton::clicked, this, &TForm2::ButtonPdfClick);
  if (ButtonPreview) connect(ButtonPreview, &QPushButton::clicked, this, &TForm2::PreviewButtonClick);
  connect(Button4, &QPushButton::clicked, this, &TForm2::TrimBodyLines);
}

void TForm2::BuildLayout() {
  QFontMetrics fm(font());
  const int cjk = fm.horizontalAdvance(QChar(0x4E2D));
  for (QPushButton* b : {Button6, Button7, Button2, Button10}) MakeEllipsisButton(b);

  auto row = [](QGroupBox* group) {
    auto* layout = new QHBoxLayout(group);
    return layout;
  };

  auto* kind = NewGroup(Panel1, "文种格式");
  kind->setObjectName("GroupBoxKind");
  row(kind)->addWidget(kindBox, 1);

  orderGroup = NewGroup(Panel1, "命令（令）");
  orderGroup->setObjectName("GroupBoxOrder");
  auto* orderGrid = new QGridLayout(orderGroup);
  auto labelled = [](QGridLayout* grid, int r, int c, const char* label, QWidget* field) {
    auto* l = new QLabel(label, field->parentWidget());
    l->setBuddy(field);
    grid->addWidget(l, r, c);
    grid->addWidget(field, r, c + 1);
  };
  orderNumberEdit->setParent(orderGroup);
  orderWordBox->setParent(orderGroup);
  signerTitleEdit->setParent(orderGroup);
  signerNameEdit->setParent(orderGroup);
  labelled(orderGrid, 0, 0, "令号", orderNumberEdit);
  labelled(orderGrid, 0, 2, "标志", orderWordBox);
  labelled(orderGrid, 1, 0, "签发人职务", signerTitleEdit);
  labelled(orderGrid, 1, 2, "签发人姓名", signerNameEdit);
  signatureSealButton->setParent(orderGroup);
  orderGrid->addWidget(signatureSealButton, 2, 3);

  minutesGroup = NewGroup(Panel1, "纪要");
  minutesGroup->setObjectName("GroupBoxMinutes");
  auto* minutesGrid = new QGridLayout(minutesGroup);
  for (QLineEdit* e : {meetingNameEdit, presentEdit, onLeaveEdit, attendingEdit}) e->setParent(minutesGroup);
  labelled(minutesGrid, 0, 0, "会议名称", meetingNameEdit);
  labelled(minutesGrid, 1, 0, "出席", presentEdit);
  labelled(minutesGrid, 2, 0, "请假", onLeaveEdit);
  labelled(minutesGrid, 3, 0, "列席", attendingEdit);

  // Each box under its own label. The copy number, printed above the
  // markings, follows them here.
  auto* secrecy = NewGroup(Panel1, "密级和紧急程度");
  secrecy->setObjectName("GroupBox1");
  auto* secrecyGrid = new QGridLayout(secrecy);
  secrecyGrid->setVerticalSpacing(2);
  copyNumberEdit->setFixedWidth(fm.horizontalAdvance("0000000") + fm.height());
  const std::pair<const char*, QWidget*> secrecyFields[] = {
      {"密级", ComboBox13}, {"保密期限", ComboBox14}, {"紧急程度", ComboBox15}, {"份号", copyNumberEdit}};
  int column = 0;
  QLabel* copyNumberLabel = nullptr;  // greyed with its field where a kind has no copy number
  for (auto [caption, field] : secrecyFields) {
    auto* label = new QLabel(caption, secrecy);
    if (field == copyNumberEdit) copyNumberLabel = label;
    label->setObjectName(QString("Label") + field->objectName());
    label->setBuddy(field);
    secrecyGrid->addWidget(label, 0, column);
    secrecyGrid->addWidget(field, 1, column);
    secrecyGrid->setColumnStretch(column, field == copyNumberEdit ? 0 : 1);
    ++column;
  }

  auto* number = NewGroup(Panel1, "发文字号");
  number->setObjectName("GroupBox2");
  auto* numberRow = row(number);
  auto* open = new QLabel("〔", number);
  auto* close = new QLabel("〕", number);
  auto* hao = new QLabel("号", number);
  QFont haoFont = hao->font();
  haoFont.setFamilies({"仿宋_GB2312", "FangSong", "仿宋", haoFont.family()});
  haoFont.setPointSizeF(haoFont.pointSizeF() * 1.25);
  hao->setFont(haoFont);
  Edit1->setFixedWidth(fm.horizontalAdvance("00000") + fm.height());
  Edit4->setMinimumWidth(fm.horizontalAdvance("00000") + fm.height());
  numberRow->addWidget(ComboBox1, 3);
  numberRow->addWidget(Button6);
  numberRow->addSpacing(2);
  numberRow->addWidget(open);
  numberRow->addWidget(Edit1);
  numberRow->addWidget(close);
  numberRow->addWidget(Edit4, 1);
  numberRow->addWidget(hao);

  auto* signerRow = row(GroupBox11);

  signerRow->addWidget(qfbox, 1);
  signerRow->addWidget(Button10);

  auto* joint = NewGroup(Panel1, "联合发文机关");
  joint->setObjectName("GroupBox12");
  jointAuthoritiesEdit->setFixedHeight(fm.lineSpacing() * 3 + 2 * jointAuthoritiesEdit->frameWidth() + 8);
  row(joint)->addWidget(jointAuthoritiesEdit);

  auto* date = NewGroup(Panel1, "成文日期（签发日期）");
  date->setObjectName("GroupBox3");
  auto* dateRow = row(date);
  dateRow->addWidget(ComboBox10, 4);
  dateRow->addWidget(ComboBox11, 3);
  dateRow->addWidget(ComboBox12, 3);
  sealBox->setParent(date);
  dateRow->addWidget(sealBox);

  auto* title = NewGroup(Panel1, "公文标题");
  title->setObjectName("GroupBox4");
  row(title)->addWidget(Edit7);

  auto* mainTo = NewGroup(Panel1, "主送单位");
  mainTo->setObjectName("GroupBox5");
  auto* mainRow = row(mainTo);
  mainRow->addWidget(Edit11, 1);
  mainRow->addWidget(Button7);

  auto* copyTo = NewGroup(Panel1, "抄送单位");
  copyTo->setObjectName("GroupBox6");
  auto* copyRow = row(copyTo);
  copyRow->addWidget(Edit9, 1);
  copyRow->addWidget(Button2);

  auto* attachments = NewGroup(Panel1, "附件");
  attachments->setObjectName("GroupBox7");
  auto* attachmentRow = row(attachments);
  fj->setFixedHeight(fm.lineSpacing() * 4 + 2 * fj->frameWidth() + 8);
  attachmentRow->addWidget(fj, 1);
  attachmentRow->addWidget(Button9, 0, Qt::AlignTop);

  auto* note = NewGroup(Panel1, "附注");
  note->setObjectName("GroupBox8");
  row(note)->addWidget(Edit5);

  auto* body = NewGroup(Panel1, "正文");
  body->setObjectName("GroupBox9");
  auto* bodyLayout = new QVBoxLayout(body);
  auto* importRow = new QHBoxLayout;
  importRow->addWidget(Edit15, 1);
  importRow->addWidget(Button8);
  importRow->addWidget(ButtonDraft);
  importRow->addWidget(ButtonUndoDraft);
  bodyLayout->addLayout(importRow);
  bodyLayout->addWidget(Memo2, 1);
  Memo2->setMinimumWidth(cjk * 20);

  auto* left = new QVBoxLayout;
  for (QGroupBox* g : {kind, orderGroup, minutesGroup, secrecy, number, GroupBox11, joint, date, title, mainTo, copyTo,
                       attachments, note})
    left->addWidget(g);
  kindFields_ = {{copyNumberLabel, "copyNumber"}, {copyNumberEdit, "copyNumber"}, {number, "agencyCode"},
                 {GroupBox11, "signers"},         {joint, "jointAuthorities"},      {date, "dateYear"},
                 {title, "title"},                {mainTo, "mainRecipients"},      {sealBox, "seal"}};
  ApplyKind();
  left->addStretch();
  for (QWidget* w : {static_cast<QWidget*>(ComboBox13), static_cast<QWidget*>(ComboBox14),
                     static_cast<QWidget*>(ComboBox15)})
    w->setMinimumWidth(cjk * 5);

  auto* grid = new QGridLayout(Panel1);
  grid->addLayout(left, 0, 0);
  grid->addWidget(body, 0, 1);
  grid->setColumnStretch(1, 1);

  // The panel needs at least the size its contents ask for; the body editor
  // takes what the window gives beyond. The window starts as big as the
  // panel (and the preview), or as the screen when that is smaller; the
  // panel then scrolls.
  grid->setSizeConstraint(QLayout::SetMinimumSize);
  grid->setRowStretch(0, 1);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setWidgetResizable(true);
  ScrollBox1->setWidget(Panel1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* sides = new QHBoxLayout;
  sides->addWidget(ScrollBox1, 3);
  if (Preview) sides->addWidget(Preview, 2);
  outer->addLayout(sides, 1);
  BuildActionBar();
  BuildStatusLine();
}

// The actions stand in one row under the form and the preview, outside the
// scrolling panel: on a screen too low for the whole form the fields scroll,
// and "输出到Word >>" stays in sight.
void TForm2::BuildActionBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName("actionBar");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(9, 4, 9, 4);
  for (QPushButton* b : {newDocumentButton, Button1, Button3, ButtonCheck, Button11}) {
    b->setParent(bar);
    row->addWidget(b);
  }
  row->addStretch(1);
  for (QPushButton* b : {ButtonPdf, ButtonPreview, Button5}) {
    if (!b) continue;
    b->setParent(bar);
    row->addWidget(b);
  }
  const QFontMetrics fm(Button5->font());
  Button5->setMinimumWidth(fm.horizontalAdvance(Button5->text()) + 4 * fm.height());
  static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

void TForm2::BuildStatusLine() {
  auto* line = new QFrame(this);
  line->setObjectName("statusLine");
  line->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  statusLabel = new QLabel(line);
  statusLabel->setObjectName("statusLabel");
  statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long path is cut, not the window widened.
  statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  openFolderButton = NewButton(line, "openFolderButton", "打开所在文件夹", "在文件管理器中打开刚生成的公文所在的文件夹");
  openFolderButton->setEnabled(false);
  recentButton = NewButton(line, "recentButton", "最近生成", "重新打开最近生成的公文");
  recentMenu = new QMenu(recentButton);
  recentMenu->setObjectName("recentMenu");
  recentButton->setMenu(recentMenu);
  recentButton->setEnabled(false);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(6, 2, 6, 2);
  row->addWidget(statusLabel, 1);
  row->addWidget(openFolderButton);
  row->addWidget(recentButton);
  static_cast<QVBoxLayout*>(layout())->addWidget(line);
  connect(openFolderButton, &QPushButton::clicked, this, [this] {
    if (lastWritten_.empty()) return;
    const QString folder = QFileInfo(QString::fromStdString(lastWritten_)).absolutePath();
    if (!OpenWithDesktop(folder))
      QMessageBox::warning(this, kApplicationTitle, "无法打开文件夹：" + folder);
  });
}

void TForm2::ShowWritten(const std::string& written, const std::string& barcodeNumber) {
  lastWritten_ = written;
  const QString path = QString::fromStdString(written);
  // The barcode is placed on the page where no one sees it being done: the
  // line says so, with the number the symbol carries, ahead of the path so
  // that a long path never cuts it off.
  const QString barcode =
      barcodeNumber.empty() ? QString() : "（版记已加二维条码，条码编号 " + FromGbk(barcodeNumber) + "）";
  statusLabel->setText("已生成" + barcode + "：" + path);
  statusLabel->setToolTip(path);
  openFolderButton->setEnabled(!written.empty());
}

void TForm2::ShowRecentDocuments(const std::vector<std::string>& paths) {
  recentMenu->clear();
  for (const std::string& written : paths) {
    const QString path = QString::fromStdString(written);
    QAction* item = recentMenu->addAction(QFileInfo(path).fileName());
    item->setToolTip(path);
    item->setStatusTip(path);
    connect(item, &QAction::triggered, this, [this, written, path] {
      if (!QFileInfo::exists(path)) {
        QMessageBox::warning(this, kApplicationTitle, "文件已不存在（可能已被移动或删除）：" + path);
        return;
      }
      const bool opened = session_.opener ? session_.opener(written) : OpenWithDesktop(path);
      if (!opened) ShowFileNotOpenedMessage(this, "公文", path);
    });
  }
  recentButton->setEnabled(!paths.empty());
}

void TForm2::FitToScreen() {
  QSize wanted = Panel1->sizeHint();
  // Room for an A4 page as tall as the form, the preview's first wish; it
  // shrinks first on a smaller screen.
  const bool previewShown = Preview && Preview->isVisibleTo(this);
  if (previewShown) wanted.rwidth() += wanted.height() * 210 / 297 + 24;
  // The action bar and the status line stand under both.
  for (const char* below : {"actionBar", "statusLine"})
    if (auto* w = findChild<QWidget*>(below)) wanted.rheight() += w->sizeHint().height();
  FitWindowToScreen(this, wanted, WindowSizing::Resizable);
  // The form keeps the width it needs while the window has it: the preview
  // takes what is left, however little, and no field goes out of reach.
  const int formWidth =
      Panel1->sizeHint().width() + ScrollBox1->verticalScrollBar()->sizeHint().width() + 2 * ScrollBox1->frameWidth();
  ScrollBox1->setMinimumWidth(previewShown ? std::min(formWidth, width()) : 0);
}

void TForm2::WatchFieldsForPreview() {
  const auto changed = [this] { Preview->Schedule(); };
  for (QLineEdit* edit : Panel1->findChildren<QLineEdit*>()) connect(edit, &QLineEdit::textChanged, this, changed);
  for (QComboBox* box : Panel1->findChildren<QComboBox*>()) connect(box, &QComboBox::currentTextChanged, this, changed);
  for (QPlainTextEdit* edit : findChildren<QPlainTextEdit*>()) connect(edit, &QPlainTextEdit::textChanged, this, changed);
  for (QTextEdit* edit : findChildren<QTextEdit*>()) connect(edit, &QTextEdit::textChanged, this, changed);
  connect(CheckBox1, &QCheckBox::toggled, this, changed);
}

void TForm2::ShowPreview(bool shown) {
  Preview->setVisible(shown);
  ButtonPreview->setText(shown ? "隐藏预览" : "显示预览");
  if (shown && isVisible()) Preview->UpdateNow();
}

void TForm2::PreviewButtonClick() {
  const bool shown = !Preview->isVisibleTo(this);
  QSettings(PreviewSettingsPath(session_), QSettings::IniFormat).setValue(kPreviewHiddenKey, !shown);
  ShowPreview(shown);
  FitToScreen();
}

void TForm2::SetTabOrder() {
  QWidget* order[] = {kindBox, orderNumberEdit, orderWordBox, signerTitleEdit, signerNameEdit, signatureSealButton,
                      meetingNameEdit,
                      presentEdit, onLeaveEdit, attendingEdit,
                      ComboBox13, ComboBox14, ComboBox15, copyNumberEdit, ComboBox1, Button6, Edit1,  Edit4,
                      qfbox,      Button10,   jointAuthoritiesEdit,
                      ComboBox10, ComboBox11, ComboBox12, sealBox,   Edit7,   Edit11,  Button7, Edit9,
                      Button2,    fj,         Button9,    Edit5,     Button8, ButtonDraft, ButtonUndoDraft, Memo2, Edit15,
                      Button1,    Button3,    Button5};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm2::StartUp() {
  ReportErrors(this, [this] {
    const StartValues start = RunStartUp(session_);
    dataFolder_ = session_.dataFolder;
    Button5->setText("输出到Word >>");
    LoadBoxFromPickList(ComboBox1, session_.settingsPath + ".jg");
    ApplyDateDefaults(today_());
    // The defaults when the settings file was refused as unreadable.
    ShowProfileValues(start.barcode, start.layout2012);
    // Last, so that a settings file refused as unreadable stops nothing else.
    if (start.settingsFailure) std::rethrow_exception(start.settingsFailure);
  });
}

void TForm2::TakeProfileValues() {
  ReportErrors(this, [this] {
    const ProfileStartValues values = ReadProfileStartValues(session_.settingsPath);
    ShowProfileValues(values.barcode, values.layout2012);
  });
}

void TForm2::ShowProfileValues(bool barcode, bool layout2012) {
  CheckBox1->setChecked(barcode);
  // The urgency box offers the layout's words; a word chosen or typed stays.
  const QString urgency = ComboBox15->currentText();
  ComboBox15->clear();
  for (const std::string& item : gen::UrgencyItems(layout2012)) ComboBox15->addItem(FromGbk(item));
  ComboBox15->setCurrentIndex(ComboBox15->findText(urgency));
  ComboBox15->setEditText(urgency);
}

void TForm2::ApplyDateDefaults(const QDate& date) {
  const gen::DateDefaults d = gen::MakeDateDefaults({date.year(), date.month(), date.day()});
  Edit1->setText(FromGbk(d.numberYear));
  Edit12->setText(FromGbk(d.printingDate));
  ComboBox10->setCurrentIndex(d.yearIndex);
  ComboBox11->setCurrentIndex(d.monthIndex);
  ComboBox12->setCurrentIndex(d.dayIndex);
}

gen::Kind TForm2::ChosenKind() const {
  const auto& kinds = gen::DocumentKinds();
  const int item = kindBox->currentIndex();
  return item >= 0 && item < static_cast<int>(kinds.size()) ? kinds[static_cast<size_t>(item)].kind
                                                            : gen::Kind::Document;
}

void TForm2::ApplyKind() {
  const gen::Kind kind = ChosenKind();
  for (auto [widget, field] : kindFields_) widget->setEnabled(gen::KindUsesField(kind, field));
  orderGroup->setVisible(kind == gen::Kind::Order);
  minutesGroup->setVisible(kind == gen::Kind::Minutes);
}

DocumentRequest TForm2::CurrentRequest() const {
  DocumentRequest r;
  r.kind = ChosenKind();
  r.orderNumber = ToGbk(orderNumberEdit->text());
  r.orderWord = ToGbk(orderWordBox->currentText());
  r.signerTitle = ToGbk(signerTitleEdit->text());
  r.signerName = ToGbk(signerNameEdit->text());
  r.meetingName = ToGbk(meetingNameEdit->text());
  r.present = ToGbk(presentEdit->text());
  r.onLeave = ToGbk(onLeaveEdit->text());
  r.attending = ToGbk(attendingEdit->text());
  r.secrecyLevel = ToGbk(ComboBox13->currentText());
  r.secrecyPeriod = ToGbk(ComboBox14->currentText());
  r.urgency = ToGbk(ComboBox15->currentText());
  r.agencyCode = ToGbk(ComboBox1->currentText());
  r.numberYear = ToGbk(Edit1->text());
  r.serialNumber = ToGbk(Edit4->text());
  r.dateYear = ToGbk(ComboBox10->currentText());
  r.dateMonth = ToGbk(ComboBox11->currentText());
  r.dateDay = ToGbk(ComboBox12->currentText());
  r.dateYearIndex = SelectedItem(ComboBox10);
  r.dateMonthIndex = SelectedItem(ComboBox11);
  r.dateDayIndex = SelectedItem(ComboBox12);
  r.title = ToGbk(Edit7->text());
  r.mainRecipients = ToGbk(Edit11->text());
  r.copyRecipients = ToGbk(Edit9->text());
  for (const QString& line : MemoLines(fj->toPlainText())) r.attachmentNames.push_back(ToGbk(line));
  QStringList paths = MemoLines(fj2->toPlainText());
  for (int k = 0; k < kAttachmentSlots && k < paths.size(); ++k) r.attachmentPaths[k] = ToFileSystemPath(paths[k]);
  r.note = ToGbk(Edit5->text());
  QString body = Memo2->toPlainText();
  if (!body.isEmpty())
    for (const QString& line : body.split('\n')) r.bodyLines.push_back(TrimControlChars(ToGbk(line)));
  r.printingDate = ToGbk(Edit12->text());
  r.copies = ToGbk(Edit10->text());
  r.barcode = CheckBox1->isChecked();
  r.copyNumber = ToGbk(copyNumberEdit->text());
  r.signers = gen::SignerNames(ToGbk(qfbox->currentText()));
  for (const QString& line : jointAuthoritiesEdit->toPlainText().split('\n')) {
    const std::string name = gen::TrimmedName(TrimControlChars(ToGbk(line)));
    if (!name.empty()) r.jointAuthorities.push_back(name);
  }
  r.seal = sealBox->isChecked();
  if (r.seal && !r.jointAuthorities.empty()) {
    // Each joint authority's seal: its own profile's, else the one picked.
    const IniFile settings(session_.settingsPath);
    for (const std::string& name : r.jointAuthorities) {
      std::string path = seal::ProfileSealPath(settings, session_.dataFolder, name);
      if (path.empty())
        if (const auto picked = pickedJointSeals_.find(name); picked != pickedJointSeals_.end()) path = picked->second;
      if (path.empty()) break;  // the run names what is missing
      r.jointSeals.push_back(path);
    }
    if (r.jointSeals.size() != r.jointAuthorities.size()) r.jointSeals.clear();
  }
  r.signatureSeal = signatureSeal_;
  // The greyed fields keep their text in the window, not in the request.
  gen::DropUnusedFields(r);
  return r;
}

void TForm2::TrimBodyLines() {
  QTextDocument* document = Memo2->document();
  const int count = document->blockCount();
  for (int i = 0; i < count; ++i) {
    QCoreApplication::processEvents();
    QTextBlock block = document->findBlockByNumber(i);
    if (!block.isValid()) break;
    const QString text = block.text();
    const ControlCharMargins margins = ControlCharMarginsOf(ToGbk(text));
    const qsizetype lead = static_cast<qsizetype>(margins.lead), trail = static_cast<qsizetype>(margins.trail);
    if (lead == 0 && trail == 0) continue;
    QTextCursor cursor(block);
    if (trail > 0) {
      cursor.setPosition(block.position() + static_cast<int>(text.size() - trail));
      cursor.setPosition(block.position() + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
    if (lead > 0) {
      cursor.setPosition(block.position());
      cursor.setPosition(block.position() + static_cast<int>(lead), QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
  }
}

void TForm2::ComboBox1Change() {
  ReportErrors(this, [this] {
    // An office server's register proposes the next free number there.
    const std::optional<std::string> fromServer =
        ServerSerialProposal(session_.settingsPath, ComboBox1->currentText().toStdString(),
                             Edit1->text().toStdString());
    Edit4->setText(fromServer ? QString::fromStdString(*fromServer)
                              : FromGbk(ProposeSerialNumber(session_.settingsPath, ToGbk(ComboBox1->currentText()))));
  });
}

void TForm2::RunListEditor(QDialog& editor, QComboBox* box, const std::string& path) {
  if (editor.exec() == QDialog::Accepted) ReportErrors(this, [&] { LoadBoxFromPickList(box, path); });
}

void TForm2::Button6Click() {
  TForm18 editor(session_, this);
  RunListEditor(editor, ComboBox1, session_.settingsPath + ".jg");
}

void TForm2::Button10Click() {
  TForm20 editor(session_, this);
  RunListEditor(editor, qfbox, session_.settingsPath + ".qf");
}

void TForm2::qfboxPick(int item) {
  const QString picked = qfbox->itemText(item);
  QString signers = signersBeforePick_;
  // The design-time item names no signer.
  const bool designItem = picked == "设置机关代字..." && item == 0;
  const std::vector<std::string> names = gen::SignerNames(ToGbk(signers));
  const bool already = std::find(names.begin(), names.end(), ToGbk(picked)) != names.end();
  if (!designItem && !already) {
    signers = signers.trimmed();
    if (!signers.isEmpty() && !signers.endsWith(gen::kSignerSeparator)) signers += gen::kSignerSeparator;
    signers += picked;
  }
  qfbox->setEditText(signers);
  signersBeforePick_ = signers;
}

void TForm2::ChooseRecipients(QLineEdit* field, bool mainRecipients) {
  TForm21 chooser(session_, this);
  chooser.Memo1->setPlainText(field->text());
  chooser.setWindowTitle(mainRecipients ? "选择主送单位" : "选择抄送单位");
  chooser.Label1->setText(mainRecipients ? "主送单位如下：" : "抄送单位如下：");
  chooser.Button1->setToolTip(mainRecipients ? "添加为主送单位" : "添加为抄送单位");
  if (chooser.exec() == QDialog::Accepted) field->setText(chooser.Memo1->toPlainText());
}

void TForm2::Button7Click() { ChooseRecipients(Edit11, true); }
void TForm2::Button2Click() { ChooseRecipients(Edit9, false); }

void TForm2::Button9Click() {
  std::vector<std::string> names, paths;
  for (const QString& line : MemoLines(fj->toPlainText())) names.push_back(ToGbk(line));
  for (const QString& line : MemoLines(fj2->toPlainText())) paths.push_back(ToFileSystemPath(line));
  TForm5 window(this);
  window.SetSlots(SlotsFromLists(names, paths));
  if (window.exec() != QDialog::Accepted) return;
  AttachmentLists lists = ListsFromSlots(window.Slots());
  QStringList nameLines, pathLines;
  for (const auto& n : lists.names) nameLines << FromGbk(n);
  for (const auto& p : lists.paths) pathLines << FromFileSystemPath(p);
  fj->setPlainText(MemoText(nameLines));
  fj2->setPlainText(MemoText(pathLines));
}

void TForm2::Button8Click() {
  if (actions_.bodyImport) actions_.bodyImport(*this);
}

void TForm2::ButtonDraftClick() {
  const QString path = ChooseImportFile(this, kDraftFilter);
  if (!path.isEmpty()) ImportDraft(path);
}

void TForm2::ImportDraft(const QString& path) {
  const FormFields before = CurrentFields();
  const std::optional<DocumentRequest> filled = AskDraftImport(this, session_, CurrentRequest(), path, today_());
  if (!filled) return;
  beforeDraft_ = before;
  ShowRequest(*filled);
  ButtonUndoDraft->setEnabled(true);
}

void TForm2::ButtonUndoDraftClick() {
  if (!beforeDraft_) return;
  ApplyFields(*beforeDraft_);
  beforeDraft_.reset();
  ButtonUndoDraft->setEnabled(false);
}

void TForm2::DropFiles(const std::vector<std::string>& paths) {
  if (paths.size() != 1) {
    ShowErrorBox(this, "请一次拖入一个文件。");
    return;
  }
  const QString path = FromFileSystemPath(paths.front());
  switch (AskDroppedFileUse(this, path)) {
    case DroppedFileUse::Draft: ImportDraft(path); break;
    case DroppedFileUse::Body: ReportErrors(this, [&] { ImportBodyFile(path, Edit15, Memo2); }); break;
    case DroppedFileUse::None: break;
  }
}

void TForm2::ShowRequest(const DocumentRequest& r) {
  ComboBox13->setCurrentText(FromGbk(r.secrecyLevel));
  ComboBox14->setCurrentText(FromGbk(r.secrecyPeriod));
  ComboBox15->setCurrentText(FromGbk(r.urgency));
  copyNumberEdit->setText(FromGbk(r.copyNumber));
  // The agency code first: its change proposes a serial number, which the
  // request's own then replaces.
  ComboBox1->setEditText(FromGbk(r.agencyCode));
  Edit1->setText(FromGbk(r.numberYear));
  Edit4->setText(FromGbk(r.serialNumber));
  QStringList signers;
  for (const std::string& name : r.signers) signers << FromGbk(name);
  qfbox->setEditText(signers.join(FromGbk(gen::kSignerSeparator)));
  QStringList joint;
  for (const std::string& name : r.jointAuthorities) joint << FromGbk(name);
  jointAuthoritiesEdit->setPlainText(joint.join('\n'));
  const std::pair<QComboBox*, std::pair<const std::string*, int>> dates[] = {
      {ComboBox10, {&r.dateYear, r.dateYearIndex}},
      {ComboBox11, {&r.dateMonth, r.dateMonthIndex}},
      {ComboBox12, {&r.dateDay, r.dateDayIndex}}};
  for (const auto& [box, value] : dates) {
    if (value.second >= 0 && value.second < box->count() && box->itemText(value.second) == FromGbk(*value.first))
      box->setCurrentIndex(value.second);
    else
      box->setEditText(FromGbk(*value.first));
  }
  Edit7->setText(FromGbk(r.title));
  Edit11->setText(FromGbk(r.mainRecipients));
  Edit9->setText(FromGbk(r.copyRecipients));
  QStringList names, paths;
  for (const std::string& name : r.attachmentNames) names << FromGbk(name);
  for (const std::string& path : r.attachmentPaths) paths << FromFileSystemPath(path);
  fj->setPlainText(MemoText(names));
  fj2->setPlainText(MemoText(paths));
  Edit5->setText(FromGbk(r.note));
  QStringList body;
  for (const std::string& line : r.bodyLines) body << FromGbk(line);
  Memo2->setPlainText(body.join('\n'));
  Edit12->setText(FromGbk(r.printingDate));
  Edit10->setText(FromGbk(r.copies));
  CheckBox1->setChecked(r.barcode);
}

void TForm2::Button1Click() { OpenHelpPage("/helpx.html", this); }

void TForm2::Button3Click() {
  if (actions_.settingsWindow) ReportErrors(this, [this] { actions_.settingsWindow(*this); });
}

void TForm2::Button11Click() {
  if (actions_.registerWindow) ReportErrors(this, [this] { actions_.registerWindow(*this); });
}

void TForm2::ButtonPdfClick() {
  if (!actions_.exportPdf || !PickJointSeals()) return;
  const DocumentRequest request = CurrentRequest();
  QString name = FromGbk(request.title).simplified();
  name.replace(QRegularExpression(R"([/\\:*?"<>|])"), " ");
  if (name.isEmpty()) name = "公文";
  QString path = QFileDialog::getSaveFileName(this, "导出PDF", QDir::home().filePath(name + ".pdf"), "PDF 文件 (*.pdf)");
  if (path.isEmpty()) return;
  if (!path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
  GenerationResult result;
  ReportErrors(this, [&] { result = actions_.exportPdf(*this, request, path.toStdString()); });
  if (result.completed) DocumentMade(result);
}

bool TForm2::PickJointSeals() {
  if (!sealBox->isChecked() || !sealBox->isEnabled()) return true;
  const DocumentRequest request = CurrentRequest();
  const IniFile settings(session_.settingsPath);
  for (const std::string& name : request.jointAuthorities) {
    if (!seal::ProfileSealPath(settings, session_.dataFolder, name).empty() || pickedJointSeals_.count(name)) continue;
    const QString path = ChooseFileToOpen(this, "选择“" + FromGbk(name) + "”的印章图片",
                                          "印章图片 (*.png *.svg);;所有文件 (*)");
    if (path.isEmpty()) return false;
    pickedJointSeals_[name] = ToFileSystemPath(path);
  }
  return true;
}

void TForm2::SignatureSealClick() {
  const QString path = ChooseFileToOpen(this, "选择签发人签名章图片", "印章图片 (*.png *.svg);;所有文件 (*)");
  signatureSeal_ = path.isEmpty() ? std::string() : ToFileSystemPath(path);
  signatureSealButton->setText(signatureSeal_.empty() ? "签名章…" : "签名章✓");
  signatureSealButton->setToolTip(signatureSeal_.empty() ? "选择签发人签名章图片（PNG 或 SVG）；取消选择即不用签名章"
                                                         : FromFileSystemPath(signatureSeal_));
}

void TForm2::Button5Click() {
  if (!actions_.generate || !PickJointSeals()) return;
  GenerationResult result;
  ReportErrors(this, [&] { result = actions_.generate(*this, CurrentRequest()); });
  if (!result.completed) return;
  // The word processor comes to the front; the window comes back once it
  // has had time to show the document, at once when nothing was shown.
  if (result.shown) {
    showMinimized();
    QTimer::singleShot(kReturnAfterRunMs, this, [this] {
      if (isMinimized()) showNormal();
      raise();
      activateWindow();
    });
  }
  DocumentMade(result);
}

void TForm2::DocumentMade(const GenerationResult& result) {
  // The draft is of the document just made, with the number it got.
  if (!result.serialNumber.empty()) Edit4->setText(FromGbk(result.serialNumber));
  baseline_ = CurrentFields();
  draftChanged_ = true;
  SaveDraft();
  if (!result.written.empty()) {
    ShowWritten(result.written, result.barcodeNumber);
    ReportErrors(this, [&] {
      ShowRecentDocuments(RememberRecentDocument(RecentDocumentsPath(dataFolder_), result.written));
    });
  }
  // The next run does not take the same number by accident: the next free
  // one is proposed (the register's, else the settings file's).
  if (!result.serialNumber.empty() && !ComboBox1->currentText().isEmpty()) {
    const QSignalBlocker quiet(Edit4);
    ProposeNextSerialNumber();
  }
}

std::vector<std::pair<const char*, QLineEdit*>> TForm2::FieldLineEdits() const {
  return {{"copyNumber", copyNumberEdit}, {"numberYear", Edit1},     {"serialNumber", Edit4},
          {"title", Edit7},               {"mainRecipients", Edit11}, {"copyRecipients", Edit9},
          {"note", Edit5},                {"bodySource", Edit15},     {"orderNumber", orderNumberEdit},
          {"signerTitle", signerTitleEdit}, {"signerName", signerNameEdit}, {"meetingName", meetingNameEdit},
          {"present", presentEdit},       {"onLeave", onLeaveEdit},   {"attending", attendingEdit}};
}

std::vector<std::pair<const char*, QComboBox*>> TForm2::FieldBoxes() const {
  return {{"secrecyLevel", ComboBox13}, {"secrecyPeriod", ComboBox14}, {"urgency", ComboBox15},
          {"agencyCode", ComboBox1},    {"dateYear", ComboBox10},      {"dateMonth", ComboBox11},
          {"dateDay", ComboBox12},      {"signers", qfbox}};
}

void TForm2::ProposeNextSerialNumber() {
  ReportErrors(this, [this] {
    const std::optional<std::string> fromRegister = RegisterSerialProposal(
        session_.settingsPath, ComboBox1->currentText().toStdString(), Edit1->text().toStdString());
    Edit4->setText(fromRegister ? QString::fromStdString(*fromRegister)
                                : FromGbk(ProposeSerialNumber(session_.settingsPath, ToGbk(ComboBox1->currentText()))));
  });
}

FormFields TForm2::CurrentFields() const {
  FormFields f;
  auto text = [](const QString& s) { return s.toStdString(); };
  for (auto [name, edit] : FieldLineEdits()) f[name] = text(edit->text());
  for (auto [name, box] : FieldBoxes()) f[name] = text(box->currentText());
  f["attachmentNames"] = text(fj->toPlainText());
  f["attachmentPaths"] = text(fj2->toPlainText());
  f["jointAuthorities"] = text(jointAuthoritiesEdit->toPlainText());
  f["seal"] = sealBox->isChecked() ? "1" : "";
  f["body"] = text(Memo2->toPlainText());
  f["kind"] = gen::RequestName(ChosenKind());
  f["orderWord"] = text(orderWordBox->currentText());
  return f;
}

void TForm2::ApplyFields(const FormFields& fields) {
  auto text = [&](const char* name) {
    const auto found = fields.find(name);
    return found == fields.end() ? QString() : QString::fromStdString(found->second);
  };
  // The agency code first: picking it proposes a serial number, which the
  // saved one then replaces.
  for (auto [name, box] : FieldBoxes()) {
    const QString value = text(name);
    const QSignalBlocker quiet(box);
    const int item = box->findText(value);
    box->setCurrentIndex(value.isEmpty() ? -1 : item);
    if (item < 0 || value.isEmpty()) box->setEditText(value);
  }
  for (auto [name, edit] : FieldLineEdits()) edit->setText(text(name));
  fj->setPlainText(text("attachmentNames"));
  fj2->setPlainText(text("attachmentPaths"));
  jointAuthoritiesEdit->setPlainText(text("jointAuthorities"));
  sealBox->setChecked(text("seal") == "1");
  Memo2->setPlainText(text("body"));
  // A draft without a kind is a 文件 format's.
  const std::optional<gen::Kind> kind = gen::KindOfRequestName(text("kind").toStdString());
  const auto& kinds = gen::DocumentKinds();
  for (size_t item = 0; item < kinds.size(); ++item)
    if (kinds[item].kind == kind.value_or(gen::Kind::Document)) kindBox->setCurrentIndex(static_cast<int>(item));
  orderWordBox->setCurrentIndex(std::max(0, orderWordBox->findText(text("orderWord"))));
  ApplyKind();
}

void TForm2::RestoreDraft() {
  ReportErrors(this, [this] {
    ShowRecentDocuments(LoadRecentDocuments(RecentDocumentsPath(dataFolder_)));
  });
  ReportErrors(this, [this] {
    const std::optional<FormDraft> draft = LoadFormDraft(FormDraftPath(dataFolder_));
    if (!draft) {
      baseline_ = CurrentFields();
      return;
    }
    ApplyFields(draft->fields);
    baseline_ = draft->baseline ? *draft->baseline : CurrentFields();
  });
}

void TForm2::WatchEdits() {
  draftTimer_ = new QTimer(this);
  draftTimer_->setSingleShot(true);
  draftTimer_->setInterval(kDraftDelayMs);
  connect(draftTimer_, &QTimer::timeout, this, &TForm2::SaveDraft);
  for (auto [name, edit] : FieldLineEdits()) connect(edit, &QLineEdit::textChanged, this, &TForm2::FormEdited);
  for (auto [name, box] : FieldBoxes()) connect(box, &QComboBox::editTextChanged, this, &TForm2::FormEdited);
  for (QPlainTextEdit* edit : {fj, fj2, jointAuthoritiesEdit})
    connect(edit, &QPlainTextEdit::textChanged, this, &TForm2::FormEdited);
  connect(Memo2, &QTextEdit::textChanged, this, &TForm2::FormEdited);
  for (QComboBox* box : {kindBox, orderWordBox}) connect(box, &QComboBox::currentIndexChanged, this, &TForm2::FormEdited);
}

void TForm2::FormEdited() {
  draftChanged_ = true;
  draftTimer_->start();
}

void TForm2::SaveDraft() {
  if (draftTimer_) draftTimer_->stop();
  if (!draftChanged_ || dataFolder_.empty()) return;
  // A failed save is said once; the form itself stays as it is.
  draftChanged_ = false;
  ReportErrors(this, [this] { SaveFormDraft(FormDraftPath(dataFolder_), FormDraft{CurrentFields(), baseline_}); });
}

void TForm2::NewDocumentClick() {
  if (HoldsUnsavedWork(CurrentFields(), baseline_, kKeptByNewDocument)) {
    QMessageBox ask(QMessageBox::Question, kApplicationTitle, "表单中的内容尚未生成公文。清空表单，开始新的公文吗？",
                    QMessageBox::NoButton, this);
    QPushButton* clear = ask.addButton("清空", QMessageBox::AcceptRole);
    ask.addButton("取消", QMessageBox::RejectRole);
    ask.exec();
    if (ask.clickedButton() != clear) return;
  }
  FormFields kept;
  const FormFields now = CurrentFields();
  for (const char* name : {"agencyCode", "numberYear", "kind", "orderWord"}) kept[name] = now.at(name);
  ApplyFields(kept);
  ApplyDateDefaults(today_());
  if (!ComboBox1->currentText().isEmpty()) ProposeNextSerialNumber();
  baseline_ = CurrentFields();
  draftChanged_ = true;
  SaveDraft();
  Edit7->setFocus();
}

void TForm2::closeEvent(QCloseEvent* event) {
  SaveDraft();
  QWidget::closeEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  // The read-only attachment list takes Enter without starting a run.
  if (watched == fj) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  // The key filter of the year, serial-number and copies fields: typed
  // characters other than digits and backspace are dropped. Keys that type
  // nothing and shortcuts are not filtered; pasted text meets the validator.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    bool passes = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Delete ||
                  key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape;
    if (!shortcut && !passes && !text.isEmpty()) {
      for (char32_t c : text.toUcs4())
        if (!KeyFilterAccepts(c)) return true;
    }
  } else if (event->type() == QEvent::InputMethod) {
    // Text from an input method is typed text too.
    auto* input = static_cast<QInputMethodEvent*>(event);
    for (char32_t c : input->commitString().toUcs4())
      if (!KeyFilterAccepts(c)) {
        QInputMethodEvent dropped;
        QCoreApplication::sendEvent(watched, &dropped);
        return true;
      }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  // Enter in a single-line field presses the default button; the body
  // editor takes Enter as a new line itself, a focused button presses
  // itself (FocusedButtonsTakeEnter), and the attachment list keeps it.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    Button5->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!centred_) {
    centred_ = true;
    FitToScreen();
    // The form's document, placeholders and all, from the start.
    if (Preview && Preview->isVisibleTo(this)) Preview->UpdateNow();
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    KeepWindowOnScreen(this);
    if (QWindow* handle = windowHandle()) connect(handle, &QWindow::screenChanged, this, &TForm2::FitToScreen);
  }
}
