/*
 * Builds the "选择发送单位" dialog. Memo1 holds the recipients being composed. ListBox1 shows the
 * predefined units from the session's ".fs" pick list. Memo2 is an editing copy of the selected
 * entry. Choosing an entry fills Memo2 and enables "<<", which appends the entry to Memo1. "新增",
 * "删除" and "修改" change the list, and each one saves the whole list at once through `SaveList`. The
 * dialog's OK or Cancel result does not affect that file.
 */
#include "lists/recipientchooserwindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "lists/picklist.h"
#include "widgets/fieldkeys.h"
#include "lists/recipients.h"
#include "widgets/errorbox.h"
#include "platform/qtext.h"
#include "session/session.h"

TForm21::TForm21(const Session& session, QWidget* owner)
    : QDialog(owner, Qt::Tool), listPath_(session.settingsPath + ".fs") {
  setObjectName("Form21");
  setWindowTitle("选择发送单位");
  Label1 = new QLabel("发送单位如下：", this);
  Label1->setObjectName("Label1");
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Label2 = new QLabel("预定义的常用发送单位名称：", this);
  Label2->setObjectName("Label2");
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  Button1 = new QPushButton("<<", this);
  Button1->setObjectName("Button1");
  Button1->setToolTip("添加为发送单位");
  // "<<" stays disabled until an entry has first been chosen; after that, `Button1Click` checks
  // the selection itself.
  Button1->setEnabled(false);
  GroupBox1 = new QGroupBox("编辑选中项目", this);
  GroupBox1->setObjectName("GroupBox1");
  Memo2 = new QPlainTextEdit(GroupBox1);
  Memo2->setObjectName("Memo2");
  // Memo2 starts as a small box, and an always-visible scroll bar shows when it holds more lines
  // than fit.
  Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Button6 = new QPushButton("修改", GroupBox1);
  Button6->setObjectName("Button6");
  Button2 = new QPushButton("新增", this);
  Button2->setObjectName("Button2");
  Button2->setToolTip("新增一个项目");
  Button3 = new QPushButton("删除", this);
  Button3->setObjectName("Button3");
  Button3->setToolTip("删除选定的项目");
  Button5 = new QPushButton("确定", this);
  Button5->setObjectName("Button5");
  Button5->setDefault(true);
  Button4 = new QPushButton("取消", this);
  Button4->setObjectName("Button4");
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);

  QFontMetrics fm(font());
  const int cjk = fm.horizontalAdvance(QChar(0x4E2D));
  Memo1->setMinimumSize(cjk * 13, fm.lineSpacing() * 7);
  Memo2->setMinimumSize(cjk * 12, fm.lineSpacing() * 3);
  ListBox1->setMinimumSize(cjk * 14, fm.lineSpacing() * 13);

  auto* groupLayout = new QVBoxLayout(GroupBox1);
  groupLayout->addWidget(Memo2, 1);
  groupLayout->addWidget(Button6, 0, Qt::AlignRight);

  auto* left = new QVBoxLayout;
  left->addWidget(Label1);
  left->addWidget(Memo1, 3);
  left->addWidget(GroupBox1, 2);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  middle->addWidget(Button1);
  middle->addStretch();
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(Button2);
  listButtons->addWidget(Button3);
  listButtons->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(Label2);
  right->addWidget(ListBox1, 1);
  right->addLayout(listButtons);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(middle);
  top->addLayout(right, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(Button5);
  bottom->addWidget(Button4);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(bevel);
  layout->addLayout(bottom);

  MultiLineFieldsPassTab(this);
  connect(ListBox1, &QListWidget::itemClicked, this, &TForm21::ListBox1Click);
  // A selection moved with the keyboard is a selection too: "修改" must
  // work on the entry shown in the editing copy.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm21::ListBox1Click);
  // A double-click adds the entry to the recipients just as "<<" does.
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm21::Button1Click);
  connect(Button1, &QPushButton::clicked, this, &TForm21::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm21::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm21::Button3Click);
  connect(Button6, &QPushButton::clicked, this, &TForm21::Button6Click);
  connect(Button5, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button4, &QPushButton::clicked, this, &QDialog::reject);

  // A list that cannot be read is reported, and the list box starts empty.
  ReportErrors(owner, [this] {
    for (const auto& entry : LoadPickList(listPath_)) ListBox1->addItem(FromGbk(entry));
  });
}

void TForm21::ListBox1Click() {
  QListWidgetItem* item = ListBox1->currentItem();
  // `currentItem` can remain after its selection is cleared, so the item must also be selected.
  if (!item || !item->isSelected()) return;
  Memo2->setPlainText(item->text());
  Button1->setEnabled(true);
}

void TForm21::Button1Click() {
  QListWidgetItem* item = ListBox1->currentItem();
  if (!item || !item->isSelected()) return;
  // Memo1's text and the entry go to code page 936 for `AppendRecipient`, and the result is
  // converted back for display.
  Memo1->setPlainText(FromGbk(AppendRecipient(ToGbk(Memo1->toPlainText()), ToGbk(item->text()))));
}

void TForm21::Button2Click() {
  QInputDialog input(this);
  input.setObjectName("InputBox");
  input.setWindowTitle("预定义常用发送单位");
  input.setLabelText("请输入单位名称(多单位用标点隔开)：             ");
  input.setTextValue(QString());
  // The maximum length limits typing, and `left(255)` below caps the text even when no line edit
  // is found.
  if (auto* edit = input.findChild<QLineEdit*>()) edit->setMaxLength(255);
  // "多单位用标点隔开": each unit becomes an entry of its own.
  if (input.exec() == QDialog::Accepted)
    for (const std::string& unit : SplitUnits(ToGbk(input.textValue().left(255)))) ListBox1->addItem(FromGbk(unit));
  // `SaveList` runs even after Cancel, which then rewrites the list with the same entries.
  SaveList();
}

void TForm21::Button3Click() {
  QListWidgetItem* item = ListBox1->currentItem();
  if (item && item->isSelected()) delete ListBox1->takeItem(ListBox1->row(item));
  // Clearing the selection and the current item makes "<<" and "修改" do nothing until another entry
  // is chosen.
  ListBox1->clearSelection();
  ListBox1->setCurrentItem(nullptr);
  SaveList();
}

void TForm21::Button6Click() {
  // Without a selection there is nothing to replace.
  QListWidgetItem* item = ListBox1->currentItem();
  if (!item || !item->isSelected()) return;
  // The entry takes Memo2's text as it stands, line breaks included.
  item->setText(Memo2->toPlainText());
  SaveList();
}

void TForm21::SaveList() {
  PickList entries;
  // Entries are saved in the list box's order, each converted to code page 936, and a failed save
  // is reported against this dialog.
  for (int i = 0; i < ListBox1->count(); ++i) entries.push_back(ToGbk(ListBox1->item(i)->text()));
  ReportErrors(this, [&] { SavePickList(listPath_, entries); });
}
