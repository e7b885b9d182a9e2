#pragma once
// The PDF417 symbol as the picture that is printed, without Qt: the
// document and the command line take it as a PNG file; the windows make a
// QImage of it (barcode/pdf417barcode.h).
#include <cstdint>
#include <string>
#include <vector>

#include "barcode/pdf417symbol.h"

// One bit a pixel: rows of `stride` bytes, the leftmost pixel in the
// highest bit of the first byte, 1 for black. Unused bits at a row's end
// are 0.
struct PrintPicture {
  int width = 0, height = 0;
  size_t stride = 0;
  std::vector<uint8_t> bits;
  bool IsBlack(int x, int y) const { return (bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1; }
};

// Black modules on white, no quiet zone: each module becomes a block
// `dotSize` pixels wide and `lineHeight` x `dotSize` pixels high. An empty
// symbol gives a 0 x 0 picture. Fails with "Out of memory" above 256 MiB.
PrintPicture MakePrintPicture(const TPDF417Symbol& symbol, int lineHeight, int dotSize);

// The picture as a PNG file of one bit a pixel (greyscale). Empty for a
// 0 x 0 picture.
std::string PngOfPrintPicture(const PrintPicture& picture);
