#pragma once
// A PDF417 symbol as a module bitmap: one bit per module, one bitmap row per
// symbol row, black (1) modules on white (0). Qt-free: the drawing control
// paints it and the command line writes it out.
#include <cstdint>
#include <string_view>
#include <vector>

// How the symbol's shape is chosen; the defaults are those of the barcode
// window (automatic level, columns and rows from the aspect rule).
struct TPDF417Shape {
  bool AutoErrorLevel = true;
  int ErrorLevel = 3;  // used when AutoErrorLevel is off
  bool FixedColumn = false;
  int Columns = 0;  // used when FixedColumn is on
  bool FixedRow = false;
  int Rows = 0;  // used when FixedRow is on
};

// What the encoder chose, for reports.
struct TPDF417SymbolInfo {
  int Columns = 0;
  int Rows = 0;
  int Level = 0;
  std::vector<int> Codewords;  // every cell: length descriptor, data, pads, error correction
};

class TPDF417Symbol {
 public:
  // Encodes `data` (every byte of it) and replaces the bitmap. Throws
  // VmError("The text is too big") and leaves the bitmap as it was when the
  // data does not fit into a symbol. Fills `info` when given.
  void Encode(std::string_view data, const TPDF417Shape& shape, TPDF417SymbolInfo* info = nullptr);

  // No symbol: a bitmap of 0 x 0.
  void Clear();

  bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  int Width() const { return width_; }    // modules per row
  int Height() const { return height_; }  // rows
  int Stride() const { return stride_; }  // bytes per row
  // A row's modules, most significant bit first; the bits after the last
  // module are 0.
  const uint8_t* Row(int y) const { return bits_.data() + static_cast<size_t>(y) * stride_; }
  bool IsBlack(int x, int y) const { return (Row(y)[x / 8] >> (7 - x % 8)) & 1; }

 private:
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<uint8_t> bits_;
};
