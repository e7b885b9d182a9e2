#include "barcode/printpicture.h"

#include <zlib.h>

#include <cstring>

#include "platform/errors.h"

PrintPicture MakePrintPicture(const TPDF417Symbol& symbol, int lineHeight, int dotSize) {
  PrintPicture picture;
  if (symbol.IsEmpty()) return picture;
  // A dot size too large for memory gives no picture rather than a wrong one
  // (or an overflowing size): the picture is refused above 256 MiB.
  const int64_t wide = int64_t{symbol.Width()} * dotSize;
  const int64_t high = int64_t{symbol.Height()} * lineHeight * dotSize;
  constexpr int64_t kMaxPictureBytes = int64_t{256} << 20;
  if (wide > INT32_MAX / 2 || high > INT32_MAX / 2 || (wide + 31) / 8 * high > kMaxPictureBytes)
    throw VmError("Out of memory");
  picture.width = static_cast<int>(wide);
  picture.height = static_cast<int>(high);
  picture.stride = static_cast<size_t>((wide + 7) / 8);
  picture.bits.assign(picture.stride * static_cast<size_t>(picture.height), 0);
  const int rowHeight = lineHeight * dotSize;
  for (int y = 0; y < symbol.Height(); ++y) {
    uint8_t* line = picture.bits.data() + static_cast<size_t>(y) * rowHeight * picture.stride;
    if (dotSize == 1) {
      std::memcpy(line, symbol.Row(y), picture.stride);
    } else {
      for (int x = 0; x < symbol.Width(); ++x) {
        if (!symbol.IsBlack(x, y)) continue;
        for (int p = x * dotSize, end = p + dotSize; p < end; ++p) line[p / 8] |= static_cast<uint8_t>(0x80 >> (p % 8));
      }
    }
    for (int k = 1; k < rowHeight; ++k) std::memcpy(line + k * picture.stride, line, picture.stride);
  }
  return picture;
}

namespace {

void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<uint32_t>(data.size()));
  const std::string typed = type + data;
  png += typed;
  AppendBigEndian(png, static_cast<uint32_t>(
                           crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string PngOfPrintPicture(const PrintPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return "";
  // Greyscale of one bit: 0 is black, so the bits are inverted. Each row is
  // preceded by its filter type, 0 (none).
  std::string rows;
  rows.reserve((picture.stride + 1) * static_cast<size_t>(picture.height));
  const int spare = static_cast<int>(picture.stride * 8) - picture.width;
  const uint8_t lastMask = static_cast<uint8_t>(0xFF << spare);
  for (int y = 0; y < picture.height; ++y) {
    rows += '\0';
    const uint8_t* line = picture.bits.data() + static_cast<size_t>(y) * picture.stride;
    for (size_t i = 0; i < picture.stride; ++i) {
      uint8_t inverted = static_cast<uint8_t>(~line[i]);
      if (i + 1 == picture.stride) inverted &= lastMask;
      rows += static_cast<char>(inverted);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw VmError("Out of memory");
  packed.resize(packedSize);

  std::string header;
  AppendBigEndian(header, static_cast<uint32_t>(picture.width));
  AppendBigEndian(header, static_cast<uint32_t>(picture.height));
  header += std::string("\x01\x00\x00\x00\x00", 5);  // bit depth 1, greyscale, deflate, no filter, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", "");
  return png;
}
