#pragma once
// PDF417Barcode: the barcode drawing control. It shows its text as a PDF417
// symbol, encoding it anew whenever the text or an encoding property
// changes, and hands out the symbol as a one-bit picture for the clipboard.
#include <QFlags>
#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "barcode/pdf417barcode.h"
#include "barcode/pdf417symbol.h"

enum TPDF417Option { poAutoErrorLevel = 0x1, poFixedColumn = 0x2, poFixedRow = 0x4 };
Q_DECLARE_FLAGS(TPDF417Options, TPDF417Option)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPDF417Options)

class TPDF417BarcodeControl : public QWidget {
  Q_OBJECT

 public:
  explicit TPDF417BarcodeControl(QWidget* owner = nullptr);
  ~TPDF417BarcodeControl() override;

  // The text, as lines of code page 936 bytes without their line breaks;
  // encoded as the lines joined by CR LF. Every change of the lines
  // re-encodes and throws VmError("The text is too big") when the text does
  // not fit; the lines keep the change and the symbol stays the previous one.
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(const std::vector<std::string>& lines);
  void AddLine(const std::string& line);
  void ClearLines();

  int ErrorLevel() const { return errorLevel_; }
  void SetErrorLevel(int level);  // outside 0..8 is stored as 0; re-encodes
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  TPDF417Options Options() const { return options_; }
  void SetOptions(TPDF417Options options);  // re-encodes
  int FixedColumn() const { return fixedColumn_; }
  void SetFixedColumn(int columns);  // negative is stored as 0; re-encodes under poFixedColumn
  int FixedRow() const { return fixedRow_; }
  void SetFixedRow(int rows);  // negative is stored as 0; re-encodes under poFixedRow
  int LineHeight() const { return lineHeight_; }
  void SetLineHeight(int dots);  // outside 1..10 is stored as 3; repaints only
  int DotSize() const { return dotSize_; }
  void SetDotSize(int pixels);  // below 1 is stored as 1; repaints only

  // Encodes the lines anew (nothing to encode: no symbol).
  void Rebuild();

  // The print bitmap made anew from the symbol: DotSize pixels a module,
  // LineHeight x DotSize pixels a row, no quiet zone. The control keeps it;
  // callers copy it.
  const QImage& GetPrintBitmap();

  const TPDF417Symbol& ModuleBitmap() const { return modules_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize PaintedSize() const;
  void Repaint();

  std::vector<std::string> lines_;
  int errorLevel_ = 3;
  bool autoSize_ = true;
  TPDF417Options options_ = poAutoErrorLevel;
  int fixedColumn_ = 0;
  int fixedRow_ = 0;
  int lineHeight_ = 3;
  int dotSize_ = 1;
  TPDF417Symbol modules_;
  QImage print_;
};
