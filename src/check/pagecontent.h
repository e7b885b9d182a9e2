#pragma once
// What the layout check reads from a printed page: the words with their
// boxes, fonts and sizes, and a render of the page for the drawn rules and
// the colours. Lengths are millimetres from the page's top-left corner.
#include <cstdint>
#include <string>
#include <vector>

namespace check {

constexpr double kMillimetresPerPoint = 25.4 / 72.0;

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double Width() const { return x1 - x0; }
  double Height() const { return y1 - y0; }
  double CentreY() const { return (y0 + y1) / 2; }
  Box United(const Box& other) const;
};

struct Word {
  std::u32string text;
  std::vector<Box> chars;  // one box per character of `text`
  Box box;
  std::string font;        // the font's name in the file, subset prefix removed
  double sizePt = 0;
};

// A page render: 0xAARRGGBB pixels, row by row.
struct Raster {
  int width = 0, height = 0;
  double pixelsPerMm = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

struct Page {
  int number = 0;  // from 1
  double widthMm = 0, heightMm = 0;
  std::vector<Word> words;
  Raster raster;
};

// A font that the document asks for in its own text, with a piece of that
// text to find where it was printed.
struct RequestedFont {
  std::string name;
  std::u32string sample;
};

struct PrintedDocument {
  std::vector<Page> pages;
  // Known for word-processor documents; empty for a PDF, which does not
  // say which fonts it was meant to have.
  std::vector<RequestedFont> requestedFonts;
  bool requestedFontsKnown = false;
};

std::u32string FromUtf8(const std::string& utf8);
// Many programs write a PDF whose text maps shared glyphs to the Kangxi
// radicals ("⼀" U+2F00 for "一"): the ideograph the radical looks like, or
// the character itself.
char32_t UnifiedIdeograph(char32_t c);
std::string ToUtf8(const std::u32string& text);

}  // namespace check
