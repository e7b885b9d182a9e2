#pragma once
// Reads PDF417 symbols back with zxing-cpp, the decoder that the tests take
// as the judge of a working symbol.
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pdf417test {

// Decodes a grey image (0 black, 255 white) that holds one PDF417 symbol.
inline std::optional<std::string> DecodeGrey(const std::vector<uint8_t>& pixels, int width, int height) {
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::PDF417);
  hints.setTryHarder(true);
  ZXing::ImageView view(pixels.data(), width, height, ZXing::ImageFormat::Lum);
  ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return std::nullopt;
  const auto& bytes = result.bytes();
  return std::string(bytes.begin(), bytes.end());
}

// Decodes a picture of the symbol after putting a white quiet zone of
// `quiet` pixels around it.
inline std::optional<std::string> DecodeImage(const QImage& image, int quiet = 8) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  const int width = grey.width() + 2 * quiet;
  const int height = grey.height() + 2 * quiet;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* line = grey.constScanLine(y);
    std::copy(line, line + grey.width(), pixels.begin() + static_cast<ptrdiff_t>(y + quiet) * width + quiet);
  }
  return DecodeGrey(pixels, width, height);
}

// Decodes a bit matrix (rows of whole bytes, most significant bit first,
// 1 = bar), each module drawn `dot` pixels wide and `rowHeight` x `dot`
// high, with a quiet zone of four modules.
inline std::optional<std::string> DecodeMatrix(const uint8_t* matrix, int rowBits, int rows, int rowHeight = 3,
                                               int dot = 1) {
  const int quiet = 4 * dot;
  const int rowBytes = (rowBits - 1) / 8 + 1;
  const int width = rowBits * dot + 2 * quiet;
  const int height = rows * rowHeight * dot + 2 * quiet;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < rowBits; ++k) {
      if (((matrix[r * rowBytes + k / 8] >> (7 - k % 8)) & 1) == 0) continue;
      for (int y = 0; y < rowHeight * dot; ++y)
        for (int x = 0; x < dot; ++x)
          pixels[static_cast<size_t>(quiet + r * rowHeight * dot + y) * width + quiet + k * dot + x] = 0;
    }
  }
  return DecodeGrey(pixels, width, height);
}

}  // namespace pdf417test
