/*
 * Edits a pick-list file as plain text, one entry per line. The constructor fills the memo from
 * the file at `path_`. "确定" splits the memo back into lines, converts them to code page 936 and
 * saves them. `TForm18` and `TForm20` differ only in the file's suffix and the captions.
 */
#include "lists/listeditorwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "lists/picklist.h"
#include "widgets/fieldkeys.h"
#include "widgets/errorbox.h"
#include "platform/memolines.h"
#include "platform/qtext.h"
#include "session/session.h"

TListEditor::TListEditor(QWidget* owner, std::string path, const QString& caption, const QString& prompt)
    : QDialog(owner, Qt::Tool), path_(std::move(path)) {
  setWindowTitle(caption);
  Label1 = new QLabel(prompt, this);
  Label1->setObjectName("Label1");
  Label2 = new QLabel("(以行为单位分隔)", this);
  Label2->setObjectName("Label2");
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Button1 = new QPushButton("确定", this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  Button2 = new QPushButton("取消", this);
  Button2->setObjectName("Button2");

  QFontMetrics fm(font());
  // The memo's minimum size is about twelve CJK characters wide and fourteen lines high, measured
  // in the dialog's font.
  Memo1->setMinimumSize(fm.horizontalAdvance(QString(12, QChar(0x4E2D))), fm.lineSpacing() * 14);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  MultiLineFieldsPassTab(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addWidget(Memo1, 1);
  layout->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &TListEditor::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  // Errors are reported against the owner, and the memo stays empty when loading fails.
  ReportErrors(owner, [this] {
    QStringList lines;
    for (const auto& entry : LoadPickList(path_)) lines << FromGbk(entry);
    // Every entry ends with a line break, as in the file.
    Memo1->setPlainText(lines.isEmpty() ? QString() : MemoText(lines) + "\n");
  });
}

void TListEditor::Button1Click() {
  ReportErrors(this, [this] {
    PickList entries;
    // Entries come from the memo's lines as `MemoLines` splits them.
    for (const QString& line : MemoLines(Memo1->toPlainText())) entries.push_back(ToGbk(line));
    SavePickList(path_, entries);
  });
  // `accept` runs after `ReportErrors` returns, whether or not the save succeeded.
  accept();
}

TForm18::TForm18(const Session& session, QWidget* owner)
    : TListEditor(owner, session.settingsPath + ".jg", "常用机关代字设置", "请输入常用机关代字：") {
  setObjectName("Form18");
}

TForm20::TForm20(const Session& session, QWidget* owner)
    : TListEditor(owner, session.settingsPath + ".qf", "常用签发人设置", "请输入常用签发人姓名：") {
  setObjectName("Form20");
}
