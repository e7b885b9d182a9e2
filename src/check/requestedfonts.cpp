#include "check/requestedfonts.h"

#include <pugixml.hpp>

#include "wordprocessor/package.h"

namespace check {
namespace {

std::string FontOf(const pugi::xml_node& rPr) {
  const pugi::xml_node fonts = rPr.child("w:rFonts");
  std::string name = fonts.attribute("w:eastAsia").value();
  if (name.empty()) name = fonts.attribute("w:ascii").value();
  return name;
}

}  // namespace

std::vector<RequestedFont> RequestedFontsOfDocx(const std::string& docxBytes) {
  std::vector<RequestedFont> out;
  wp::Package package;
  try {
    package = wp::Package::FromZip(docxBytes, "");
  } catch (const std::exception&) {
    return out;
  }
  pugi::xml_document styles;
  if (styles.load_string(package.Get("word/styles.xml").c_str())) {
    const pugi::xml_node root = styles.child("w:styles");
    std::string name = FontOf(root.child("w:docDefaults").child("w:rPrDefault").child("w:rPr"));
    for (pugi::xml_node style : root.children("w:style"))
      if (std::string(style.attribute("w:type").value()) == "paragraph" && style.attribute("w:default").as_bool()) {
        const std::string normal = FontOf(style.child("w:rPr"));
        if (!normal.empty()) name = normal;
      }
    if (!name.empty()) out.push_back(RequestedFont{name, {}});
  }
  pugi::xml_document document;
  if (document.load_string(package.Get("word/document.xml").c_str())) {
    for (pugi::xpath_node run : document.select_nodes("//w:body//w:r[w:rPr/w:rFonts]")) {
      const std::string name = FontOf(run.node().child("w:rPr"));
      std::string text;
      for (pugi::xml_node t : run.node().children("w:t")) text += t.text().get();
      if (name.empty() || text.empty()) continue;
      std::u32string sample = FromUtf8(text);
      if (sample.size() > 6) sample.resize(6);
      out.push_back(RequestedFont{name, sample});
    }
  }
  return out;
}

}  // namespace check
