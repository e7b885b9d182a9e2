#include "app/previewpane.h"

#include <QBuffer>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "generation/previewrun.h"
#include "wordprocessor/officeconverter.h"

namespace {
// The pause in typing after which the preview follows.
constexpr int kSettleMilliseconds = 300;
}  // namespace

PreviewPane::PreviewPane(const Session& session, RequestSource request, QWidget* parent)
    : QWidget(parent), session_(session), request_(std::move(request)) {
  setObjectName("PreviewPane");
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(kSettleMilliseconds);
  connect(timer_, &QTimer::timeout, this, &PreviewPane::Start);

  document_ = new QPdfDocument(this);
  view_ = new QPdfView(this);
  view_->setObjectName("PreviewView");
  view_->setDocument(document_);
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  view_->setPageSpacing(8);
  // As narrow as the window leaves it: the form beside it comes first.
  view_->setMinimumWidth(0);
  connect(document_, &QPdfDocument::statusChanged, this, [this](QPdfDocument::Status status) {
    if (status == QPdfDocument::Status::Ready && restorePending_) QTimer::singleShot(0, this, &PreviewPane::RestorePosition);
  });

  status_ = new QLabel(this);
  status_->setObjectName("PreviewStatus");
  status_->setWordWrap(false);
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(view_, 1);
  layout->addWidget(status_);
}

PreviewPane::~PreviewPane() {
  // The run in progress finishes (one conversion, under its time limit);
  // its result goes nowhere.
  if (worker_) {
    worker_->wait();
    delete worker_;
  }
}

void PreviewPane::Schedule() {
  if (!isVisible()) return;
  timer_->start();
}

void PreviewPane::UpdateNow() {
  timer_->stop();
  Start();
}

int PreviewPane::PageCount() const { return document_->status() == QPdfDocument::Status::Ready ? document_->pageCount() : 0; }

QString PreviewPane::StatusText() const { return status_->text(); }

void PreviewPane::Start() {
  if (worker_) {
    again_ = true;
    return;
  }
  if (!wp::OfficeRunning()) status_->setText("正在启动排版程序（LibreOffice），首次预览需要几秒钟……");
  const Session session = session_;
  const DocumentRequest request = request_();
  worker_ = QThread::create([this, session, request] {
    PreviewResult result = MakePreview(session, request);
    QMetaObject::invokeMethod(this, [this, result] {
      worker_->wait();
      delete worker_;
      worker_ = nullptr;
      Show(result.pdf, result.message);
      if (again_) {
        again_ = false;
        Start();
      }
    }, Qt::QueuedConnection);
  });
  worker_->start();
}

void PreviewPane::Show(const std::string& pdf, const std::string& message) {
  ++updatesShown_;
  if (!message.empty()) {
    // The last pages stay; the line says why they are not the newest.
    status_->setText("预览未更新：" + QString::fromStdString(message));
    status_->setToolTip(QString::fromStdString(message));
    emit updated();
    return;
  }
  if (document_->status() == QPdfDocument::Status::Ready) {
    keptPage_ = view_->pageNavigator()->currentPage();
    keptVertical_ = view_->verticalScrollBar()->value();
    keptHorizontal_ = view_->horizontalScrollBar()->value();
    restorePending_ = true;
  }
  bytes_ = QByteArray(pdf.data(), static_cast<qsizetype>(pdf.size()));
  auto* buffer = new QBuffer(&bytes_, this);
  buffer->open(QIODevice::ReadOnly);
  document_->load(buffer);
  delete buffer_;
  buffer_ = buffer;
  if (document_->status() == QPdfDocument::Status::Ready && restorePending_) RestorePosition();
  const int pages = document_->pageCount();
  status_->setText(QString("共 %1 页").arg(pages));
  status_->setToolTip({});
  emit updated();
}

void PreviewPane::RestorePosition() {
  restorePending_ = false;
  view_->pageNavigator()->jump(std::min(keptPage_, std::max(document_->pageCount() - 1, 0)), {}, 0);
  view_->verticalScrollBar()->setValue(keptVertical_);
  view_->horizontalScrollBar()->setValue(keptHorizontal_);
}
