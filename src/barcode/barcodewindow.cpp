/*
 * Implements the barcode confirmation dialog TForm2d and the calls that show it. The constructor
 * builds fixed-position controls and fills them from InitialBarcodeRecord. Record() reads them
 * back as code page 936 text, and every check, payload and stored value is made from that
 * read-back. The preview and confirm buttons run through Guarded, which turns exceptions into
 * message boxes. Confirm checks the record, asks about characters beyond GBK, stores the issued
 * number, rebuilds the symbol onto the clipboard and accepts. ShowBarcodeWindow returns the record
 * only after that, and ConfirmBarcodeInWindow keeps the main window invisible meanwhile.
 */
#include "barcode/barcodewindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <exception>

#include "barcode/barcodepreview.h"
#include "widgets/fieldkeys.h"
#include "widgets/pdf417barcodecontrol.h"
#include "platform/applicationtitle.h"
#include "platform/desktopopen.h"
#include "widgets/notopenedmessage.h"
#include "platform/qtext.h"
#include "barcode/barcodehandoff.h"
#include "settings/inifile.h"
#include "session/session.h"
#include "settings/profile.h"
#include "wordprocessor/desktop.h"

namespace {

const char* const kWordCaption = "查看(Word)";
const char* const kWpsCaption = "查看(WPS)";

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A memo's text with its line breaks as CR LF.
std::string MemoText(const QPlainTextEdit* memo) {
  // The plain text uses LF but the stored form uses CR LF, so "a\nb" becomes "a\r\nb" before
  // conversion.
  return ToGbk(memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

// `list` is one of the *ItemsUtf8 functions; it reports the item count through its argument.
void AddItems(QComboBox* box, const char* const* (*list)(int*)) {
  int count = 0;
  const char* const* items = list(&count);
  for (int i = 0; i < count; ++i) box->addItem(U(items[i]));
}

QString ApplicationTitle() { return QString::fromUtf8(kApplicationTitle); }

}  // namespace

bool IsBarcodeNumberCharacter(QChar c) {
  const char16_t u = c.unicode();
  // Code 8 is the ASCII backspace, allowed in case a Backspace press carries it as text. Letters,
  // digits and "-" are the only other characters allowed in the number.
  return u == 8 || u == '-' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

TForm2d::TForm2d(const Session& session, QWidget* owner, const BarcodePrefill& prefill)
    : QDialog(owner), session_(session) {
  setObjectName("Form2d");
  setWindowTitle(U("确认公文二维条码信息"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The fixed size matches Panel1's geometry, which covers the whole dialog.
  setFixedSize(459, 448);
  // Fill writes into the controls, so they must exist first.
  BuildControls();
  Fill(prefill);
}

TForm2d::~TForm2d() = default;

QColor TForm2d::MarkColour() { return QColor(Qt::red); }

void TForm2d::BuildControls() {
  QFont font = this->font();
  font.setPixelSize(12);
  setFont(font);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setGeometry(0, 0, 459, 448);

  GroupBox1 = new QGroupBox(U("公文二维条码信息字段表（带*为必填项）"), Panel1);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(16, 8, 425, 385);

  // Each field stands right of its label with a gap; where the label is
  // wider than its place, the field starts later and keeps its right edge.
  QLabel* lastLabel = nullptr;
  // Remembers the label so that the next place call can push its field clear of it.
  auto label = [&](const char* caption, int left, int top) {
    auto* l = new QLabel(U(caption), GroupBox1);
    l->move(left, top);
    l->adjustSize();
    lastLabel = l;
    return l;
  };
  auto place = [&](QWidget* field, int left, int top, int width, int height) {
    const int gap = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    // For example, with field left 104, width 121, label right edge 110 and a 3-pixel gap, start
    // is 114 and width 111, so the field still ends at 225.
    const int start = lastLabel ? std::max(left, lastLabel->geometry().right() + 1 + gap) : left;
    field->setGeometry(start, top, left + width - start, height);
  };
  auto edit = [&](const char* name, int left, int top, int width) {
    auto* e = new QLineEdit(GroupBox1);
    e->setObjectName(name);
    // Never lower than 19 pixels, and taller when the style asks for more.
    place(e, left, top, width, std::max(19, e->sizeHint().height()));
    return e;
  };
  auto combo = [&](const char* name, int left, int top, int width) {
    auto* c = new QComboBox(GroupBox1);
    c->setObjectName(name);
    c->setEditable(true);
    // Editable so the text can be set and read freely, yet typed text is never added to the list
    // and no completion is offered.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    place(c, left, top, width, std::max(21, c->sizeHint().height()));
    return c;
  };
  // Two whole lines of text, so that a second line is never cut in half.
  auto memo = [&](const char* name, int left, int top) {
    auto* m = new QPlainTextEdit(GroupBox1);
    m->setObjectName(name);
    m->document()->setDocumentMargin(2);
    // Two line spacings, plus the two 2-pixel document margins, both frame widths and 2 pixels.
    // For example, spacing 15 and frame 1 give 38.
    const int height = 2 * m->fontMetrics().lineSpacing() + 2 * 2 + 2 * m->frameWidth() + 2;
    place(m, left, top, 297, std::max(33, height));
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines wrap, anywhere when they must: a horizontal scroll bar
    // would take the second line's room.
    m->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setTabChangesFocus(true);
    return m;
  };
  // Created row by row, left to right: that is the tab order.
  label("条码版本标识*：", 16, 32);
  Bevel1 = new QFrame(GroupBox1);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  place(Bevel1, 104, 28, 121, 21);
  Label2 = new QLabel(QStringLiteral("GB0626-2005"), GroupBox1);
  Label2->setObjectName("Label2");
  // The version text sits inside the bevel, inset 4 pixels on each side and 2 pixels top and
  // bottom.
  Label2->setGeometry(Bevel1->geometry().adjusted(4, 2, -4, -2));
  label("秘密等级*：", 248, 32);
  ComboBox1 = combo("ComboBox1", 312, 28, 89);
  AddItems(ComboBox1, SecrecyItemsUtf8);

  label("条码编号*：", 16, 60);
  Edit1 = edit("Edit1", 104, 56, 121);
  label("保密期限：", 248, 60);
  Edit6 = edit("Edit6", 312, 56, 89);

  label("成文日期*：", 16, 90);
  Edit7 = edit("Edit7", 104, 86, 121);
  label("紧急程度*：", 248, 90);
  ComboBox2 = combo("ComboBox2", 312, 86, 89);
  AddItems(ComboBox2, UrgencyItemsUtf8);

  label("发文单位*：", 16, 124);
  Edit2 = edit("Edit2", 104, 120, 297);
  label("文种或刊名：", 16, 156);
  Edit3 = edit("Edit3", 104, 152, 81);
  label("文号或期号*：", 208, 156);
  Edit4 = edit("Edit4", 280, 152, 121);
  label("主送单位：", 16, 196);
  Edit5 = edit("Edit5", 104, 192, 297);
  label("文件标题：", 16, 230);
  Memo1 = memo("Memo1", 104, 224);

  label("条码制作日期*：", 16, 276);
  Edit9 = edit("Edit9", 104, 272, 97);
  label("发布层次：", 224, 276);
  ComboBox3 = combo("ComboBox3", 280, 272, 121);
  // Items are only offered here. ComboBox3 has no key filter, so any text can be typed, and only
  // the length check limits it.
  AddItems(ComboBox3, ReleaseLevelItemsUtf8);

  label("条码制作单位*：", 16, 308);
  Edit8 = edit("Edit8", 104, 304, 297);
  label("自定义字段：", 16, 340);
  Memo2 = memo("Memo2", 104, 336);

  // The expected form of each checked field, shown while it is empty.
  Edit1->setPlaceholderText(U("8至20位字母数字"));
  Edit7->setPlaceholderText(U("8位数字"));
  Edit9->setPlaceholderText(U("8位数字"));
  Edit4->setPlaceholderText(U("不超过15个汉字"));
  Edit6->setPlaceholderText(U("不超过2个汉字"));
  Edit8->setPlaceholderText(U("不超过10个汉字"));
  ComboBox3->lineEdit()->setPlaceholderText(U("不超过4个汉字"));

  // Below the group box's visible area: it only builds the symbol.
  PDF417BarcodeControl1 = new TPDF417BarcodeControl(GroupBox1);
  PDF417BarcodeControl1->setObjectName("PDF417BarcodeControl1");
  PDF417BarcodeControl1->move(16, 400);

  BitBtn1 = new QPushButton(U(kWordCaption), Panel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  BitBtn1->setGeometry(16, 408, 105, 30);
  BitBtn2 = new QPushButton(U("<< 上一步"), Panel1);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setGeometry(216, 408, 105, 30);
  BitBtn3 = new QPushButton(U("下一步 >>"), Panel1);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setGeometry(336, 408, 105, 30);
  // Return or Enter pressed in the dialog triggers this button.
  BitBtn3->setDefault(true);

  MultiLineFieldsPassTab(this);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

  // The typing filter of the barcode number, and the two boxes that are
  // chosen from their lists only. No input method may bypass them.
  for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2),
                     static_cast<QWidget*>(ComboBox1->lineEdit()), static_cast<QWidget*>(ComboBox2->lineEdit())}) {
    w->installEventFilter(this);
    w->setAttribute(Qt::WA_InputMethodEnabled, false);
  }
  // With no context menu on the pick-only boxes, paste cannot bring in text either.
  for (QComboBox* box : {ComboBox1, ComboBox2}) box->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

void TForm2d::Fill(const BarcodePrefill& prefill) {
  const BarcodeRecord record = InitialBarcodeRecord(prefill, session_.settingsPath);

  // Kept apart from Edit1: StoreConfirmedBarcode compares the final number with it to tell an
  // untouched proposal from a typed one.
  proposedNumber_ = prefill.number;
  // Set only when the run's warnings were already accepted; otherwise every character beyond GBK
  // is reported.
  if (prefill.outsideGbkAccepted) acceptedCharacters_ = record;
  Edit1->setText(FromGbk(record.number));
  Edit2->setText(FromGbk(record.issuer));
  Edit3->setText(FromGbk(record.kind));
  Edit4->setText(FromGbk(record.documentNumber));
  Edit5->setText(FromGbk(record.recipients));
  Memo1->setPlainText(FromGbk(record.title));
  ComboBox1->setEditText(FromGbk(record.secrecy));
  Edit6->setText(FromGbk(record.period));
  ComboBox2->setEditText(FromGbk(record.urgency));
  Edit7->setText(FromGbk(record.date));
  Edit8->setText(FromGbk(record.maker));
  Edit9->setText(FromGbk(record.makeDate));
  ComboBox3->setEditText(FromGbk(record.releaseLevel));
  // Shows each line edit from its first character when the text is longer than the field.
  for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9}) e->setCursorPosition(0);
}

// Reads the controls afresh on each call, so checks, payload and the returned record all see the
// current text.
BarcodeRecord TForm2d::Record() const {
  BarcodeRecord r;
  r.number = ToGbk(Edit1->text());
  r.issuer = ToGbk(Edit2->text());
  r.kind = ToGbk(Edit3->text());
  r.documentNumber = ToGbk(Edit4->text());
  r.recipients = ToGbk(Edit5->text());
  r.title = MemoText(Memo1);
  r.secrecy = ToGbk(ComboBox1->currentText());
  r.period = ToGbk(Edit6->text());
  r.urgency = ToGbk(ComboBox2->currentText());
  r.date = ToGbk(Edit7->text());
  r.releaseLevel = ToGbk(ComboBox3->currentText());
  r.maker = ToGbk(Edit8->text());
  r.makeDate = ToGbk(Edit9->text());
  r.custom = MemoText(Memo2);
  return r;
}

void TForm2d::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shows coming from the window system, such as a restore after minimising, keep the caption and
  // position; only the program's own show sets them.
  if (event->spontaneous()) return;
  const IniFile settings(session_.settingsPath);
  // The caption chosen here also decides, in Preview, which word processor opens the preview.
  const bool wps = settings.ReadString(profile::ActiveProfileName(settings), "wwww", "") == "wps";
  BitBtn1->setText(U(wps ? kWpsCaption : kWordCaption));
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

bool TForm2d::eventFilter(QObject* watched, QEvent* event) {
  const bool number = watched == Edit1;
  const bool pickOnly = !number;  // only these five widgets are watched
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      // Keys that the dialog handles; they type nothing.
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        // These keys are not filtered, so the dialog can still move focus, accept or reject.
        return false;
      case Qt::Key_Delete:
        // Delete may edit the number but is swallowed in the pick-only boxes.
        return pickOnly;
      default:
        break;
    }
    const QString text = key->text();
    // Keys with no text, such as arrows and function keys, pass in every watched widget.
    if (text.isEmpty()) return false;  // cursor and function keys
    if (pickOnly) return true;
    for (QChar c : text)
      if (!IsBarcodeNumberCharacter(c)) return true;
    return false;
  }
  if (event->type() == QEvent::InputMethod) {
    auto* input = static_cast<QInputMethodEvent*>(event);
    // Composed text is dropped even if an input method reaches the widget despite the disabled
    // attribute.
    if (!input->commitString().isEmpty() || !input->preeditString().isEmpty()) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TForm2d::SetMarked(QWidget* control, bool marked) {
  if (!marked) {
    // A default palette returns the control to the application's colours.
    control->setPalette(QPalette());
    return;
  }
  // Black text on the red mark, and a dark red selection with white text:
  // the text stays readable while it is marked.
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, MarkColour());
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::PlaceholderText}) palette.setColor(role, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(0x80, 0x00, 0x00));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  control->setPalette(palette);
}

bool TForm2d::Check() {
  // Earlier marks are cleared first so that only the current failure shows. ComboBox1 and
  // ComboBox2 are left out because no check names them.
  for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit2, Edit3, Edit4, Edit5, Memo1, Edit6, Edit7, Edit8,
                                                    Edit9, ComboBox3, Memo2})
    SetMarked(w, false);
  const std::optional<BarcodeCheckFailure> failure = CheckBarcodeRecord(Record());
  if (!failure) return true;
  // The failure names a control by object name, which is looked up among the group box's children.
  QWidget* control = GroupBox1->findChild<QWidget*>(QString::fromLatin1(failure->control));
  if (control) {
    SetMarked(control, true);
    control->setFocus(Qt::OtherFocusReason);
  }
  ShowMessage(QString::fromStdString(failure->message));
  return false;
}

void TForm2d::BuildSymbol() {
  PDF417BarcodeControl1->ClearLines();
  PDF417BarcodeControl1->AddLine(BarcodePayload(Record()));
  // The picture goes to the clipboard because the preview document pastes it from there.
  QGuiApplication::clipboard()->setImage(PDF417BarcodeControl1->GetPrintBitmap());
}

// Turns an exception from `work` into a message box. A document that could not be shown gets the
// not-opened message with its path; that handler is tried before the general std::exception one.
void TForm2d::Guarded(void (TForm2d::*work)()) {
  try {
    (this->*work)();
  } catch (const wp::DocumentNotShown& notShown) {
    ShowFileNotOpenedMessage(this, U("条码预览文档"), QString::fromStdString(notShown.Path()));
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()));
  }
}

void TForm2d::BitBtn1Click() { Guarded(&TForm2d::Preview); }

void TForm2d::BitBtn2Click() {
  // Marked as not confirmed so that ShowBarcodeWindow returns nothing.
  confirmed_ = false;
  reject();
}

void TForm2d::BitBtn3Click() { Guarded(&TForm2d::Confirm); }

void TForm2d::Preview() {
  // The order matters for the picture to appear: check first, then put the symbol on the
  // clipboard, then open the document that pastes it.
  if (!Check()) return;
  BuildSymbol();
  OpenPreview(Record(), BitBtn1->text() != U(kWordCaption));
  // After the preview opens, both the dialog and the window that owns it are minimised.
  MinimiseProgram();
}

bool TForm2d::GoOnDespiteCharacters() {
  const std::optional<BarcodeCharacterWarning> warning =
      CharactersOutsideGbkWarning(Record(), acceptedCharacters_ ? &*acceptedCharacters_ : nullptr);
  if (!warning) return true;
  // No is the default answer; choosing it moves focus to the first reported field.
  if (AskToGoOn(QString::fromStdString(warning->message + "\n\n仍然继续吗？选择“否”返回修改。"))) return true;
  if (QWidget* control = GroupBox1->findChild<QWidget*>(QString::fromLatin1(warning->control)))
    control->setFocus(Qt::OtherFocusReason);
  return false;
}

void TForm2d::Confirm() {
  // A failed check or a declined warning leaves the dialog open and stores nothing.
  if (!Check() || !GoOnDespiteCharacters()) return;
  // The proposed number may have been issued by another run meanwhile: the
  // number issued then is the next free one, and the symbol carries it.
  const std::string issued = StoreConfirmedBarcode(session_.settingsPath, proposedNumber_, Record());
  // The issued number replaces the typed one, so the symbol built next and the record
  // ShowBarcodeWindow returns both carry it.
  Edit1->setText(FromGbk(issued));
  BuildSymbol();
  confirmed_ = true;
  accept();
}

void TForm2d::ShowMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok, this);
  box.exec();
}

bool TForm2d::AskToGoOn(const QString& text) {
  QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text, QMessageBox::Yes | QMessageBox::No, this);
  // No is the default so that an accidental Enter does not go on.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void TForm2d::ReportError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, this);
  box.exec();
}

void TForm2d::OpenPreview(const BarcodeRecord& record, bool wps) { ShowBarcodePreview(record, wps, session_.opener); }

void TForm2d::MinimiseProgram() {
  // The owner's top-level window is minimised as well as the dialog.
  if (QWidget* owner = parentWidget()) owner->window()->showMinimized();
  showMinimized();
}

std::optional<BarcodeRecord> ShowBarcodeWindow(const Session& session, QWidget* owner, const BarcodePrefill& prefill) {
  TForm2d form(session, owner, prefill);
  // Modal. The form outlives exec, so its controls can still be read below.
  form.exec();
  // The record is read from the controls after the dialog has closed, so it holds the issued
  // number that Confirm wrote into Edit1.
  if (!form.Confirmed()) return std::nullopt;
  return form.Record();
}

std::optional<BarcodeRecord> WhileTransparent(QWidget* mainWindow,
                                              const std::function<std::optional<BarcodeRecord>()>& confirm) {
  // Opaque again however the window ends, an error included.
  struct Transparent {
    QWidget* window;
    explicit Transparent(QWidget* w) : window(w) {
      // Opacity 0 hides the main window while it still exists as the dialog's owner; a null window
      // is skipped.
      if (window) window->setWindowOpacity(0);
    }
    ~Transparent() {
      if (window) window->setWindowOpacity(1);
    }
  } transparent(mainWindow);
  // The destructor of `transparent` restores opacity 1 whether confirm returns or throws.
  return confirm();
}

std::optional<BarcodeRecord> ConfirmBarcodeInWindow(const Session& session, QWidget* mainWindow,
                                                    const BarcodePrefill& prefill) {
  // The main window is both the one made transparent and the dialog's owner.
  return WhileTransparent(mainWindow, [&] { return ShowBarcodeWindow(session, mainWindow, prefill); });
}
