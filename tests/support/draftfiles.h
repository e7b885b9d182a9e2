#pragma once
// Drafts as other tools write them, made at test time without Vellumark's
// word processor: a .docx package written part by part (document.xml with
// direct formatting, no styles), an .rtf file written as text (read through
// LibreOffice's conversion), and a UTF-8 text file.
#include <zip.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

// One paragraph of a draft. Text in UTF-8; "\v" is a soft line break.
struct DraftPara {
  std::string text;
  std::string align;       // "", "left", "center", "right", "both", "distribute"
  int halfPoints = 0;      // 0: the default size
  bool bold = false;
  std::string colour;      // "FF0000"; "": automatic
  int firstLineChars = 0;  // hundredths of a character
  std::string face = "仿宋_GB2312";
};

inline std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

inline std::string DocxDocumentXml(const std::vector<DraftPara>& paragraphs) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
  for (const DraftPara& p : paragraphs) {
    xml += "<w:p><w:pPr>";
    if (p.firstLineChars) xml += "<w:ind w:firstLineChars=\"" + std::to_string(p.firstLineChars) + "\"/>";
    if (!p.align.empty()) xml += "<w:jc w:val=\"" + p.align + "\"/>";
    xml += "</w:pPr>";
    std::string rPr = "<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:eastAsia=\"" + p.face + "\"/>";
    if (p.bold) rPr += "<w:b/>";
    if (!p.colour.empty()) rPr += "<w:color w:val=\"" + p.colour + "\"/>";
    if (p.halfPoints) rPr += "<w:sz w:val=\"" + std::to_string(p.halfPoints) + "\"/>";
    rPr += "</w:rPr>";
    size_t start = 0;
    for (;;) {
      const size_t brk = p.text.find('\v', start);
      const std::string part = p.text.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
      xml += "<w:r>" + rPr + "<w:t xml:space=\"preserve\">" + XmlEscaped(part) + "</w:t>";
      if (brk != std::string::npos) xml += "<w:br/>";
      xml += "</w:r>";
      if (brk == std::string::npos) break;
      start = brk + 1;
    }
    xml += "</w:p>";
  }
  xml += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
  return xml;
}

inline void WriteDocxDraft(const std::string& path, const std::vector<DraftPara>& paragraphs) {
  const std::string parts[][2] = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", DocxDocumentXml(paragraphs)},
  };
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("cannot create " + path);
  for (const auto& part : parts) {
    zip_source_t* source = zip_source_buffer(zip, part[1].data(), part[1].size(), 0);
    if (!source || zip_file_add(zip, part[0].c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
      throw std::runtime_error("cannot add " + part[0]);
  }
  if (zip_close(zip) != 0) throw std::runtime_error("cannot write " + path);
}

// RTF: each character beyond ASCII as \uN? (UTF-16 code units).
inline std::string RtfText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (c == '\v') out += "\\line ";
      else if (c == '\\' || c == '{' || c == '}') out += std::string("\\") + static_cast<char>(c);
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    const int extra = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    unsigned cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    auto unit = [&](unsigned u) { out += "\\u" + std::to_string(static_cast<short>(u)) + "?"; };
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

inline void WriteRtfDraft(const std::string& path, const std::vector<DraftPara>& paragraphs) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil " + RtfText("仿宋_GB2312") +
                    ";}}{\\colortbl;\\red255\\green0\\blue0;}\n";
  for (const DraftPara& p : paragraphs) {
    rtf += "\\pard\\plain";
    if (p.align == "center") rtf += "\\qc";
    else if (p.align == "right") rtf += "\\qr";
    else if (p.align == "both") rtf += "\\qj";
    else if (p.align == "distribute") rtf += "\\qd";
    // A character of the 16-point text: 320 twips.
    if (p.firstLineChars) rtf += "\\fi" + std::to_string(p.firstLineChars * 320 / 100);
    rtf += "\\f0\\fs" + std::to_string(p.halfPoints ? p.halfPoints : 32);
    if (p.bold) rtf += "\\b";
    if (!p.colour.empty()) rtf += "\\cf1";
    rtf += " " + RtfText(p.text) + "\\par\n";
  }
  rtf += "}\n";
  std::ofstream(path, std::ios::binary) << rtf;
}

inline void WriteTextDraft(const std::string& path, const std::string& utf8) {
  std::ofstream(path, std::ios::binary) << utf8;
}
