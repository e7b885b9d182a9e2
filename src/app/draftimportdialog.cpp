#include "app/draftimportdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "generation/runprofile.h"
#include "platform/qtext.h"
#include "session/session.h"
#include "settings/inifile.h"
#include "widgets/errorbox.h"

TDraftImportDialog::TDraftImportDialog(const draft::DraftImport& result, const QString& path, QWidget* parent)
    : QDialog(parent) {
  setObjectName("TDraftImportDialog");
  setWindowTitle("导入公文");
  LabelFile = new QLabel(QString("从“%1”识别出以下各项。导入后表单中的这些项目将被替换，其余项目不变；导入后可“撤销导入”。").arg(path), this);
  LabelFile->setWordWrap(true);

  TableFields = new QTableWidget(static_cast<int>(result.placed.size()), 4, this);
  TableFields->setObjectName("TableFields");
  TableFields->setHorizontalHeaderLabels({"行", "项目", "内容", "原文"});
  TableFields->verticalHeader()->hide();
  TableFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TableFields->setSelectionBehavior(QAbstractItemView::SelectRows);
  TableFields->setWordWrap(false);
  int row = 0;
  for (const draft::PlacedLine& line : result.placed) {
    const QString cells[] = {QString::number(line.line), QString::fromStdString(draft::FieldLabel(line.field)),
                             line.value.empty() ? QString("（跳过）") : QString::fromStdString(line.value),
                             QString::fromStdString(line.source)};
    for (int column = 0; column < 4; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      item->setToolTip(cells[column]);
      TableFields->setItem(row, column, item);
    }
    ++row;
  }
  TableFields->resizeColumnsToContents();
  TableFields->horizontalHeader()->setStretchLastSection(true);
  for (int column = 2; column < 4; ++column)
    TableFields->setColumnWidth(column, std::min(TableFields->columnWidth(column), fontMetrics().horizontalAdvance(QString(18, QChar(0x4E00)))));

  MemoWarnings = new QPlainTextEdit(this);
  MemoWarnings->setObjectName("MemoWarnings");
  MemoWarnings->setReadOnly(true);
  QStringList warnings;
  for (const std::string& warning : result.warnings) warnings << QString::fromStdString(warning);
  MemoWarnings->setPlainText(warnings.isEmpty() ? QString("没有需要提醒的地方。") : warnings.join('\n'));
  MemoWarnings->setMaximumHeight(fontMetrics().lineSpacing() * 6);

  ButtonImport = new QPushButton("导入", this);
  ButtonImport->setObjectName("ButtonImport");
  ButtonImport->setDefault(true);
  ButtonCancel = new QPushButton("取消", this);
  ButtonCancel->setObjectName("ButtonCancel");
  connect(ButtonImport, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelFile);
  layout->addWidget(TableFields, 1);
  layout->addWidget(new QLabel("提醒：", this));
  layout->addWidget(MemoWarnings);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonImport);
  buttons->addWidget(ButtonCancel);
  layout->addLayout(buttons);
  resize(fontMetrics().horizontalAdvance(QString(60, QChar(0x4E00))), fontMetrics().lineSpacing() * 34);
}

std::optional<DocumentRequest> AskDraftImport(QWidget* parent, const Session& session, const DocumentRequest& form,
                                              const QString& path, const QDate& today) {
  std::optional<draft::DraftImport> result;
  const bool read = ReportErrors(parent, [&] {
    const draft::Draft text = draft::ReadDraft(ToFileSystemPath(path));
    draft::ProfileNames names;
    const RunProfile profile = ReadRunProfile(IniFile(session.settingsPath), session.fontNames);
    if (!profile.IsUnset()) names = {profile.name, profile.printingAuthority};
    result = draft::RecogniseDraft(text, form, names, {today.year(), today.month(), today.day()});
  });
  if (!read || !result) return std::nullopt;
  TDraftImportDialog dialog(*result, path, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return result->request;
}

TDroppedFileDialog::TDroppedFileDialog(const QString& path, QWidget* parent) : QDialog(parent) {
  setObjectName("TDroppedFileDialog");
  setWindowTitle("导入文件");
  auto* question = new QLabel(
      QString("如何导入“%1”？\n\n作为公文导入：识别标题、主送、正文、落款等各项，填入表单。\n作为正文导入：文件的文字全部放入正文。")
          .arg(path),
      this);
  question->setWordWrap(true);
  ButtonDraft = new QPushButton("作为公文导入", this);
  ButtonDraft->setObjectName("ButtonDraft");
  ButtonDraft->setDefault(true);
  ButtonBody = new QPushButton("作为正文导入", this);
  ButtonBody->setObjectName("ButtonBody");
  ButtonCancel = new QPushButton("取消", this);
  ButtonCancel->setObjectName("ButtonCancel");
  connect(ButtonDraft, &QPushButton::clicked, this, [this] {
    choice_ = DroppedFileUse::Draft;
    accept();
  });
  connect(ButtonBody, &QPushButton::clicked, this, [this] {
    choice_ = DroppedFileUse::Body;
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(question);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {ButtonDraft, ButtonBody, ButtonCancel}) buttons->addWidget(b);
  layout->addLayout(buttons);
}

DroppedFileUse AskDroppedFileUse(QWidget* parent, const QString& path) {
  TDroppedFileDialog dialog(path, parent);
  dialog.exec();
  return dialog.Choice();
}
