// vellumark-picture, the helper program that decodes a seal's picture: a
// PNG with Qt's image reader, an SVG with Qt's SVG renderer, and writes it
// as a PNG with transparency, its longer side at most the pixels asked for.
//
//   vellumark-picture png|svg MAX-PIXELS  < picture  > png
//
// Exit 0 with the PNG on standard output; 1 with the reason on standard
// error (Chinese, one line). A program of its own: the SVG renderer draws
// text, which needs a GUI application (offscreen), and a picture that
// crashes or exhausts a decoder takes only this process with it. The
// caller (settings/sealpicture) has checked the bytes first: their kind,
// their size and, for an SVG, that it refers to nothing outside itself.
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxInputBytes = 8 << 20;
constexpr int kAllocationLimitMb = 256;

int Fail(const char* reason) {
  std::fprintf(stderr, "%s\n", reason);
  return 1;
}

QByteArray ReadInput() {
  QByteArray bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0 && bytes.size() <= kMaxInputBytes)
    bytes.append(chunk, static_cast<qsizetype>(n));
  return bytes;
}

QImage DecodePng(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  return reader.read();
}

QImage RenderSvg(const QByteArray& bytes, int maxPixels) {
  QSvgRenderer renderer(bytes);
  if (!renderer.isValid()) return QImage();
  QSizeF size = renderer.viewBoxF().size();
  if (size.isEmpty()) size = renderer.defaultSize();
  if (size.isEmpty()) return QImage();
  size.scale(maxPixels, maxPixels, Qt::KeepAspectRatio);
  QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "png") != 0 && std::strcmp(argv[1], "svg") != 0))
    return Fail("用法：vellumark-picture png|svg 最大像素 < 图片 > png");
  const int maxPixels = std::atoi(argv[2]);
  if (maxPixels < 16 || maxPixels > 8192) return Fail("最大像素应在 16 至 8192 之间。");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  const QByteArray input = ReadInput();
  if (input.size() > kMaxInputBytes) return Fail("图片文件过大。");
  const bool svg = std::strcmp(argv[1], "svg") == 0;
  QImage image = svg ? RenderSvg(input, maxPixels) : DecodePng(input);
  if (image.isNull()) return Fail(svg ? "SVG 图片无法解析。" : "PNG 图片已损坏，无法解码。");
  if (image.width() > maxPixels || image.height() > maxPixels)
    image = image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  if (!image.convertToFormat(QImage::Format_ARGB32).save(&out, "PNG")) return Fail("图片无法写成 PNG。");
  return std::fwrite(png.constData(), 1, static_cast<size_t>(png.size()), stdout) == static_cast<size_t>(png.size())
             ? 0
             : Fail("图片无法写出。");
}
