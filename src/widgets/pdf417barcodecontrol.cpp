/*
 * A widget that joins its lines, encodes them into a PDF417 symbol kept in modules_, and paints
 * that symbol scaled by dot size and line height. Setters that change the text or the shape call
 * Rebuild, which encodes again. Setters that change only the drawing call Repaint.
 */
#include "widgets/pdf417barcodecontrol.h"

#include <QPainter>
#include <cstdint>
#include <cstring>

#include "platform/errors.h"

TPDF417BarcodeControl::TPDF417BarcodeControl(QWidget* owner) : QWidget(owner) {
  lines_.push_back("PDF417 BARCODE");
  Rebuild();
}

TPDF417BarcodeControl::~TPDF417BarcodeControl() = default;

void TPDF417BarcodeControl::SetLines(const std::vector<std::string>& lines) {
  lines_ = lines;
  Rebuild();
}

void TPDF417BarcodeControl::AddLine(const std::string& line) {
  lines_.push_back(line);
  Rebuild();
}

void TPDF417BarcodeControl::ClearLines() {
  lines_.clear();
  Rebuild();
}

void TPDF417BarcodeControl::SetErrorLevel(int level) {
  // A level outside 0 to 8 falls back to 0, so 9 becomes 0.
  errorLevel_ = level < 0 || level > 8 ? 0 : level;
  Rebuild();
}

void TPDF417BarcodeControl::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_) Repaint();
}

void TPDF417BarcodeControl::SetOptions(TPDF417Options options) {
  options_ = options;
  Rebuild();
}

void TPDF417BarcodeControl::SetFixedColumn(int columns) {
  fixedColumn_ = columns < 0 ? 0 : columns;
  // The column count changes the symbol only while poFixedColumn is set; otherwise it is stored
  // without encoding again.
  if (options_.testFlag(poFixedColumn)) Rebuild();
}

void TPDF417BarcodeControl::SetFixedRow(int rows) {
  fixedRow_ = rows < 0 ? 0 : rows;
  if (options_.testFlag(poFixedRow)) Rebuild();
}

void TPDF417BarcodeControl::SetLineHeight(int dots) {
  // An out-of-range height goes back to 3, not to the nearest bound, so 11 becomes 3.
  lineHeight_ = dots < 1 || dots > 10 ? 3 : dots;
  Repaint();
}

void TPDF417BarcodeControl::SetDotSize(int pixels) {
  dotSize_ = pixels < 1 ? 1 : pixels;
  Repaint();
}

void TPDF417BarcodeControl::Rebuild() {
  std::string text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    // Lines are joined with CR LF, so {"A","B"} is encoded as A, CR, LF, B.
    if (i > 0) text += "\r\n";
    text += lines_[i];
  }
  // The text ends at its first zero byte.
  text.resize(std::strlen(text.c_str()));
  // Without text the symbol is cleared, and paintEvent then paints only white.
  if (text.empty()) {
    modules_.Clear();
    Repaint();
    return;
  }
  TPDF417Shape shape;
  shape.AutoErrorLevel = options_.testFlag(poAutoErrorLevel);
  shape.ErrorLevel = errorLevel_;
  shape.FixedColumn = options_.testFlag(poFixedColumn);
  shape.Columns = fixedColumn_;
  shape.FixedRow = options_.testFlag(poFixedRow);
  shape.Rows = fixedRow_;
  modules_.Encode(text, shape);  // throws "The text is too big", keeping the old symbol
  Repaint();
}

const QImage& TPDF417BarcodeControl::GetPrintBitmap() {
  print_ = MakePrintBitmap(modules_, lineHeight_, dotSize_);
  return print_;
}

QSize TPDF417BarcodeControl::PaintedSize() const {
  // With Width 100, Height 10, line height 3 and dot size 2, the size is 200 by 60 pixels.
  return QSize(modules_.Width() * dotSize_, modules_.Height() * lineHeight_ * dotSize_);
}

QSize TPDF417BarcodeControl::sizeHint() const {
  return modules_.IsEmpty() ? QWidget::sizeHint() : PaintedSize();
}

void TPDF417BarcodeControl::Repaint() {
  // The control takes the symbol's size at once, not only when it is next
  // painted, so that a hidden control has its size too.
  if (autoSize_ && !modules_.IsEmpty() && size() != PaintedSize()) resize(PaintedSize());
  updateGeometry();
  update();
}

void TPDF417BarcodeControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (modules_.IsEmpty()) return;
  const QSize painted = PaintedSize();
  if (autoSize_ && size() != painted) resize(painted);
  int x = 0;
  int y = 0;
  // The symbol is centred only when the widget is larger in both directions; otherwise it is drawn
  // from the top-left corner.
  if (painted.width() < width() && painted.height() < height()) {
    x = (width() - painted.width()) / 2;
    y = (height() - painted.height()) / 2;
  }
  // The module bitmap stretched: each module a block DotSize wide and
  // LineHeight x DotSize high.
  painter.drawImage(QRect(x, y, painted.width(), painted.height()), MakePrintBitmap(modules_, 1, 1));
}
