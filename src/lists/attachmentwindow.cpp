/*
 * Builds the "添加附件" dialog and moves attachment data between it and `AttachmentSlots`. Slots 1 to
 * 3 sit in a grid directly on Panel1. Slots 4 to 10 sit in `moreSlots_`, which starts hidden and
 * is shown or hidden by SpeedButton1. Panel1 lives in a scroll area above the button bar, so any
 * change in its height goes through `FitToScreen`, which resizes the window inside the screen. On
 * the first show the window is also centred on its owner.
 */
#include "lists/attachmentwindow.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/filedialogs.h"
#include "widgets/textdrop.h"
#include "widgets/buttonkeys.h"
#include "platform/qtext.h"
#include "widgets/screenfit.h"

namespace {
const QString kExpand = "↓展开↓";
const QString kCollapse = "↑收回↑";
// The file dialog's filter: Word documents, text documents, all files.
const QString kFilter = "Word文档 (*.doc *.docx);;文本文档 (*.txt);;所有文件 (*)";
}  // namespace

TForm5::TForm5(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint) {
  setObjectName("Form5");
  setWindowTitle("添加附件");
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  moreSlots_ = new QWidget(Panel1);

  QFontMetrics fm(font());
  // The width of one CJK character sets the name fields' width, so the sizes follow the font.
  const int cjk = fm.horizontalAdvance(QChar(0x4E2D));
  auto* firstSlots = new QGridLayout;
  auto* otherSlots = new QGridLayout(moreSlots_);
  otherSlots->setContentsMargins(0, 0, 0, 0);
  for (int k = 0; k < kAttachmentSlots; ++k) {
    QWidget* host = k < 3 ? Panel1 : moreSlots_;
    QGridLayout* grid = k < 3 ? firstSlots : otherSlots;
    // Each slot takes two grid rows: the name row and the path row. For example, k = 4 is the
    // second slot in `otherSlots` and gets rows 2 and 3.
    int row = (k < 3 ? k : k - 3) * 2;
    names[k] = new QLineEdit(host);
    names[k]->setObjectName(QString("e%1").arg(k + 1));
    names[k]->setMinimumWidth(cjk * 18);
    paths[k] = new QLineEdit(host);
    // "e%1%1" gives e11 through e99 for k = 0 to 8; k = 9 would give "e1010", so it is named
    // explicitly.
    paths[k]->setObjectName(k == 9 ? QString("e100") : QString("e%1%1").arg(k + 1));
    // Paths change only through the file dialog, "清除" or a text drop.
    paths[k]->setReadOnly(true);
    browse[k] = new QPushButton("...", host);
    browse[k]->setObjectName(QString("Button%1").arg(k + 1));
    int side = paths[k]->sizeHint().height();
    // The button is square at the path field's height, unless the "..." caption needs more width.
    browse[k]->setFixedSize(qMax(side, fm.horizontalAdvance("...") + 12), side);
    clear[k] = new QPushButton("清除", host);
    clear[k]->setObjectName(QString("Clear%1").arg(k + 1));
    clear[k]->setToolTip(QString("移除附件%1（名称和文件）").arg(k + 1));
    // As high as its caption needs, which may be more than the path field.
    clear[k]->setFixedHeight(qMax(side, clear[k]->minimumSizeHint().height()));
    auto* nameLabel = new QLabel(QString("附件%1：").arg(k + 1), host);
    nameLabel->setBuddy(names[k]);
    auto* pathLabel = new QLabel("路径：", host);
    grid->addWidget(nameLabel, row, 0);
    grid->addWidget(names[k], row, 1, 1, 3);
    grid->addWidget(pathLabel, row + 1, 0, Qt::AlignRight);
    grid->addWidget(paths[k], row + 1, 1);
    grid->addWidget(browse[k], row + 1, 2);
    grid->addWidget(clear[k], row + 1, 3);
    // A little air between the slotValues.
    grid->setRowMinimumHeight(row + 1, side + fm.height() / 2);
    // Each lambda captures its own k, so a button acts on its own slot.
    connect(browse[k], &QPushButton::clicked, this, [this, k] { BrowseClick(k); });
    connect(clear[k], &QPushButton::clicked, this, [this, k] { ClearClick(k); });
  }
  // Both grids keep the same column widths.
  const int labelWidth = fm.horizontalAdvance("附件10：") + 4;
  // Both columns take the width of the widest label, "附件10：", so the labels and fields of the two
  // grids line up.
  firstSlots->setColumnMinimumWidth(0, labelWidth);
  otherSlots->setColumnMinimumWidth(0, labelWidth);
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->addLayout(firstSlots);
  panelLayout->addWidget(moreSlots_);
  panelLayout->addStretch();

  Panel2 = new QFrame(this);
  Panel2->setObjectName("Panel2");
  SpeedButton1 = new QToolButton(Panel2);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setText(kExpand);
  Button11 = new QPushButton("确定", Panel2);
  Button11->setObjectName("Button11");
  Button11->setDefault(true);
  Button12 = new QPushButton("取消", Panel2);
  Button12->setObjectName("Button12");
  auto* bar = new QHBoxLayout(Panel2);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(SpeedButton1);
  bar->addStretch();
  bar->addWidget(Button11);
  bar->addWidget(Button12);

  // The slots scroll when the screen is too small for them; the bar with
  // the buttons always stays in view.
  panelLayout->setSizeConstraint(QLayout::SetFixedSize);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setWidgetResizable(true);
  ScrollBox1->setWidget(Panel1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ScrollBox1, 1);
  layout->addWidget(Panel2);

  // Name, path, browse and clear buttons of each slot in turn, then the bar.
  QWidget* previous = nullptr;
  for (int k = 0; k < kAttachmentSlots; ++k) {
    for (QWidget* w : {static_cast<QWidget*>(names[k]), static_cast<QWidget*>(paths[k]),
                       static_cast<QWidget*>(browse[k]), static_cast<QWidget*>(clear[k])}) {
      if (previous) setTabOrder(previous, w);
      previous = w;
    }
  }
  setTabOrder(previous, Button11);
  setTabOrder(Button11, Button12);

  connect(SpeedButton1, &QToolButton::clicked, this, &TForm5::SpeedButton1Click);
  connect(Button11, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button12, &QPushButton::clicked, this, &QDialog::reject);
  // The dialog opens collapsed, which matches SpeedButton1's initial "↓展开↓" text.
  moreSlots_->setVisible(false);
  FocusedButtonsTakeEnter(this);
  // A text dropped on a field replaces it, the path fields included.
  InstallTextDrop(Panel1);
}

void TForm5::SetSlots(const AttachmentSlots& slotValues) {
  for (int k = 0; k < kAttachmentSlots; ++k) {
    // Names are stored in code page 936 and paths in file-system bytes; each field is converted to
    // and from its own encoding.
    names[k]->setText(FromGbk(slotValues.names[k]));
    paths[k]->setText(FromFileSystemPath(slotValues.paths[k]));
  }
}

AttachmentSlots TForm5::Slots() const {
  AttachmentSlots slotValues;
  for (int k = 0; k < kAttachmentSlots; ++k) {
    slotValues.names[k] = ToGbk(names[k]->text());
    slotValues.paths[k] = ToFileSystemPath(paths[k]->text());
  }
  return slotValues;
}

// `isHidden` reflects the explicit show or hide, even while the dialog itself is not on screen;
// `isVisible` would be false then.
bool TForm5::Expanded() const { return !moreSlots_->isHidden(); }

void TForm5::BrowseClick(int k) {
  const QString file = ChooseFileToOpen(this, QString("选择附件%1的文件").arg(k + 1), kFilter);
  // An empty result means the dialog was cancelled, and the slot is left as it was.
  if (file.isEmpty()) return;
  paths[k]->setText(file);
  // An attachment without a name would not be one: it takes the file's.
  if (names[k]->text().trimmed().isEmpty())
    names[k]->setText(FromFileSystemPath(NameFromFilePath(ToFileSystemPath(file))));
}

void TForm5::ClearClick(int k) {
  names[k]->clear();
  paths[k]->clear();
}

void TForm5::SpeedButton1Click() {
  // The button's text is the only record of the expanded state.
  bool expand = SpeedButton1->text() == kExpand;
  SpeedButton1->setText(expand ? kCollapse : kExpand);
  moreSlots_->setVisible(expand);
  FitToScreen();
}

void TForm5::FitToScreen() {
  // The window takes its new height at once, inside the screen.
  Panel1->layout()->activate();
  const QMargins margins = layout()->contentsMargins();
  const QSize panel = Panel1->sizeHint();
  const QSize bar = Panel2->sizeHint();
  // The wanted size is the wider of the panel and the bar plus the side margins, and their two
  // heights plus spacing and the top and bottom margins.
  const QSize wanted(std::max(panel.width(), bar.width()) + margins.left() + margins.right(),
                     panel.height() + layout()->spacing() + bar.height() + margins.top() + margins.bottom());
  FitWindowToScreen(this, wanted);
}

void TForm5::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // `placed_` limits sizing and centring to the first show; later shows keep the position the user
  // left.
  if (!placed_) {
    placed_ = true;
    FitToScreen();
    // Centred on the main window, then inside the screen.
    if (QWidget* owner = parentWidget())
      move(owner->window()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    KeepWindowOnScreen(this);
  }
}
