#include "check/printingnotices.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "wordprocessor/package.h"
#include "wordprocessor/wordprocessor.h"

namespace check {
namespace {

std::string XmlText(const pugi::xml_document& xml) {
  std::ostringstream out;
  xml.save(out, "", pugi::format_raw);
  return out.str();
}

// The body text's size in points from the default run properties and the
// default paragraph style, 10.5 (五号) when neither says.
double DefaultSizePt(const pugi::xml_node& styles) {
  double size = 10.5;
  if (const auto sz = styles.child("w:docDefaults").child("w:rPrDefault").child("w:rPr").child("w:sz"))
    size = sz.attribute("w:val").as_double() / 2;
  for (pugi::xml_node style : styles.children("w:style"))
    if (std::string(style.attribute("w:type").value()) == "paragraph" && style.attribute("w:default").as_bool())
      if (const auto sz = style.child("w:rPr").child("w:sz")) size = sz.attribute("w:val").as_double() / 2;
  return size;
}

// Sets the characters' spacing of the default run properties, in
// twentieths of a point.
void SetDefaultSpacing(pugi::xml_node styles, int twentieths) {
  pugi::xml_node defaults = styles.child("w:docDefaults");
  if (!defaults) defaults = styles.prepend_child("w:docDefaults");
  pugi::xml_node rPrDefault = defaults.child("w:rPrDefault");
  if (!rPrDefault) rPrDefault = defaults.prepend_child("w:rPrDefault");
  pugi::xml_node rPr = rPrDefault.child("w:rPr");
  if (!rPr) rPr = rPrDefault.append_child("w:rPr");
  pugi::xml_node spacing = rPr.child("w:spacing");
  if (!spacing) spacing = rPr.append_child("w:spacing");
  if (!spacing.attribute("w:val")) spacing.append_attribute("w:val");
  spacing.attribute("w:val").set_value(twentieths);
}

}  // namespace

double GridCharacterPitch(double fontSizePt, long charSpace) { return fontSizePt + charSpace / 4096.0; }

PreparedDocument PrepareForPrinting(std::string bytes, const std::string& extension) {
  PreparedDocument out;
  const wp::DocumentKind kind = wp::KindOfDocument(bytes);
  if (kind == wp::DocumentKind::Word97 && extension == "wps")
    out.notices.push_back("这是 WPS 文字的二进制 .wps 文件：LibreOffice 可能把其中的图形（如版头分隔线）排在别处。");
  if (kind != wp::DocumentKind::OfficeOpenXml) {
    out.bytes = std::move(bytes);
    if (!out.notices.empty()) out.notices.push_back("建议检查作者用自己的文字处理软件（WPS 或 Word）导出的 PDF 文件。");
    return out;
  }
  wp::Package package;
  try {
    package = wp::Package::FromZip(bytes, "");
  } catch (const std::exception&) {
    out.bytes = std::move(bytes);
    return out;
  }
  bool changed = false;
  pugi::xml_document document, styles;
  if (document.load_string(package.Get("word/document.xml").c_str())) {
    bool pageSize = false;
    std::optional<long> charSpace;
    for (pugi::xpath_node sectPr : document.select_nodes("//w:sectPr")) {
      pageSize = pageSize || sectPr.node().child("w:pgSz");
      pugi::xml_node grid = sectPr.node().child("w:docGrid");
      const std::string type = grid.attribute("w:type").value();
      if (type == "linesAndChars" || type == "snapToChars") {
        charSpace = grid.attribute("w:charSpace").as_llong(0);
        // LibreOffice gives a 16-point character two cells of such a grid:
        // the grid is printed as Word sets it, a line grid with the
        // characters spaced to Word's pitch.
        grid.attribute("w:type").set_value("lines");
        grid.remove_attribute("w:charSpace");
        changed = true;
      }
    }
    if (!pageSize) out.notices.push_back("文档未设定纸张大小：LibreOffice 按 Letter 纸排版，页面尺寸以作者导出的 PDF 为准。");
    if (charSpace && styles.load_string(package.Get("word/styles.xml").c_str())) {
      pugi::xml_node root = styles.child("w:styles");
      const double size = DefaultSizePt(root);
      const double pitch = GridCharacterPitch(size, *charSpace);
      // Rounded down, so that a full line's characters still fit it.
      SetDefaultSpacing(root, static_cast<int>(std::floor((pitch - size) * 20)));
      package.Set("word/styles.xml", XmlText(styles));
      char text[256];
      std::snprintf(text, sizeof text,
                    "文档使用“文字对齐字符网格”（w:docGrid linesAndChars），LibreOffice 对它的排版与 WPS、Word 不同："
                    "已按网格的字距（每字 %.2f 磅）校正后检查。",
                    pitch);
      out.notices.push_back(text);
    }
    if (changed) package.Set("word/document.xml", XmlText(document));
  }
  for (const std::string& name : package.Names()) {
    if (name.rfind("word/footer", 0) != 0 && name.rfind("word/header", 0) != 0) continue;
    if (package.Get(name).find("w:xAlign=\"outside\"") != std::string::npos) {
      out.notices.push_back("页码框按“外侧”对齐：LibreOffice 把每页的页码都排在左侧，页码位置以作者导出的 PDF 为准。");
      break;
    }
  }
  if (!out.notices.empty()) out.notices.push_back("建议检查作者用自己的文字处理软件（WPS 或 Word）导出的 PDF 文件。");
  out.bytes = changed ? package.ToZip() : std::move(bytes);
  return out;
}

}  // namespace check
