// The barcode drawing control: encoding rules, clamping, painting and the
// print bitmap, read back with a real decoder.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <functional>
#include <string>
#include <vector>

#include "barcode/printpicture.h"
#include "widgets/pdf417barcodecontrol.h"
#include "support/pdf417_decode.h"
#include "platform/codepage.h"
#include "platform/errors.h"

namespace {

// Six thousand bytes of plain text, more than one symbol can hold, so any encode of a line list
// that contains it throws the too-big VmError.
const std::string kTooBig(6000, 'x');

// Comparing the grey level with the midpoint reads one-bit bitmaps, decoded PNGs and grabbed
// widget images the same way.
bool IsBlack(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The control's module bitmap as text, to compare symbols.
std::string Modules(const TPDF417BarcodeControl& control) {
  // Rows top to bottom, each left to right, one character a module; the tests compare these
  // strings to tell that a failed or scale-only change left the symbol untouched.
  const TPDF417Symbol& m = control.ModuleBitmap();
  std::string bits;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) bits += m.IsBlack(x, y) ? '1' : '0';
  return bits;
}

// Fails the test when the change returns normally; a VmError must carry exactly this message, and
// any other exception escapes as an uncaught error.
void ExpectTooBig(const std::function<void()>& change) {
  try {
    change();
    ADD_FAILURE() << "no error";
  } catch (const VmError& error) {
    EXPECT_STREQ(error.what(), "The text is too big");
  }
}

TEST(PDF417Barcode, NewControlShowsPdfBarcode) {
  TPDF417BarcodeControl control;
  EXPECT_EQ(control.Lines(), std::vector<std::string>{"PDF417 BARCODE"});
  EXPECT_EQ(control.ErrorLevel(), 3);
  EXPECT_TRUE(control.AutoSize());
  EXPECT_EQ(control.Options(), TPDF417Options(poAutoErrorLevel));
  EXPECT_EQ(control.FixedColumn(), 0);
  EXPECT_EQ(control.FixedRow(), 0);
  EXPECT_EQ(control.LineHeight(), 3);
  EXPECT_EQ(control.DotSize(), 1);
  // One data column: 17 modules for the codeword plus 69 for the start and stop patterns and the
  // two row indicators gives 86 modules; the 17 is the count of module rows.
  EXPECT_EQ(control.ModuleBitmap().Width(), 86);
  EXPECT_EQ(control.ModuleBitmap().Height(), 17);
  // Auto size takes the symbol's size: 17 rows times line height 3 times dot size 1 gives 51
  // pixels.
  EXPECT_EQ(control.size(), QSize(86, 51));

  const QImage& print = control.GetPrintBitmap();
  EXPECT_EQ(print.format(), QImage::Format_Mono);
  EXPECT_EQ(print.size(), QSize(86, 51));
  EXPECT_EQ(pdf417test::DecodeImage(print), "PDF417 BARCODE");
}

TEST(PDF417Barcode, PrintBitmapIsTheScaledModules) {
  TPDF417BarcodeControl control;
  control.SetDotSize(2);
  control.SetLineHeight(4);
  const QImage print = control.GetPrintBitmap();
  ASSERT_EQ(print.size(), QSize(86 * 2, 17 * 4 * 2));
  const TPDF417Symbol& m = control.ModuleBitmap();
  for (int y = 0; y < print.height(); ++y)
    for (int x = 0; x < print.width(); ++x)
      ASSERT_EQ(IsBlack(print, x, y), m.IsBlack(x / 2, y / 8)) << x << "," << y;
  // No quiet zone: the start pattern's first bar is the first column, and
  // the stop pattern's last bar the last.
  EXPECT_TRUE(IsBlack(print, 0, 0));
  EXPECT_TRUE(IsBlack(print, print.width() - 1, print.height() - 1));
  // Exact colours show the mono bitmap uses pure black and white; pixel 32 is module 16, the last
  // of the start pattern 11111111010101000, which is light.
  EXPECT_EQ(print.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(print.pixelColor(16 * 2, 0), QColor(Qt::white));
}

// The PNG file that the document and the command line take, read with Qt's
// own PNG reader and a real decoder: every pixel as the scaled modules,
// whatever the row's width in bytes (86, 172 and 258 pixels leave 2, 4 and
// 6 spare bits in a row's last byte).
TEST(PDF417Barcode, PrintPictureAsPngIsTheScaledModules) {
  // Encoded without a control, in the default shape, so only the picture and PNG code is
  // exercised.
  TPDF417Symbol symbol;
  symbol.Encode("PDF417 print picture", TPDF417Shape{});
  ASSERT_EQ(symbol.Width(), 86);
  for (int dot : {1, 2, 3}) {
    // Line height 3 with dot sizes 1 to 3; the PNG comes back as a byte string that Qt decodes.
    const QImage png = QImage::fromData(QByteArray::fromStdString(PngOfPrintPicture(MakePrintPicture(symbol, 3, dot))));
    ASSERT_EQ(png.size(), QSize(86 * dot, symbol.Height() * 3 * dot)) << "dot size " << dot;
    for (int y = 0; y < png.height(); ++y)
      for (int x = 0; x < png.width(); ++x)
        ASSERT_EQ(IsBlack(png, x, y), symbol.IsBlack(x / dot, y / (3 * dot))) << dot << ": " << x << "," << y;
    EXPECT_EQ(pdf417test::DecodeImage(png), "PDF417 print picture") << "dot size " << dot;
  }
  // A symbol that was never encoded gives an empty string, not a PNG of no size.
  EXPECT_EQ(PngOfPrintPicture(MakePrintPicture(TPDF417Symbol(), 3, 1)), "");
}

TEST(PDF417Barcode, ScaleChangesRepaintWithoutEncoding) {
  TPDF417BarcodeControl control;
  const std::string before = Modules(control);
  control.SetDotSize(2);
  // 86 × 2 wide and 17 × 3 × 2 high.
  EXPECT_EQ(control.size(), QSize(172, 102));
  control.SetDotSize(1);
  control.SetLineHeight(1);
  EXPECT_EQ(control.size(), QSize(86, 17));
  EXPECT_EQ(Modules(control), before);

  // With lines that cannot be encoded, only the setters that re-encode fail.
  ExpectTooBig([&] { control.SetLines({kTooBig}); });
  // The lines are stored even though their encode threw.
  EXPECT_EQ(control.Lines(), std::vector<std::string>{kTooBig});
  EXPECT_EQ(Modules(control), before);  // the previous symbol stays
  // None of these five calls re-encode, so they succeed with the unencodable lines and the size
  // follows the old symbol.
  control.SetDotSize(3);
  control.SetLineHeight(2);
  control.SetAutoSize(false);
  control.SetAutoSize(true);
  control.SetFixedColumn(4);  // poFixedColumn is off
  control.SetFixedRow(10);    // poFixedRow is off
  // 258 by 102: the old 86 by 17 modules at dot size 3 and line height 2.
  EXPECT_EQ(control.size(), QSize(86 * 3, 17 * 2 * 3));
  ExpectTooBig([&] { control.SetErrorLevel(1); });
  // The options are kept although the encode threw, which is why the next fixed column change
  // re-encodes and fails.
  ExpectTooBig([&] { control.SetOptions(poFixedColumn); });
  ExpectTooBig([&] { control.SetFixedColumn(5); });  // poFixedColumn is on now
  ExpectTooBig([&] { control.Rebuild(); });
  EXPECT_EQ(Modules(control), before);
}

// Each case runs one setter on a new control and reads its getter: line heights 0 and 11 both give
// 3, dot sizes below 1 give 1, error levels 9 and -1 give 0, and negative fixed columns and rows
// give 0.
TEST(PDF417Barcode, SettersClamp) {
  struct Case {
    void (TPDF417BarcodeControl::*set)(int);
    int (TPDF417BarcodeControl::*get)() const;
    int given;
    int stored;
  };
  const Case cases[] = {
      {&TPDF417BarcodeControl::SetLineHeight, &TPDF417BarcodeControl::LineHeight, 0, 3},
      {&TPDF417BarcodeControl::SetLineHeight, &TPDF417BarcodeControl::LineHeight, 11, 3},
      {&TPDF417BarcodeControl::SetLineHeight, &TPDF417BarcodeControl::LineHeight, 10, 10},
      {&TPDF417BarcodeControl::SetLineHeight, &TPDF417BarcodeControl::LineHeight, 1, 1},
      {&TPDF417BarcodeControl::SetDotSize, &TPDF417BarcodeControl::DotSize, 0, 1},
      {&TPDF417BarcodeControl::SetDotSize, &TPDF417BarcodeControl::DotSize, -5, 1},
      {&TPDF417BarcodeControl::SetDotSize, &TPDF417BarcodeControl::DotSize, 4, 4},
      {&TPDF417BarcodeControl::SetErrorLevel, &TPDF417BarcodeControl::ErrorLevel, 9, 0},
      {&TPDF417BarcodeControl::SetErrorLevel, &TPDF417BarcodeControl::ErrorLevel, -1, 0},
      {&TPDF417BarcodeControl::SetErrorLevel, &TPDF417BarcodeControl::ErrorLevel, 8, 8},
      {&TPDF417BarcodeControl::SetFixedColumn, &TPDF417BarcodeControl::FixedColumn, -4, 0},
      {&TPDF417BarcodeControl::SetFixedColumn, &TPDF417BarcodeControl::FixedColumn, 40, 40},
      {&TPDF417BarcodeControl::SetFixedRow, &TPDF417BarcodeControl::FixedRow, -1, 0},
      {&TPDF417BarcodeControl::SetFixedRow, &TPDF417BarcodeControl::FixedRow, 7, 7},
  };
  for (const Case& c : cases) {
    TPDF417BarcodeControl control;
    (control.*c.set)(c.given);
    EXPECT_EQ((control.*c.get)(), c.stored) << "given " << c.given;
  }
}

// At dot size 100000 the print bitmap would be 8,600,000 by 5,100,000 pixels; making it throws a
// VmError, and the control works again once the dot size is small.
TEST(PDF417Barcode, PrintBitmapTooLargeForMemoryFails) {
  TPDF417BarcodeControl control;
  control.SetAutoSize(false);
  control.SetDotSize(100000);
  EXPECT_THROW(control.GetPrintBitmap(), VmError);
  control.SetDotSize(1);
  EXPECT_EQ(control.GetPrintBitmap().size(), QSize(86, 51));
}

TEST(PDF417Barcode, OptionsShapeTheSymbol) {
  TPDF417BarcodeControl control;
  // With poAutoErrorLevel on, the given level does not change the symbol, which keeps its 17 rows.
  control.SetErrorLevel(0);
  EXPECT_EQ(control.ModuleBitmap().Height(), 17);  // the level is automatic
  // Options cleared, level 0 is used: 9 data entries and 2 correction entries fill 1 column by 11
  // rows.
  control.SetOptions({});
  EXPECT_EQ(control.ModuleBitmap().Width(), 86);
  EXPECT_EQ(control.ModuleBitmap().Height(), 11);

  TPDF417BarcodeControl fixed;
  const std::string before = Modules(fixed);
  // Storing a fixed column count does not re-encode while poFixedColumn is off.
  fixed.SetFixedColumn(4);
  EXPECT_EQ(Modules(fixed), before);
  fixed.SetOptions(TPDF417Options(poAutoErrorLevel) | poFixedColumn);
  // Four data columns: 17 × 4 + 69 = 137 modules.
  EXPECT_EQ(fixed.ModuleBitmap().Width(), 17 * 4 + 69);
  fixed.SetFixedRow(10);
  fixed.SetOptions(TPDF417Options(poAutoErrorLevel) | poFixedColumn | poFixedRow);
  EXPECT_EQ(fixed.ModuleBitmap().Width(), 17 * 4 + 69);
  EXPECT_EQ(fixed.ModuleBitmap().Height(), 10);
  EXPECT_EQ(pdf417test::DecodeImage(fixed.GetPrintBitmap()), "PDF417 BARCODE");

  // Fixed rows alone: the columns follow.
  TPDF417BarcodeControl rows;
  rows.SetFixedRow(5);
  rows.SetOptions(poFixedRow);
  EXPECT_EQ(rows.ModuleBitmap().Height(), 5);
}

TEST(PDF417Barcode, LinesAreJoinedByCrLf) {
  TPDF417BarcodeControl control;
  // Lines are joined with CR LF between them and none after the last.
  control.SetLines({"A", "B"});
  EXPECT_EQ(pdf417test::DecodeImage(control.GetPrintBitmap()), "A\r\nB");
  // An empty line still adds its separator, and code page 936 bytes pass through unchanged.
  control.AddLine("");
  control.AddLine(cp936::FromUtf8("公文"));
  EXPECT_EQ(pdf417test::DecodeImage(control.GetPrintBitmap()), "A\r\nB\r\n\r\n" + cp936::FromUtf8("公文"));
  // The text ends at its first zero byte.
  control.SetLines({std::string("AB\0CD", 5)});
  EXPECT_EQ(pdf417test::DecodeImage(control.GetPrintBitmap()), "AB");
}

TEST(PDF417Barcode, ClearedLinesShowNoSymbol) {
  TPDF417BarcodeControl control;
  // No lines: an empty module bitmap, a print bitmap of no size, and a paint that leaves every
  // pixel light.
  control.ClearLines();
  EXPECT_TRUE(control.ModuleBitmap().IsEmpty());
  EXPECT_EQ(control.GetPrintBitmap().size(), QSize(0, 0));
  control.resize(40, 30);
  const QImage shown = control.grab().toImage();
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) ASSERT_FALSE(IsBlack(shown, x, y));
  // A line after the clear gives a symbol again.
  control.AddLine("X");
  EXPECT_FALSE(control.ModuleBitmap().IsEmpty());
}

// The line is appended before the encode: after the failure the control holds the default line and
// the big one, while the symbol is still the default's.
TEST(PDF417Barcode, TooBigLineKeepsThePreviousSymbol) {
  TPDF417BarcodeControl control;
  const std::string before = Modules(control);
  ExpectTooBig([&] { control.AddLine(kTooBig); });
  EXPECT_EQ(Modules(control), before);
  EXPECT_EQ(control.Lines().size(), 2u);
  // Cleared, then too big: no symbol, as after the clear.
  control.ClearLines();
  // After a clear there is no previous symbol to keep, so a failed add leaves it empty.
  ExpectTooBig([&] { control.AddLine(kTooBig); });
  EXPECT_TRUE(control.ModuleBitmap().IsEmpty());
}

TEST(PDF417Barcode, PaintCentresOrCuts) {
  TPDF417BarcodeControl control;
  control.SetAutoSize(false);
  control.resize(200, 100);
  QImage shown = control.grab().toImage();
  // The symbol is centred with integer division: (200 - 86) / 2 = 57 and (100 - 51) / 2 = 24.
  const int x = (200 - 86) / 2, y = (100 - 51) / 2;
  EXPECT_TRUE(IsBlack(shown, x, y));
  EXPECT_FALSE(IsBlack(shown, x - 1, y));
  EXPECT_FALSE(IsBlack(shown, x, y - 1));
  // The symbol's last pixel at (142, 74) is dark, and the pixels just past it to the right and
  // below are light.
  EXPECT_TRUE(IsBlack(shown, x + 85, y + 50));
  EXPECT_FALSE(IsBlack(shown, x + 86, y + 50));
  EXPECT_FALSE(IsBlack(shown, x + 85, y + 51));

  // In a control smaller than the symbol the drawing starts at the top left and is cut at the
  // right and bottom, so the shown pixels equal the print bitmap's at the same places.
  control.resize(50, 30);
  shown = control.grab().toImage();
  const QImage print = control.GetPrintBitmap();
  for (int py = 0; py < 30; ++py)
    for (int px = 0; px < 50; ++px) ASSERT_EQ(IsBlack(shown, px, py), IsBlack(print, px, py)) << px << "," << py;

  // Larger dots and lines are drawn as blocks.
  control.SetDotSize(3);
  control.SetLineHeight(2);
  control.resize(300, 150);
  shown = control.grab().toImage();
  const QImage big = control.GetPrintBitmap();
  // The 258 by 102 bitmap centred in 300 by 150 starts at (21, 24).
  const int bx = (300 - big.width()) / 2, by = (150 - big.height()) / 2;
  for (int py = 0; py < big.height(); ++py)
    for (int px = 0; px < big.width(); ++px)
      ASSERT_EQ(IsBlack(shown, bx + px, by + py), IsBlack(big, px, py)) << px << "," << py;
  // Back to the defaults so that auto size below takes 86 by 51.
  control.SetDotSize(1);
  control.SetLineHeight(3);

  // Auto size again: the control takes the symbol's size.
  control.SetAutoSize(true);
  EXPECT_EQ(control.size(), QSize(86, 51));
  shown = control.grab().toImage();
  ASSERT_EQ(shown.size(), QSize(86, 51));
  EXPECT_EQ(pdf417test::DecodeImage(shown), "PDF417 BARCODE");
}

TEST(PDF417Barcode, BarcodeWindowPayload) {
  const std::string payload = cp936::FromUtf8(
      "GB0626-2005^ZX000124^示例市人民政府^通知^示政〔2013〕5号^各区人民政府^关于示例工作的通知^无^特急^"
      "20130305^^示例市人民政府办公厅^20130306^^|");
  TPDF417BarcodeControl control;
  // Cleared first so the payload is the only line and no CR LF is added.
  control.ClearLines();
  control.AddLine(payload);
  const QImage& print = control.GetPrintBitmap();
  // 154 = 17 × 5 + 69 for 5 data columns, and 78 = 26 rows × line height 3.
  EXPECT_EQ(print.size(), QSize(154, 78));
  EXPECT_EQ(print.depth(), 1);
  EXPECT_EQ(pdf417test::DecodeImage(print), payload);
}

}  // namespace
