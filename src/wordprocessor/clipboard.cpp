// The word processor's pasting from the clipboard, on its own so that a
// program without windows (the command line, which hands pictures over with
// PastePicture) links no Qt Gui.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "platform/errors.h"
#include "wordprocessor/desktop.h"
#include "wordprocessor/docstate.h"
#include "wordprocessor/wordprocessor.h"

namespace wp {

std::optional<Picture> ClipboardPicture() {
  // Without a GUI application object there is no clipboard to read.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return std::nullopt;
  QImage image = clipboard->image();
  if (image.isNull()) return std::nullopt;
  return PictureOfImage(image);
}

std::optional<Picture> PictureOfImage(QImage image) {
  if (image.isNull()) return std::nullopt;
  // A black-and-white picture (the barcode) is kept as a one-bit PNG.
  bool blackAndWhite = true;
  for (int y = 0; y < image.height() && blackAndWhite; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = image.pixel(x, y);
      if (qAlpha(p) != 255 || !((qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0) ||
                                (qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255))) {
        blackAndWhite = false;
        break;
      }
    }
  }
  if (blackAndWhite) image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::nullopt;
  Picture picture;
  picture.png.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  picture.widthPixels = image.width();
  picture.heightPixels = image.height();
  return picture;
}

void Selection::Paste() {
  std::optional<Picture> picture = ClipboardPicture();
  if (!picture) throw VmError("The clipboard holds no picture to paste.");
  PastePicture(*picture);
}

}  // namespace wp
