#include "register/registerwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include "widgets/errorbox.h"
#include "widgets/filedialogs.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

std::string VoidedMessage(const reg::Entry& e) {
  return e.documentNumber + "《" + e.title + "》已于 " + e.statusAt + " 作废（" + e.statusReason + "），";
}

// Sorts by a number where the column holds one (登记号, 发文序号).
class NumberItem : public QTableWidgetItem {
 public:
  using QTableWidgetItem::QTableWidgetItem;
  bool operator<(const QTableWidgetItem& other) const override {
    bool a = false, b = false;
    const qlonglong x = text().toLongLong(&a), y = other.text().toLongLong(&b);
    if (a && b) return x < y;
    if (a != b) return a;
    return text() < other.text();
  }
};

}  // namespace

const std::vector<RegisterColumn>& RegisterColumns() {
  static const std::vector<RegisterColumn> columns = {
      {"登记号", [](const reg::Entry& e) { return std::to_string(e.id); }},
      {"登记时间", [](const reg::Entry& e) { return e.createdAt; }},
      {"发文字号", [](const reg::Entry& e) { return e.documentNumber; }},
      {"状态", [](const reg::Entry& e) { return reg::StatusText(e); }},
      {"标题", [](const reg::Entry& e) { return e.title; }},
      {"修改", [](const reg::Entry& e) {
         return e.revisions ? "修改 " + std::to_string(e.revisions) + " 次（最近 " + e.revisedAt + "）" : std::string();
       }},
      {"机关代字", [](const reg::Entry& e) { return e.agencyCode; }},
      {"年份", [](const reg::Entry& e) { return e.year; }},
      {"发文序号", [](const reg::Entry& e) { return e.serial; }},
      {"密级", [](const reg::Entry& e) { return e.secrecy; }},
      {"紧急程度", [](const reg::Entry& e) { return e.urgency; }},
      {"主送", [](const reg::Entry& e) { return e.mainRecipients; }},
      {"抄送", [](const reg::Entry& e) { return e.copyRecipients; }},
      {"份数", [](const reg::Entry& e) { return e.copies; }},
      {"条码编号", [](const reg::Entry& e) { return e.barcodeNumber.value_or(""); }},
      {"发文机关", [](const reg::Entry& e) { return e.profile; }},
      {"文档位置", [](const reg::Entry& e) { return e.outputPath; }},
  };
  return columns;
}

RegisterWindow::RegisterWindow(QWidget* parent, std::unique_ptr<reg::Register> documentRegister, Remake remake)
    : QDialog(parent), register_(std::move(documentRegister)), remake_(std::move(remake)) {
  setObjectName("RegisterWindow");
  setWindowTitle(QStringLiteral("发文登记"));
  resize(960, 560);

  SearchEdit = new QLineEdit(this);
  SearchEdit->setObjectName("SearchEdit");
  SearchEdit->setPlaceholderText(QStringLiteral("标题或发文字号"));
  SearchEdit->setClearButtonEnabled(true);
  const QDate today = QDate::currentDate();
  FromCheck = new QCheckBox(QStringLiteral("从"), this);
  FromCheck->setObjectName("FromCheck");
  FromDate = new QDateEdit(today.addMonths(-1), this);
  FromDate->setObjectName("FromDate");
  ToCheck = new QCheckBox(QStringLiteral("到"), this);
  ToCheck->setObjectName("ToCheck");
  ToDate = new QDateEdit(today, this);
  ToDate->setObjectName("ToDate");
  for (QDateEdit* d : {FromDate, ToDate}) {
    d->setDisplayFormat("yyyy-MM-dd");
    d->setCalendarPopup(true);
  }
  CodeBox = new QComboBox(this);
  CodeBox->setObjectName("CodeBox");
  CodeBox->setMinimumContentsLength(8);

  Table = new QTableWidget(this);
  Table->setObjectName("Table");
  Table->setColumnCount(static_cast<int>(RegisterColumns().size()));
  QStringList headers;
  for (const RegisterColumn& c : RegisterColumns()) headers << QString::fromUtf8(c.caption);
  Table->setHorizontalHeaderLabels(headers);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->verticalHeader()->setVisible(false);
  Table->setSortingEnabled(true);

  CountLabel = new QLabel(this);
  CountLabel->setObjectName("CountLabel");
  ExportButton = new QPushButton(QStringLiteral("导出CSV…"), this);
  ExportButton->setObjectName("ExportButton");
  RemakeButton = new QPushButton(QStringLiteral("重新生成"), this);
  RemakeButton->setObjectName("RemakeButton");
  VoidButton = new QPushButton(QStringLiteral("作废…"), this);
  VoidButton->setObjectName("VoidButton");
  VoidButton->setToolTip(QStringLiteral("把误发的文号标为作废，写明原因；登记保留，文号不再使用"));
  HideVoidedCheck = new QCheckBox(QStringLiteral("隐藏已作废"), this);
  HideVoidedCheck->setObjectName("HideVoidedCheck");
  CloseButton = new QPushButton(QStringLiteral("关闭"), this);
  CloseButton->setObjectName("CloseButton");
  for (QPushButton* b : {ExportButton, RemakeButton, VoidButton, CloseButton}) b->setAutoDefault(false);
  // The status line: which register the window shows, then what was done.
  StatusLine = new QLabel(this);
  StatusLine->setObjectName("StatusLine");
  StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  ShowStatus(QStringLiteral("登记库：") + Q(register_->ShownName()));

  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("查找："), this));
  filters->addWidget(SearchEdit, 2);
  filters->addSpacing(12);
  filters->addWidget(FromCheck);
  filters->addWidget(FromDate);
  filters->addWidget(ToCheck);
  filters->addWidget(ToDate);
  filters->addSpacing(12);
  filters->addWidget(new QLabel(QStringLiteral("机关代字："), this));
  filters->addWidget(CodeBox, 1);
  filters->addSpacing(12);
  filters->addWidget(HideVoidedCheck);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CountLabel, 1);
  buttons->addWidget(ExportButton);
  buttons->addWidget(RemakeButton);
  buttons->addWidget(VoidButton);
  buttons->addWidget(CloseButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(Table, 1);
  layout->addLayout(buttons);
  layout->addWidget(StatusLine);

  FillCodes();
  Refresh();
  // Long texts (title, recipients, path) are cut at a readable width; the
  // whole text is in the cell's tip.
  Table->resizeColumnsToContents();
  const int widest = fontMetrics().horizontalAdvance(QChar(0x6587)) * 24;  // 24 characters
  for (int c = 0; c < Table->columnCount(); ++c)
    if (Table->columnWidth(c) > widest) Table->setColumnWidth(c, widest);
  // A date bound applies only when its box is ticked.
  for (auto [check, date] : {std::pair{FromCheck, FromDate}, std::pair{ToCheck, ToDate}}) {
    date->setEnabled(check->isChecked());
    connect(check, &QCheckBox::toggled, date, &QWidget::setEnabled);
  }

  auto refresh = [this] { ReportErrors(this, [this] { Refresh(); }); };
  connect(SearchEdit, &QLineEdit::textChanged, this, refresh);
  connect(FromCheck, &QCheckBox::toggled, this, refresh);
  connect(ToCheck, &QCheckBox::toggled, this, refresh);
  connect(FromDate, &QDateEdit::dateChanged, this, refresh);
  connect(ToDate, &QDateEdit::dateChanged, this, refresh);
  connect(CodeBox, &QComboBox::currentIndexChanged, this, refresh);
  connect(ExportButton, &QPushButton::clicked, this, &RegisterWindow::ExportClicked);
  connect(RemakeButton, &QPushButton::clicked, this, &RegisterWindow::RemakeClicked);
  connect(VoidButton, &QPushButton::clicked, this, &RegisterWindow::VoidClicked);
  connect(HideVoidedCheck, &QCheckBox::toggled, this, refresh);
  connect(Table, &QTableWidget::cellDoubleClicked, this, &RegisterWindow::RemakeClicked);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

RegisterWindow::~RegisterWindow() = default;

void RegisterWindow::FillCodes() {
  CodeBox->clear();
  CodeBox->addItem(QStringLiteral("（全部）"), QString());
  for (const std::string& code : register_->AgencyCodes()) CodeBox->addItem(Q(code), Q(code));
}

reg::Filter RegisterWindow::CurrentFilter() const {
  reg::Filter filter;
  filter.text = SearchEdit->text().trimmed().toStdString();
  if (FromCheck->isChecked()) filter.fromDate = FromDate->date().toString("yyyy-MM-dd").toStdString();
  if (ToCheck->isChecked()) filter.toDate = ToDate->date().toString("yyyy-MM-dd").toStdString();
  filter.agencyCode = CodeBox->currentData().toString().toStdString();
  filter.hideVoided = HideVoidedCheck->isChecked();
  return filter;
}

void RegisterWindow::Refresh() {
  entries_ = register_->List(CurrentFilter());
  const bool sorting = Table->isSortingEnabled();
  Table->setSortingEnabled(false);
  Table->setRowCount(static_cast<int>(entries_.size()));
  const auto& columns = RegisterColumns();
  for (size_t r = 0; r < entries_.size(); ++r) {
    const bool voided = entries_[r].status == reg::kStatusVoid;
    const QString voidNote = voided ? Q("已于 " + entries_[r].statusAt + " 作废：" + entries_[r].statusReason) : QString();
    for (size_t c = 0; c < columns.size(); ++c) {
      const QString text = Q(columns[c].text(entries_[r]));
      const std::string caption = columns[c].caption;
      auto* item = (caption == "登记号" || caption == "发文序号") ? new NumberItem(text) : new QTableWidgetItem(text);
      // The row's place in entries_ travels with it through any sorting.
      item->setData(Qt::UserRole, static_cast<qulonglong>(r));
      item->setToolTip(voided ? text + "\n" + voidNote : text);
      if (voided) item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
      Table->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  Table->setSortingEnabled(sorting);
  CountLabel->setText(QStringLiteral("共 %1 件").arg(entries_.size()));
}

const reg::Entry* RegisterWindow::ChosenEntry() const {
  const int row = Table->currentRow();
  if (row < 0 || !Table->item(row, 0)) return nullptr;
  const size_t index = Table->item(row, 0)->data(Qt::UserRole).toULongLong();
  return index < entries_.size() ? &entries_[index] : nullptr;
}

void RegisterWindow::ExportCsv(const std::string& path) const {
  std::vector<reg::Entry> shown;
  for (int row = 0; row < Table->rowCount(); ++row)
    shown.push_back(entries_.at(Table->item(row, 0)->data(Qt::UserRole).toULongLong()));
  if (int err = ReplaceFileAtomically(path, reg::RegisterCsv(shown)))
    throw VmError(CannotCreateFileMessage(path, SystemReason(err)));
}

void RegisterWindow::ExportClicked() {
  const QString path = ChooseFileToSave(this, QStringLiteral("导出CSV"), QStringLiteral("发文登记.csv"),
                                        QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)"));
  if (path.isEmpty()) return;
  if (ReportErrors(this, [&] { ExportCsv(path.toStdString()); }))
    ShowStatus(QStringLiteral("已导出 %1 件到 %2").arg(Table->rowCount()).arg(path));
}

void RegisterWindow::ShowStatus(const QString& text) {
  StatusLine->setText(text);
  StatusLine->setToolTip(text);
}

const reg::Entry* RegisterWindow::ChosenLiveEntry(const std::string& ifVoided) {
  const reg::Entry* entry = ChosenEntry();
  if (!entry) {
    QMessageBox::information(this, QStringLiteral("发文登记"), QStringLiteral("请先在表中选择一件文件。"));
    return nullptr;
  }
  if (entry->status == reg::kStatusVoid) {
    QMessageBox::information(this, QStringLiteral("发文登记"), Q(VoidedMessage(*entry) + ifVoided));
    return nullptr;
  }
  return entry;
}

void RegisterWindow::RemakeClicked() {
  const reg::Entry* entry = ChosenLiveEntry("不能重新生成。");
  if (!entry) return;
  if (!remake_) return;
  const bool unfinished = reg::OwnerGone(*entry);
  const long long id = entry->id;
  ReportErrors(this, [&] {
    const std::optional<std::string> made = remake_(*entry);
    if (!made || !unfinished) return;
    register_->MarkIssued(id, *made);
    Refresh();
  });
}

void RegisterWindow::VoidClicked() {
  const reg::Entry* entry = ChosenLiveEntry("文号不再使用。");
  if (!entry) return;
  const std::string number = entry->documentNumber.empty() ? "登记号 " + std::to_string(entry->id) : entry->documentNumber;
  const long long id = entry->id;
  QInputDialog ask(this);
  ask.setWindowTitle(QStringLiteral("作废"));
  ask.setLabelText(Q(number + "《" + entry->title + "》将标为作废：登记保留，此文号不再使用。\n作废原因："));
  ask.setOkButtonText(QStringLiteral("作废"));
  ask.setCancelButtonText(QStringLiteral("取消"));
  while (ask.exec() == QDialog::Accepted) {
    bool done = false;
    ReportErrors(this, [&] {
      register_->Void(id, ask.textValue().trimmed().toStdString());
      done = true;
    });
    if (done) break;
  }
  Refresh();
}
