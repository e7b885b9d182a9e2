#pragma once
// The PDF417 symbol as the picture that is printed, as a QImage: the barcode
// drawing control shows it, the clipboard takes it.
#include <QImage>

#include "barcode/pdf417symbol.h"
#include "barcode/printpicture.h"

// The symbol as a one-bit picture (QImage::Format_Mono, black modules on
// white, no quiet zone): each module becomes a block `dotSize` pixels wide
// and `lineHeight` x `dotSize` pixels high. An empty symbol gives a 0 x 0
// image. Needs no QApplication.
QImage MakePrintBitmap(const TPDF417Symbol& symbol, int lineHeight, int dotSize);

// A print picture as that QImage (a null image for a 0 x 0 picture).
QImage ImageOfPrintPicture(const PrintPicture& picture);
