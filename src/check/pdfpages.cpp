// The module vellumark-pdf.so: the layout check's reading of a PDF with
// Poppler, loaded only when a check runs (check/pdfpagesloader.cpp).
#include "check/pdfpages.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "check/checkerror.h"
#include "platform/modules.h"

namespace check {
namespace {

// Installed as Poppler's debug and error handler below, so messages about damaged files are
// dropped.
void Quiet(const std::string&, void*) {}

// Joins UTF-16 surrogate pairs into one code point: D840 DC00 gives 0x10000 + (0x40 << 10) =
// 0x20000. A lone surrogate is kept as it is.
std::u32string FromUtf16(const poppler::ustring& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    out += c;
  }
  return out;
}

// "ABCDEF+NotoSerifCJKjp-Regular" names the subset of a font; the check
// wants the font.
std::string WithoutSubsetPrefix(const std::string& name) {
  // Only six capital letters and a '+' count as a tag, and something must follow it; "ABCDEF+"
  // alone is kept whole.
  if (name.size() > 7 && name[6] == '+') {
    bool tag = true;
    for (int i = 0; i < 6; ++i) tag = tag && name[i] >= 'A' && name[i] <= 'Z';
    if (tag) return name.substr(7);
  }
  return name;
}

Box ToMm(const poppler::rectf& r) {
  return Box{r.left() * kMillimetresPerPoint, r.top() * kMillimetresPerPoint, r.right() * kMillimetresPerPoint,
             r.bottom() * kMillimetresPerPoint};
}

}  // namespace
}  // namespace check

// Exported under this name, which ReadPdfPages looks up in the module; its signature must match
// ReadPdfPages exactly, because the loader casts the entry to that type.
VELLUMARK_MODULE_ENTRY std::vector<check::Page> VellumarkReadPdfPages(
    const std::string& pdfBytes, const std::string& shownPath, const std::function<bool(int, int)>& progress) {
  using namespace check;
  poppler::set_debug_error_function(Quiet, nullptr);
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(pdfBytes.data(), static_cast<int>(pdfBytes.size())));
  if (!document) throw CheckError("无法读取文件“" + shownPath + "”：它不是可读的 PDF 文件。");
  if (document->is_locked()) throw CheckError("无法读取文件“" + shownPath + "”：PDF 文件有密码保护。");
  const int count = document->pages();
  if (count <= 0) throw CheckError("无法读取文件“" + shownPath + "”：文件中没有页面。");
  if (count > kMaxCheckedPages)
    throw CheckError("无法检查文件“" + shownPath + "”：它有 " + std::to_string(count) + " 页，多于公文可能有的 " +
                     std::to_string(kMaxCheckedPages) + " 页，不予检查。");

  // One renderer serves every page; ARGB32 gives four bytes a pixel, the layout the raster copy
  // below expects.
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);

  std::vector<Page> pages;
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) throw CheckError("无法读取文件“" + shownPath + "”：第 " + std::to_string(i + 1) + " 页无法读取。");
    Page out;
    out.number = i + 1;
    const poppler::rectf rect = page->page_rect(poppler::media_box);
    out.widthMm = rect.width() * kMillimetresPerPoint;
    out.heightMm = rect.height() * kMillimetresPerPoint;
    for (const poppler::text_box& box : page->text_list(poppler::page::text_list_include_font)) {
      Word word;
      word.text = FromUtf16(box.text());
      word.box = ToMm(box.bbox());
      for (size_t c = 0; c < word.text.size(); ++c) word.chars.push_back(ToMm(box.char_bbox(c)));
      if (box.has_font_info()) {
        // A word may mix faces ("1." in a Latin face before Chinese text):
        // it is named by the face of its first Chinese character.
        int named = 0;
        // The first character at or above U+2E80, the start of the CJK ranges, names the word's
        // font; with none, the first character does.
        for (size_t c = 0; c < word.text.size(); ++c)
          if (word.text[c] >= 0x2E80) {
            named = static_cast<int>(c);
            break;
          }
        word.font = WithoutSubsetPrefix(box.get_font_name(named));
        word.sizePt = box.get_font_size();
      }
      // Boxes with no text are dropped, so every stored word has at least one character.
      if (!word.text.empty()) out.words.push_back(std::move(word));
    }
    // A page larger than any paper is drawn coarser, within the pixel cap.
    const double pixelsAtFullResolution =
        (rect.width() / 72 * kRenderDotsPerInch) * (rect.height() / 72 * kRenderDotsPerInch);
    // An A4 page at 100 dpi has about 0.97 million pixels and keeps full resolution. An A2 page
    // would have 1654 × 2339 ≈ 3.87 million, so the resolution drops to 100 × √(2.2/3.87) ≈ 75
    // dpi, keeping the pixel count near the cap.
    const double dotsPerInch =
        pixelsAtFullResolution > kMaxPagePixels ? kRenderDotsPerInch * std::sqrt(kMaxPagePixels / pixelsAtFullResolution)
                                                : kRenderDotsPerInch;
    poppler::image image = renderer.render_page(page.get(), dotsPerInch, dotsPerInch);
    // When the render fails, the raster stays empty, but the page is kept with its words.
    if (image.is_valid()) {
      out.raster.width = image.width();
      out.raster.height = image.height();
      // The scale comes from the resolution actually used, so marks in millimetres land right on
      // coarser renders too.
      out.raster.pixelsPerMm = dotsPerInch / 25.4;
      out.raster.pixels.resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
      // Copied row by row because Poppler's rows may be padded past width × 4 bytes, while the
      // raster's rows are packed.
      for (int y = 0; y < image.height(); ++y) {
        std::memcpy(out.raster.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()),
                    image.const_data() + static_cast<ptrdiff_t>(y) * image.bytes_per_row(),
                    static_cast<size_t>(image.width()) * 4);
      }
    }
    pages.push_back(std::move(out));
    // Called after each page is stored; a false answer throws CheckCancelled, and the pages read
    // so far are discarded.
    if (progress && !progress(i + 1, count)) throw CheckCancelled();
  }
  return pages;
}
