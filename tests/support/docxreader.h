#pragma once
// Reads a saved .docx back for the generation tests: the main text's
// paragraphs with their texts and direct formatting, and the floating
// shapes, straight from the XML (XPath over word/document.xml).
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

struct DocxParagraph {
  std::string text;         // UTF-8; w:tab as "\t"; text boxes left out
  std::string alignment;    // w:jc of the paragraph itself, "" when inherited
  double firstLineChars = 0;  // +first-line / −hanging indent in characters
  double leftChars = 0;
  double rightChars = 0;
  double rightTwips = 0;
  bool hasRightChars = false;
  std::vector<std::pair<std::string, double>> tabs;  // its own stops: alignment, twips
  std::string eastAsiaFont;  // of its first run with text
  double size = 0;           // points, of its first run with text; 0 when inherited
  int scaling = 0;           // w:w of the first run with text; 0 when none
  std::string lineRule;      // w:spacing/@w:lineRule
  int lineTwips = 0;         // w:spacing/@w:line
  int anchors = 0;           // floating drawings anchored in it
};

struct DocxShape {
  long long relativeHeight = 0;  // drawing order
  bool picture = false;
  bool textBox = false;
  std::string text;  // text-box text, UTF-8
  std::string hFrom, vFrom;
  long long hOffset = 0, vOffset = 0;  // EMU
  long long width = 0;                 // EMU
  std::string lineWidth;               // a:ln/@w of the shape, EMU
  std::string lineColour;              // a:ln//a:srgbClr/@val
  bool lineHidden = false;             // a:ln/a:noFill
  bool locked = false;
  std::string fontColour, font;        // of the text box's first run
  int fontHalfPoints = 0, scaling = 0;
  bool bold = false;
  std::string alignment;
  int paragraph = 0;  // the main-text paragraph (from 1) it is anchored in
};

inline std::string ReadZipPart(const std::string& path, const char* name) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!zip) throw std::runtime_error("cannot open " + path);
  zip_stat_t st;
  if (zip_stat(zip, name, 0, &st) != 0) {
    zip_close(zip);
    throw std::runtime_error(std::string("no part ") + name);
  }
  std::string bytes(st.size, '\0');
  zip_file_t* file = zip_fopen(zip, name, 0);
  zip_fread(file, bytes.data(), st.size);
  zip_fclose(file);
  zip_close(zip);
  return bytes;
}

inline constexpr double kCharacterTwips = 315;

struct Docx {
  pugi::xml_document xml;
  std::vector<DocxParagraph> paragraphs;
  std::vector<DocxShape> shapes;  // in drawing order

  explicit Docx(const std::string& path) {
    std::string bytes = ReadZipPart(path, "word/document.xml");
    if (!xml.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata))
      throw std::runtime_error("document.xml does not parse");
    int number = 0;
    for (const auto& x : xml.select_nodes("/w:document/w:body/w:p")) {
      pugi::xml_node p = x.node();
      ++number;
      DocxParagraph para;
      for (const auto& t : p.select_nodes(".//*[self::w:t or self::w:tab][not(ancestor::w:drawing)]"
                                          "[not(ancestor::mc:AlternateContent)][not(ancestor::w:pPr)]")) {
        if (std::string(t.node().name()) == "w:tab") para.text += "\t";
        else para.text += t.node().text().get();
      }
      pugi::xml_node pPr = p.child("w:pPr");
      para.alignment = pPr.child("w:jc").attribute("w:val").value();
      pugi::xml_node ind = pPr.child("w:ind");
      // Indents in twips, in characters of the 16-point base text with its
      // −0.25-point character spacing (315 twips); character units when given.
      if (auto a = ind.attribute("w:firstLine")) para.firstLineChars = a.as_double() / kCharacterTwips;
      if (auto a = ind.attribute("w:hanging")) para.firstLineChars = -a.as_double() / kCharacterTwips;
      if (auto a = ind.attribute("w:firstLineChars")) para.firstLineChars = a.as_double() / 100;
      if (auto a = ind.attribute("w:hangingChars")) para.firstLineChars = -a.as_double() / 100;
      if (auto a = ind.attribute("w:left")) para.leftChars = a.as_double() / kCharacterTwips;
      for (pugi::xml_node t = pPr.child("w:tabs").child("w:tab"); t; t = t.next_sibling("w:tab"))
        para.tabs.emplace_back(t.attribute("w:val").value(), t.attribute("w:pos").as_double());
      if (auto a = ind.attribute("w:right")) {
        para.rightTwips = a.as_double();
        para.rightChars = a.as_double() / kCharacterTwips;
        para.hasRightChars = true;
      }
      if (auto a = ind.attribute("w:rightChars")) {
        para.rightChars = a.as_double() / 100;
        para.hasRightChars = true;
      }
      para.lineRule = pPr.child("w:spacing").attribute("w:lineRule").value();
      para.lineTwips = pPr.child("w:spacing").attribute("w:line").as_int();
      pugi::xpath_node run = p.select_node("w:r[w:t]");
      pugi::xml_node rPr = run ? run.node().child("w:rPr") : pPr.child("w:rPr");
      para.eastAsiaFont = rPr.child("w:rFonts").attribute("w:eastAsia").value();
      para.size = rPr.child("w:sz").attribute("w:val").as_double() / 2;
      para.scaling = rPr.child("w:w").attribute("w:val").as_int();
      for (const auto& a : p.select_nodes(".//wp:anchor")) {
        (void)a;
        ++para.anchors;
      }
      paragraphs.push_back(para);
      for (const auto& a : p.select_nodes(".//wp:anchor[not(ancestor::mc:Fallback)]")) {
        pugi::xml_node anchor = a.node();
        DocxShape s;
        s.paragraph = number;
        s.relativeHeight = anchor.attribute("relativeHeight").as_llong();
        s.locked = anchor.attribute("locked").as_int() == 1;
        s.picture = anchor.select_node(".//pic:pic") ? true : false;
        s.textBox = anchor.select_node(".//wps:txbx") ? true : false;
        for (const auto& t : anchor.select_nodes(".//w:txbxContent//w:t")) s.text += t.node().text().get();
        s.hFrom = anchor.child("wp:positionH").attribute("relativeFrom").value();
        s.vFrom = anchor.child("wp:positionV").attribute("relativeFrom").value();
        s.hOffset = std::atoll(anchor.child("wp:positionH").child_value("wp:posOffset"));
        s.vOffset = std::atoll(anchor.child("wp:positionV").child_value("wp:posOffset"));
        s.width = anchor.child("wp:extent").attribute("cx").as_llong();
        if (auto ln = anchor.select_node(".//wps:spPr/a:ln")) {
          s.lineWidth = ln.node().attribute("w").value();
          s.lineColour = ln.node().select_node(".//a:srgbClr") ? ln.node().select_node(".//a:srgbClr").node().attribute("val").value() : "";
          s.lineHidden = ln.node().child("a:noFill") ? true : false;
        }
        if (auto r = anchor.select_node(".//w:txbxContent//w:r[w:t]")) {
          pugi::xml_node rp = r.node().child("w:rPr");
          s.font = rp.child("w:rFonts").attribute("w:eastAsia").value();
          s.fontColour = rp.child("w:color").attribute("w:val").value();
          s.fontHalfPoints = rp.child("w:sz").attribute("w:val").as_int();
          s.scaling = rp.child("w:w").attribute("w:val").as_int();
          pugi::xml_node b = rp.child("w:b");
          s.bold = b && std::string(b.attribute("w:val").value()) != "0" && std::string(b.attribute("w:val").value()) != "false";
          pugi::xml_node para = r.node().parent();
          s.alignment = para.child("w:pPr").child("w:jc").attribute("w:val").value();
        }
        shapes.push_back(s);
      }
    }
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const DocxShape& a, const DocxShape& b) { return a.relativeHeight < b.relativeHeight; });
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& p : paragraphs) texts.push_back(p.text);
    return texts;
  }
  // The paragraph (from 1) whose text is `text`, or 0.
  int Find(const std::string& text) const {
    for (size_t i = 0; i < paragraphs.size(); ++i)
      if (paragraphs[i].text == text) return static_cast<int>(i) + 1;
    return 0;
  }
  const DocxParagraph& P(int n) const { return paragraphs.at(static_cast<size_t>(n - 1)); }
};
