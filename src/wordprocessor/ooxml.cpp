#include "wordprocessor/ooxml.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace wp::ooxml {

const char* const kParagraphPropertyOrder[] = {
    "w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr", "w:widowControl", "w:numPr",
    "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs", "w:suppressAutoHyphens", "w:kinsoku", "w:wordWrap",
    "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN", "w:bidi", "w:adjustRightInd",
    "w:snapToGrid", "w:spacing", "w:ind", "w:contextualSpacing", "w:mirrorIndents", "w:suppressOverlap", "w:jc",
    "w:textDirection", "w:textAlignment", "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr",
    "w:sectPr", "w:pPrChange", nullptr};

const char* const kRunPropertyOrder[] = {
    "w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps",
    "w:smallCaps", "w:strike", "w:dstrike", "w:outline", "w:shadow", "w:emboss", "w:imprint", "w:noProof",
    "w:snapToGrid", "w:vanish", "w:webHidden", "w:color", "w:spacing", "w:w", "w:kern", "w:position", "w:sz",
    "w:szCs", "w:highlight", "w:u", "w:effect", "w:bdr", "w:shd", "w:fitText", "w:vertAlign", "w:rtl", "w:cs",
    "w:em", "w:lang", "w:eastAsianLayout", "w:specVanish", "w:oMath", "w:rPrChange", nullptr};

const char* const kStyleChildOrder[] = {
    "w:name", "w:aliases", "w:basedOn", "w:next", "w:link", "w:autoRedefine", "w:hidden", "w:uiPriority",
    "w:semiHidden", "w:unhideWhenUsed", "w:qFormat", "w:locked", "w:personal", "w:personalCompose",
    "w:personalReply", "w:rsid", "w:pPr", "w:rPr", "w:tblPr", "w:trPr", "w:tcPr", "w:tblStylePr", nullptr};

const char* const kShapePropertyOrder[] = {
    "a:xfrm", "a:custGeom", "a:prstGeom", "a:noFill", "a:solidFill", "a:gradFill", "a:blipFill", "a:pattFill",
    "a:grpFill", "a:ln", "a:effectLst", "a:effectDag", "a:scene3d", "a:sp3d", "a:extLst", nullptr};

const char* const kLineChildOrder[] = {"a:noFill", "a:solidFill", "a:gradFill", "a:pattFill", "a:prstDash",
                                       "a:custDash", "a:round", "a:bevel", "a:miter", "a:headEnd", "a:tailEnd",
                                       "a:extLst", nullptr};

unsigned ParseFlags() {
  return pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_comments |
         pugi::parse_pi | pugi::parse_doctype;
}

namespace {
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

struct CountingWriter : pugi::xml_writer {
  size_t size = 0;
  void write(const void*, size_t n) override { size += n; }
};

int Rank(const char* name, const char* const* order) {
  for (int i = 0; order[i]; ++i) {
    if (std::strcmp(order[i], name) == 0) return i;
  }
  return -1;
}
}  // namespace

namespace {
struct SinkWriter : pugi::xml_writer {
  const std::function<void(std::string_view)>& sink;
  explicit SinkWriter(const std::function<void(std::string_view)>& s) : sink(s) {}
  void write(const void* data, size_t size) override { sink(std::string_view(static_cast<const char*>(data), size)); }
};
constexpr unsigned kSaveFlags = pugi::format_raw | pugi::format_no_declaration;
}  // namespace

std::string Serialize(const pugi::xml_document& dom) {
  // Measured first, so that a large part is written into one buffer of its
  // size instead of growing through copies of up to twice that.
  CountingWriter counter;
  dom.save(counter, "", kSaveFlags, pugi::encoding_utf8);
  StringWriter writer;
  writer.out.reserve(counter.size);
  dom.save(writer, "", kSaveFlags, pugi::encoding_utf8);
  return std::move(writer.out);
}

void SerializeTo(const pugi::xml_document& dom, const std::function<void(std::string_view)>& sink) {
  SinkWriter writer(sink);
  dom.save(writer, "", kSaveFlags, pugi::encoding_utf8);
}

pugi::xml_node EnsureChild(pugi::xml_node parent, const char* name, const char* const* order) {
  pugi::xml_node existing = parent.child(name);
  if (existing) return existing;
  int rank = Rank(name, order);
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    int r = Rank(c.name(), order);
    if (r > rank) return parent.insert_child_before(name, c);
  }
  return parent.append_child(name);
}

pugi::xml_node ParagraphProperties(pugi::xml_node paragraph, bool create) {
  pugi::xml_node pPr = paragraph.child("w:pPr");
  if (!pPr && create) pPr = paragraph.prepend_child("w:pPr");
  return pPr;
}

pugi::xml_node RunProperties(pugi::xml_node run, bool create) {
  pugi::xml_node rPr = run.child("w:rPr");
  if (!rPr && create) rPr = run.prepend_child("w:rPr");
  return rPr;
}

pugi::xml_node MarkRunProperties(pugi::xml_node paragraph, bool create) {
  pugi::xml_node pPr = ParagraphProperties(paragraph, create);
  if (!pPr) return pPr;
  pugi::xml_node rPr = pPr.child("w:rPr");
  if (!rPr && create) rPr = EnsureChild(pPr, "w:rPr", kParagraphPropertyOrder);
  return rPr;
}

namespace {
bool IsSkippedInRunWalk(const char* name) {
  static const char* const kSkipped[] = {"w:pPr", "w:del", "w:moveFrom", "mc:Fallback", "w:rPr", nullptr};
  for (int i = 0; kSkipped[i]; ++i) {
    if (std::strcmp(kSkipped[i], name) == 0) return true;
  }
  return false;
}

void CollectRunsIn(pugi::xml_node node, std::vector<pugi::xml_node>& runs) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const char* name = c.name();
    if (std::strcmp(name, "w:r") == 0) {
      runs.push_back(c);
    } else if (!IsSkippedInRunWalk(name)) {
      CollectRunsIn(c, runs);
    }
  }
}
}  // namespace

void CollectRuns(pugi::xml_node paragraph, std::vector<pugi::xml_node>& runs) { CollectRunsIn(paragraph, runs); }

bool RunHasText(pugi::xml_node run) {
  for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (!std::strcmp(n, "w:t") || !std::strcmp(n, "w:tab") || !std::strcmp(n, "w:br") || !std::strcmp(n, "w:cr") ||
        !std::strcmp(n, "w:sym")) {
      return true;
    }
  }
  return false;
}

bool RunHasDrawing(pugi::xml_node run) {
  for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (!std::strcmp(n, "w:drawing") || !std::strcmp(n, "w:pict") || !std::strcmp(n, "mc:AlternateContent") ||
        !std::strcmp(n, "w:object")) {
      return true;
    }
  }
  return false;
}

void AppendRunText(pugi::xml_node run, std::string& utf8) {
  for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (!std::strcmp(n, "w:t")) {
      for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling()) {
        if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) utf8 += t.value();
      }
    } else if (!std::strcmp(n, "w:tab")) {
      utf8 += '\t';
    } else if (!std::strcmp(n, "w:br")) {
      utf8 += std::strcmp(c.attribute("w:type").value(), "page") == 0 ? '\f' : '\v';
    } else if (!std::strcmp(n, "w:cr")) {
      utf8 += '\v';
    }
  }
}

std::string ParagraphText(pugi::xml_node paragraph) {
  std::vector<pugi::xml_node> runs;
  CollectRuns(paragraph, runs);
  std::string text;
  for (pugi::xml_node r : runs) AppendRunText(r, text);
  return text;
}

void AppendTextContent(pugi::xml_node run, std::string_view utf8) {
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    pugi::xml_node t = run.append_child("w:t");
    // Spaces in text without xml:space="preserve" may be collapsed or
    // dropped; most Chinese text has none and is spared the attribute.
    if (pending.find(' ') != std::string::npos) t.append_attribute("xml:space") = "preserve";
    t.append_child(pugi::node_pcdata).set_value(pending.c_str());
    pending.clear();
  };
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char ch = utf8[i];
    unsigned char c = static_cast<unsigned char>(ch);
    // U+FFFE and U+FFFF cannot stand in XML either: a file holding them
    // opens nowhere. They are dropped like the control characters below.
    if (c == 0xEF && i + 2 < utf8.size() && utf8[i + 1] == '\xBF' && (utf8[i + 2] == '\xBE' || utf8[i + 2] == '\xBF')) {
      i += 2;
      continue;
    }
    if (c >= 0x20 || c >= 0x80) {
      pending += ch;
      continue;
    }
    flush();
    if (c == '\t') {
      run.append_child("w:tab");
    } else if (c == '\v') {
      run.append_child("w:br");
    } else if (c == '\f') {
      run.append_child("w:br").append_attribute("w:type") = "page";
    }
    // Other control characters cannot stand in XML text and are dropped.
  }
  flush();
}

namespace {
void CollectParagraphsIn(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const char* n = c.name();
    if (!std::strcmp(n, "w:p")) {
      out.push_back(c);
    } else if (!std::strcmp(n, "w:tbl") || !std::strcmp(n, "w:tr") || !std::strcmp(n, "w:tc") ||
               !std::strcmp(n, "w:sdt") || !std::strcmp(n, "w:sdtContent") || !std::strcmp(n, "w:customXml") ||
               !std::strcmp(n, "w:ins") || !std::strcmp(n, "w:moveTo") || !std::strcmp(n, "mc:AlternateContent") ||
               !std::strcmp(n, "mc:Choice")) {
      CollectParagraphsIn(c, out);
    }
  }
}
}  // namespace

void CollectStoryParagraphs(pugi::xml_node container, std::vector<pugi::xml_node>& paragraphs) {
  CollectParagraphsIn(container, paragraphs);
}

void DropStaleFallbacks(pugi::xml_node node) {
  for (pugi::xml_node p = node; p; p = p.parent()) {
    if (std::strcmp(p.name(), "mc:Choice") == 0) {
      pugi::xml_node alternate = p.parent();
      while (pugi::xml_node fallback = alternate.child("mc:Fallback")) alternate.remove_child(fallback);
    }
  }
}

int BgrFromHex(std::string_view hex) {
  if (hex.size() != 6) return 0;
  unsigned value = 0;
  for (char c : hex) {
    value <<= 4;
    if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
    else return 0;
  }
  unsigned r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
  return static_cast<int>((b << 16) | (g << 8) | r);
}

std::string HexFromBgr(int bgr) {
  unsigned v = static_cast<unsigned>(bgr);
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
  return buffer;
}

}  // namespace wp::ooxml
