/*
 * Turns a PDF417 symbol into a one-bit QImage through its print picture, copying each picture row
 * byte for byte into the image.
 */
#include "barcode/pdf417barcode.h"

#include <cstring>

#include "platform/errors.h"

QImage MakePrintBitmap(const TPDF417Symbol& symbol, int lineHeight, int dotSize) {
  return ImageOfPrintPicture(MakePrintPicture(symbol, lineHeight, dotSize));
}

QImage ImageOfPrintPicture(const PrintPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return QImage();
  QImage image(picture.width, picture.height, QImage::Format_Mono);
  if (image.isNull()) throw VmError("Out of memory");
  // Index 1 is black, so the picture's bits go in unchanged.
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  // Clears any row padding the image has beyond the copied stride bytes, so that padding stays
  // white.
  image.fill(0);
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(image.scanLine(y), picture.bits.data() + static_cast<size_t>(y) * picture.stride, picture.stride);
  return image;
}
