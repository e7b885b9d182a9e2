#include "widgets/filedialogs.h"
#include "check/checkwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include "check/checkerror.h"
#include "check/pageimages.h"
#include "check/report.h"
#include "generation/kindnames.h"
#include "widgets/screenfit.h"
#include "wordprocessor/desktop.h"

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QColor VerdictColour(check::Verdict v) {
  switch (v) {
    case check::Verdict::Fail: return QColor(250, 205, 220);
    case check::Verdict::NotRequired:
    case check::Verdict::Warn: return QColor(255, 232, 190);
    case check::Verdict::Pass: return QColor(214, 240, 214);
    case check::Verdict::NotFound: break;
  }
  return QColor(240, 240, 240);
}

}  // namespace

QString LastGeneratedDocument() {
  QDir folder(Q(wp::ShownDocumentsFolder()));
  const QFileInfoList files =
      folder.entryInfoList({"*.dotx", "*.docx", "*.doc", "*.pdf"}, QDir::Files, QDir::Time);
  return files.isEmpty() ? QString() : files.front().absoluteFilePath();
}

TFormCheck::TFormCheck(QWidget* parent) : QDialog(parent) {
  setObjectName("FormCheck");
  setWindowTitle("版式检查");
  FileLabel = new QLabel("请选择要检查的文档（.docx、.doc 或 .pdf）。", this);
  FileLabel->setObjectName("FileLabel");
  FileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ButtonPick = new QPushButton("选择文件…", this);
  ButtonPick->setObjectName("ButtonPick");
  ButtonLast = new QPushButton("最近生成的文档", this);
  ButtonLast->setObjectName("ButtonLast");
  LayoutBox = new QComboBox(this);
  LayoutBox->setObjectName("LayoutBox");
  LayoutBox->addItem("GB/T 9704-2012", static_cast<int>(check::Layout::Standard2012));
  LayoutBox->addItem("模板版式", static_cast<int>(check::Layout::Template));
  KindBox = new QComboBox(this);
  KindBox->setObjectName("KindBox");
  KindBox->addItem("按页面判断", -1);
  for (const gen::KindName& k : gen::DocumentKinds()) KindBox->addItem(k.windowItem, static_cast<int>(k.kind));
  PreprintedBox = new QCheckBox("红头纸套印", this);
  PreprintedBox->setObjectName("PreprintedBox");
  PreprintedBox->setToolTip("文档用于已印好红色版头的纸张：标志、分隔线和信函的红色双线不在文档中");
  KindLabel = new QLabel(this);
  KindLabel->setObjectName("KindLabel");
  Progress = new QProgressBar(this);
  Progress->setObjectName("Progress");
  Progress->setRange(0, 100);
  Progress->setValue(0);
  ButtonCancel = new QPushButton("取消", this);
  ButtonCancel->setObjectName("ButtonCancel");
  ButtonCancel->setEnabled(false);
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->setWordWrap(true);
  PageBox = new QComboBox(this);
  PageBox->setObjectName("PageBox");
  PageView = new QLabel(this);
  PageView->setObjectName("PageView");
  PageView->setAlignment(Qt::AlignCenter);
  PageArea = new QScrollArea(this);
  PageArea->setWidget(PageView);
  PageArea->setWidgetResizable(true);
  PageArea->setMinimumWidth(420);
  RuleTable = new QTableWidget(0, 6, this);
  RuleTable->setObjectName("RuleTable");
  RuleTable->setHorizontalHeaderLabels({"规则", "条款", "实测", "要求", "结果", "页"});
  RuleTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RuleTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  RuleTable->setSelectionMode(QAbstractItemView::SingleSelection);
  RuleTable->verticalHeader()->hide();
  RuleTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* top = new QHBoxLayout;
  top->addWidget(ButtonPick);
  top->addWidget(ButtonLast);
  top->addWidget(new QLabel("版式：", this));
  top->addWidget(LayoutBox);
  top->addWidget(new QLabel("文种：", this));
  top->addWidget(KindBox);
  top->addWidget(PreprintedBox);
  top->addWidget(FileLabel, 1);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(Progress, 1);
  progressRow->addWidget(ButtonCancel);
  auto* pageColumn = new QWidget(this);
  auto* pageLayout = new QVBoxLayout(pageColumn);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(PageBox);
  pageLayout->addWidget(PageArea, 1);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(pageColumn);
  splitter->addWidget(RuleTable);
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(progressRow);
  layout->addWidget(KindLabel);
  layout->addWidget(StatusLabel);
  layout->addWidget(splitter, 1);
  // As large as the page and its rules want, within the screen.
  FitWindowToScreen(this, QSize(1280, 820), WindowSizing::Resizable);

  connect(ButtonPick, &QPushButton::clicked, this, &TFormCheck::PickFile);
  connect(ButtonLast, &QPushButton::clicked, this, &TFormCheck::CheckLastDocument);
  connect(ButtonCancel, &QPushButton::clicked, this, &TFormCheck::Cancel);
  connect(PageBox, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { ShowPage(PageBox->itemData(index).toInt()); });
  connect(RuleTable, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (!report_ || row < 0 || row >= static_cast<int>(report_->results.size())) return;
    const check::RuleResult& r = report_->results[static_cast<size_t>(row)];
    const int page = r.marks.empty() ? r.page : r.marks.front().page;
    if (page > 0) ShowPage(page);
  });
}

TFormCheck::~TFormCheck() {
  if (cancel_) *cancel_ = true;
  WaitForWorker();
}

void TFormCheck::WaitForWorker() {
  if (!worker_) return;
  worker_->wait();
  delete worker_;
  worker_ = nullptr;
}

void TFormCheck::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The desktop's frame is known once shown: the window and its title bar
  // stay inside the screen.
  if (!fitted_) {
    fitted_ = true;
    FitWindowToScreen(this, size(), WindowSizing::Resizable);
  }
}

void TFormCheck::closeEvent(QCloseEvent* event) {
  if (cancel_) *cancel_ = true;
  WaitForWorker();
  event->accept();
}

void TFormCheck::PickFile() {
  const QString start = QFileInfo(LastGeneratedDocument()).absolutePath();
  const QString path = ChooseFileToOpen(this, "选择要检查的文档", "文档 (*.docx *.doc *.dotx *.pdf);;所有文件 (*)", start);
  if (!path.isEmpty()) StartCheck(path);
}

void TFormCheck::CheckLastDocument() {
  const QString path = LastGeneratedDocument();
  if (path.isEmpty()) {
    QMessageBox::information(this, "版式检查", "还没有生成过文档。请先“输出到Word”，或选择一个文件。");
    return;
  }
  StartCheck(path);
}

void TFormCheck::Cancel() {
  if (cancel_) *cancel_ = true;
  StatusLabel->setText("正在取消…");
}

void TFormCheck::StartCheck(const QString& path) {
  if (worker_) {
    *cancel_ = true;
    WaitForWorker();
  }
  check::CheckOptions options(static_cast<check::Layout>(LayoutBox->currentData().toInt()));
  if (KindBox->currentData().toInt() >= 0) options.kind = static_cast<check::Kind>(KindBox->currentData().toInt());
  options.preprinted = PreprintedBox->isChecked();
  FileLabel->setText(path);
  StatusLabel->setText("正在检查…");
  KindLabel->clear();
  Progress->setValue(0);
  ButtonCancel->setEnabled(true);
  ButtonPick->setEnabled(false);
  ButtonLast->setEnabled(false);
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  auto cancel = cancel_;
  const std::string file = path.toStdString();
  QPointer<TFormCheck> self(this);
  worker_ = QThread::create([self, cancel, file, options] {
    std::shared_ptr<check::CheckReport> report;
    QString error;
    bool cancelled = false;
    try {
      report = std::make_shared<check::CheckReport>(check::CheckFile(
          file, options, [self, cancel](const std::string& step, double share) {
            QMetaObject::invokeMethod(self, [self, step, share] {
              if (!self) return;
              self->Progress->setValue(static_cast<int>(share * 100));
              self->StatusLabel->setText(Q(step) + "…");
            }, Qt::QueuedConnection);
            return !*cancel;
          }));
    } catch (const check::CheckCancelled&) {
      cancelled = true;
    } catch (const std::exception& e) {
      error = Q(e.what());
    }
    QMetaObject::invokeMethod(self, [self, report, error, cancelled] {
      if (self) self->Finish(report, error, cancelled);
    }, Qt::QueuedConnection);
  });
  worker_->start();
}

void TFormCheck::Finish(std::shared_ptr<check::CheckReport> report, const QString& error, bool cancelled) {
  WaitForWorker();
  ButtonCancel->setEnabled(false);
  ButtonPick->setEnabled(true);
  ButtonLast->setEnabled(true);
  if (cancelled) {
    StatusLabel->setText("版式检查已取消。");
    Progress->setValue(0);
  } else if (!error.isEmpty()) {
    StatusLabel->setText(error);
    Progress->setValue(0);
    QMessageBox::warning(this, "版式检查", error);
  } else {
    report_ = std::make_unique<check::CheckReport>(std::move(*report));
    Progress->setValue(100);
    ShowReport();
  }
  emit CheckEnded();
}

void TFormCheck::ShowReport() {
  const auto& results = report_->results;
  KindLabel->setText(Q(check::KindLine(*report_)));
  RuleTable->setRowCount(static_cast<int>(results.size()));
  int failed = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    const check::RuleResult& r = results[i];
    failed += r.verdict == check::Verdict::Fail ? 1 : 0;
    const QStringList cells = {Q(r.name), Q(r.clause), Q(r.measured), Q(r.expected), Q(check::VerdictText(r.verdict)),
                               r.page ? QString::number(r.page) : QStringLiteral("-")};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setBackground(VerdictColour(r.verdict));
      item->setToolTip(cells[c]);
      RuleTable->setItem(static_cast<int>(i), c, item);
    }
  }
  QString status = failed ? QString("%1 条必须遵守的规则不通过；不符之处已在页面上标出。").arg(failed)
                         : QString("必须遵守的规则全部通过。");
  for (const std::string& notice : report_->notices) status += "\n注意：" + Q(notice);
  StatusLabel->setText(status);
  const std::vector<int> marked = check::MarkedPages(*report_);
  PageBox->clear();
  for (size_t p = 1; p <= report_->document.pages.size(); ++p) {
    const bool hasMarks = std::find(marked.begin(), marked.end(), static_cast<int>(p)) != marked.end();
    PageBox->addItem(QString("第 %1 页").arg(p) + (hasMarks ? "（有不符之处）" : ""), static_cast<int>(p));
  }
  ShowPage(marked.empty() ? 1 : marked.front());
}

void TFormCheck::ShowPage(int page) {
  if (!report_ || page < 1 || page > static_cast<int>(report_->document.pages.size())) return;
  shownPage_ = page;
  PageBox->setCurrentIndex(page - 1);
  const QImage image = check::MarkedPage(*report_, page);
  const int width = std::max(400, PageArea->viewport()->width() - 4);
  PageView->setPixmap(QPixmap::fromImage(image.scaledToWidth(std::min(width, image.width()), Qt::SmoothTransformation)));
}

void OpenLayoutCheckWindow(QWidget* parent) {
  TFormCheck window(parent);
  window.exec();
}
