#include "barcode/pdf417barcode.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/errors.h"

QImage MakePrintBitmap(const TPDF417Symbol& symbol, int lineHeight, int dotSize) {
  if (symbol.IsEmpty()) return QImage();
  // A dot size too large for memory gives no picture rather than a wrong one
  // (or an overflowing size): the picture is refused above 256 MiB.
  const int64_t wide = int64_t{symbol.Width()} * dotSize;
  const int64_t high = int64_t{symbol.Height()} * lineHeight * dotSize;
  constexpr int64_t kMaxPictureBytes = int64_t{256} << 20;
  if (wide > INT32_MAX / 2 || high > INT32_MAX / 2 || (wide + 31) / 8 * high > kMaxPictureBytes)
    throw VmError("Out of memory");
  const int width = static_cast<int>(wide);
  const int rowHeight = lineHeight * dotSize;
  QImage image(width, static_cast<int>(high), QImage::Format_Mono);
  if (image.isNull()) throw VmError("Out of memory");
  // Index 1 is black, so the module bits go in unchanged.
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  const size_t lineBytes = static_cast<size_t>(image.bytesPerLine());
  std::vector<uint8_t> line(lineBytes);
  for (int y = 0; y < symbol.Height(); ++y) {
    const uint8_t* modules = symbol.Row(y);
    std::memset(line.data(), 0, lineBytes);
    if (dotSize == 1) {
      std::memcpy(line.data(), modules, static_cast<size_t>(symbol.Stride()));
    } else {
      for (int x = 0; x < symbol.Width(); ++x) {
        if (((modules[x / 8] >> (7 - x % 8)) & 1) == 0) continue;
        for (int p = x * dotSize, end = p + dotSize; p < end; ++p) line[p / 8] |= static_cast<uint8_t>(0x80 >> (p % 8));
      }
    }
    for (int k = 0; k < rowHeight; ++k) std::memcpy(image.scanLine(y * rowHeight + k), line.data(), lineBytes);
  }
  return image;
}
