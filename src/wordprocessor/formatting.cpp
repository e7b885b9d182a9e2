// Character and paragraph formatting: Font, ParagraphFormat, Styles.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "wordprocessor/editing.h"
#include "wordprocessor/ooxml.h"
#include "wordprocessor/wordprocessor.h"

namespace wp {
namespace {

using ooxml::EnsureChild;
using ooxml::kParagraphPropertyOrder;
using ooxml::kRunPropertyOrder;

// Compares byte by byte after std::tolower on each byte, so only letter case may differ; strings
// of different byte lengths never match.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Rounds half away from zero, as std::lround does: 10.5 becomes 11 and -10.5 becomes -11.
long Round(double v) { return std::lround(v); }

// Formats a value as a whole number for an XML attribute that holds integers, such as twips or
// half-points: 20.6 becomes "21".
std::string Number(double v) {
  long r = Round(v);
  return std::to_string(r);
}

// Walks a style and the styles it is based on (at most 32, against cycles).
template <typename Fn>
pugi::xml_node WalkStyleChain(DocumentState& st, pugi::xml_node style, Fn&& visit) {
  // visit returns a non-null node to end the walk with that node as the result. The depth cap
  // stops a cycle such as A based on B based on A after 32 visits. A basedOn that names a missing
  // style yields a null node, and the loop ends.
  for (int depth = 0; style && depth < 32; ++depth) {
    if (pugi::xml_node found = visit(style)) return found;
    const char* basedOn = style.child("w:basedOn").attribute("w:val").value();
    // A style with no w:basedOn ends the chain.
    if (!*basedOn) break;
    style = FindStyleById(st, basedOn);
  }
  return pugi::xml_node();
}

// A paragraph with no w:pStyle, or one whose id is not in the styles part, falls back to the
// default paragraph style.
pugi::xml_node ParagraphStyleOf(DocumentState& st, pugi::xml_node paragraph) {
  const char* id = paragraph.child("w:pPr").child("w:pStyle").attribute("w:val").value();
  pugi::xml_node style = *id ? FindStyleById(st, id) : pugi::xml_node();
  return style ? style : DefaultParagraphStyle(st);
}

// Null handles carry through when the styles part has no w:docDefaults, so callers get a null
// w:rPr whose children read as absent.
pugi::xml_node DefaultsRunProperties(DocumentState& st) {
  return st.StylesRoot().child("w:docDefaults").child("w:rPrDefault").child("w:rPr");
}

pugi::xml_node DefaultsParagraphProperties(DocumentState& st) {
  return st.StylesRoot().child("w:docDefaults").child("w:pPrDefault").child("w:pPr");
}

// Resolves a run property so that the nearest setting wins. The order is the run's own w:rPr (for
// a null run, the paragraph mark's w:rPr inside w:pPr), then the character style chain named by
// that rPr's w:rStyle, then the paragraph style chain, then the document defaults. With a null
// attribute, the element alone decides. Otherwise an element without the attribute is skipped, so
// a direct w:rFonts holding only w:eastAsia does not hide a style's w:ascii.
pugi::xml_node ResolveRunElementWithAttribute(DocumentState& st, pugi::xml_node paragraph, pugi::xml_node run,
                                              const char* element, const char* attribute) {
  auto has = [&](pugi::xml_node rPr) -> pugi::xml_node {
    pugi::xml_node e = rPr.child(element);
    if (e && (!attribute || e.attribute(attribute))) return e;
    return pugi::xml_node();
  };
  pugi::xml_node rPr = run ? run.child("w:rPr") : paragraph.child("w:pPr").child("w:rPr");
  if (pugi::xml_node e = has(rPr)) return e;
  // The character style comes only from the direct rPr, so a run without w:rStyle goes straight to
  // the paragraph style chain.
  const char* charStyle = rPr.child("w:rStyle").attribute("w:val").value();
  if (*charStyle) {
    if (pugi::xml_node e = WalkStyleChain(st, FindStyleById(st, charStyle),
                                          [&](pugi::xml_node s) { return has(s.child("w:rPr")); })) {
      return e;
    }
  }
  if (pugi::xml_node e = WalkStyleChain(st, ParagraphStyleOf(st, paragraph),
                                        [&](pugi::xml_node s) { return has(s.child("w:rPr")); })) {
    return e;
  }
  // Returns null when no level sets the element, and each caller supplies its own default.
  return has(DefaultsRunProperties(st));
}

}  // namespace

// Overwrites an existing attribute in place, keeping its position, or appends a new one.
void SetAttribute(pugi::xml_node node, const char* name, const std::string& value) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) a = node.append_attribute(name);
  a.set_value(value.c_str());
}

// Matches w:styleId exactly, with case, and the first style in document order wins if ids repeat.
pugi::xml_node FindStyleById(DocumentState& st, std::string_view id) {
  for (pugi::xml_node s : st.StylesRoot().children("w:style")) {
    if (id == s.attribute("w:styleId").value()) return s;
  }
  return pugi::xml_node();
}

// The first paragraph style flagged w:default wins. The id "Normal" is tried only when no style
// has that flag, and the result is null if that id is missing too.
pugi::xml_node DefaultParagraphStyle(DocumentState& st) {
  for (pugi::xml_node s : st.StylesRoot().children("w:style")) {
    if (std::strcmp(s.attribute("w:type").value(), "paragraph") == 0 && s.attribute("w:default").as_bool()) return s;
  }
  return FindStyleById(st, "Normal");
}

// Tries three passes, and each returns its first hit. The first pass compares display names,
// ignoring case. The second compares style ids, ignoring case. The third maps the local names in
// kBuiltIn to built-in display names. An earlier pass wins, so a style whose display name equals
// another style's id is found by its name.
pugi::xml_node FindStyleByName(DocumentState& st, std::string_view nameUtf8) {
  pugi::xml_node root = st.StylesRoot();
  for (pugi::xml_node s : root.children("w:style")) {
    if (EqualsNoCase(nameUtf8, s.child("w:name").attribute("w:val").value())) return s;
  }
  for (pugi::xml_node s : root.children("w:style")) {
    if (EqualsNoCase(nameUtf8, s.attribute("w:styleId").value())) return s;
  }
  // The names a Chinese word processor shows for built-in styles.
  static const struct {
    const char* local;
    const char* builtIn;
  } kBuiltIn[] = {{"正文", "Normal"},         {"正文文本", "Body Text"}, {"页脚", "footer"},
                  {"页眉", "header"},         {"标题 1", "heading 1"},  {"标题 2", "heading 2"},
                  {"标题 3", "heading 3"},    {"标题", "Title"},        {"默认段落字体", "Default Paragraph Font"}};
  for (const auto& b : kBuiltIn) {
    // Local names must match exactly, byte for byte, unlike the two earlier passes.
    if (nameUtf8 != b.local) continue;
    // For the normal style, the default paragraph style is tried first. The display-name search
    // runs only if no default exists.
    if (std::strcmp(b.builtIn, "Normal") == 0) {
      if (pugi::xml_node s = DefaultParagraphStyle(st)) return s;
    }
    for (pugi::xml_node s : root.children("w:style")) {
      if (EqualsNoCase(b.builtIn, s.child("w:name").attribute("w:val").value())) return s;
    }
  }
  return pugi::xml_node();
}

// Returns an empty attribute when no level sets both the element and the attribute; the getters
// test that with a boolean check.
pugi::xml_attribute ResolveRunAttribute(DocumentState& st, pugi::xml_node paragraph, pugi::xml_node run,
                                        const char* element, const char* attribute) {
  return ResolveRunElementWithAttribute(st, paragraph, run, element, attribute).attribute(attribute);
}

pugi::xml_node ResolveRunElement(DocumentState& st, pugi::xml_node paragraph, pugi::xml_node run,
                                 const char* element) {
  return ResolveRunElementWithAttribute(st, paragraph, run, element, nullptr);
}

// Like run resolution, but it starts at a style: first its chain, then the defaults, with no
// direct formatting or paragraph style involved.
pugi::xml_attribute ResolveStyleRunAttribute(DocumentState& st, pugi::xml_node style, const char* element,
                                             const char* attribute) {
  auto has = [&](pugi::xml_node rPr) -> pugi::xml_node {
    pugi::xml_node e = rPr.child(element);
    return e && e.attribute(attribute) ? e : pugi::xml_node();
  };
  pugi::xml_node e = WalkStyleChain(st, style, [&](pugi::xml_node s) { return has(s.child("w:rPr")); });
  if (!e) e = has(DefaultsRunProperties(st));
  return e.attribute(attribute);
}

// Here any element counts, with or without attributes. This suits toggles such as w:b, where an
// element without w:val means on.
pugi::xml_node ResolveStyleRunElement(DocumentState& st, pugi::xml_node style, const char* element) {
  pugi::xml_node e = WalkStyleChain(st, style, [&](pugi::xml_node s) { return s.child("w:rPr").child(element); });
  return e ? e : DefaultsRunProperties(st).child(element);
}

// Resolves from the paragraph's own w:pPr, then its style chain, then w:pPrDefault. At each level,
// an element without the wanted attribute is passed over.
pugi::xml_attribute ResolveParagraphAttribute(DocumentState& st, pugi::xml_node paragraph, const char* element,
                                              const char* attribute) {
  auto has = [&](pugi::xml_node pPr) -> pugi::xml_node {
    pugi::xml_node e = pPr.child(element);
    return e && e.attribute(attribute) ? e : pugi::xml_node();
  };
  if (pugi::xml_node e = has(paragraph.child("w:pPr"))) return e.attribute(attribute);
  pugi::xml_node e =
      WalkStyleChain(st, ParagraphStyleOf(st, paragraph), [&](pugi::xml_node s) { return has(s.child("w:pPr")); });
  if (!e) e = has(DefaultsParagraphProperties(st));
  return e.attribute(attribute);
}

// Estimates one character's width in twips from the paragraph mark's font size and character
// spacing. w:sz is in half-points, so times 10 gives twips: 21 half-points (10.5 pt) gives 210
// twips, and a w:spacing of 20 twips makes it 230. A missing size counts as 21. A total of zero or
// less, from a large negative spacing, falls back to 210, so callers can divide by the result.
double CharacterTwips(DocumentState& st, pugi::xml_node paragraph) {
  pugi::xml_attribute size = ResolveRunAttribute(st, paragraph, pugi::xml_node(), "w:sz", "w:val");
  double halfPoints = size ? size.as_double() : 21.0;
  pugi::xml_attribute spacing = ResolveRunAttribute(st, paragraph, pugi::xml_node(), "w:spacing", "w:val");
  double twips = halfPoints * 10.0 + (spacing ? spacing.as_double() : 0.0);
  return twips > 0 ? twips : 210.0;
}

// ---------------------------------------------------------------- Font

Font::Font(std::shared_ptr<DocumentState> doc, Target target, pugi::xml_node node, pugi::xml_node textBoxContent,
           CharacterSpan span)
    : doc_(std::move(doc)), target_(target), node_(node), textBoxContent_(textBoxContent), span_(span) {}

// A Font over a single node (a paragraph, or the style for Style targets) reads just that node;
// otherwise it covers every story paragraph of the text-box content. CheckOpen runs first, so
// every getter and setter fails on a closed document before touching nodes.
std::vector<pugi::xml_node> Font::Nodes() const {
  doc_->CheckOpen();
  std::vector<pugi::xml_node> nodes;
  if (node_) nodes.push_back(node_);
  else ooxml::CollectStoryParagraphs(textBoxContent_, nodes);
  return nodes;
}

namespace {

// The property elements that a font change writes to: every run of the
// paragraphs and their marks, or the style's w:rPr.
std::vector<pugi::xml_node> TargetRunProperties(Font::Target target, const std::vector<pugi::xml_node>& nodes,
                                                const CharacterSpan& span) {
  // For a style target, each node gets a w:rPr, created in schema order if it is missing.
  std::vector<pugi::xml_node> out;
  if (target == Font::Target::Style) {
    for (pugi::xml_node style : nodes) out.push_back(EnsureChild(style, "w:rPr", ooxml::kStyleChildOrder));
    return out;
  }
  // A partial span changes only the runs inside it, in the first paragraph, and leaves the
  // paragraph marks alone. RunProperties with true creates a missing w:rPr.
  if (!span.whole) {
    for (pugi::xml_node r : RunsInSpan(nodes.front(), span, true)) out.push_back(ooxml::RunProperties(r, true));
    return out;
  }
  // Whole paragraphs change every run and also the paragraph mark's properties, so the mark
  // carries the same formatting as the text.
  std::vector<pugi::xml_node> runs;
  for (pugi::xml_node p : nodes) {
    runs.clear();
    ooxml::CollectRuns(p, runs);
    for (pugi::xml_node r : runs) out.push_back(ooxml::RunProperties(r, true));
    out.push_back(ooxml::MarkRunProperties(p, true));
  }
  return out;
}

// The (paragraph, run) pairs whose formatting a getter reads: the runs with
// text, or the paragraph marks when there is no text.
std::vector<std::pair<pugi::xml_node, pugi::xml_node>> ReadPoints(const std::vector<pugi::xml_node>& paragraphs,
                                                                  const CharacterSpan& span) {
  // For a partial span, every run in the span is a read point, with or without text.
  std::vector<std::pair<pugi::xml_node, pugi::xml_node>> points;
  if (!span.whole) {
    for (pugi::xml_node r : RunsInSpan(paragraphs.front(), span, false)) points.emplace_back(paragraphs.front(), r);
    return points;
  }
  std::vector<pugi::xml_node> runs;
  for (pugi::xml_node p : paragraphs) {
    runs.clear();
    ooxml::CollectRuns(p, runs);
    for (pugi::xml_node r : runs) {
      if (ooxml::RunHasText(r)) points.emplace_back(p, r);
    }
  }
  // Empty paragraphs, and those with only runs that have no text, are read through their paragraph
  // marks. A null run makes resolution start from the mark's w:rPr.
  if (points.empty()) {
    for (pugi::xml_node p : paragraphs) points.emplace_back(p, pugi::xml_node());
  }
  return points;
}

// Reads an OOXML on/off element. Absent is off, and present without w:val is on. Only "0", "false"
// and "off" turn it off, so "1" or "true" read as on.
bool ToggleOn(pugi::xml_node element) {
  if (!element) return false;
  pugi::xml_attribute v = element.attribute("w:val");
  if (!v) return true;
  std::string s = v.value();
  return !(s == "0" || s == "false" || s == "off");
}

}  // namespace

// Shared body of the Font getters; it expects the locals nodes_ and doc_ and ends with a return.
// Style targets read the first node through its style chain. Other targets compare every read
// point: the first value becomes the result, and the first point that differs returns undefined at
// once. A span with no read points also returns undefined. So runs of 12 pt and 14 pt give an
// undefined size.
#define WP_FONT_READ(expr_for_point, expr_for_style, undefined)                          \
  doc_->CheckOpen();                                                                     \
  if (target_ == Target::Style) {                                                        \
    pugi::xml_node style = nodes_.front();                                               \
    return expr_for_style;                                                               \
  }                                                                                      \
  bool first = true;                                                                     \
  decltype(undefined) result = undefined;                                                \
  for (auto [paragraph, run] : ReadPoints(nodes_, span_)) {                                   \
    auto value = expr_for_point;                                                         \
    if (first) {                                                                         \
      result = value;                                                                    \
      first = false;                                                                     \
    } else if (!(value == result)) {                                                     \
      return undefined;                                                                  \
    }                                                                                    \
  }                                                                                      \
  return result;

// Returns the ASCII face, converted from the XML's UTF-8 by cp936::FromUtf8. Mixed faces give an
// empty string.
std::string Font::Name() const {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  auto fromUtf8 = [](pugi::xml_attribute a) { return cp936::FromUtf8(a.value()); };
  WP_FONT_READ(fromUtf8(ResolveRunAttribute(*doc_, paragraph, run, "w:rFonts", "w:ascii")),
               fromUtf8(ResolveStyleRunAttribute(*doc_, style, "w:rFonts", "w:ascii")), std::string())
}

// Reads w:eastAsia separately from w:ascii, so the two faces can differ on the same run.
std::string Font::NameFarEast() const {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  auto fromUtf8 = [](pugi::xml_attribute a) { return cp936::FromUtf8(a.value()); };
  WP_FONT_READ(fromUtf8(ResolveRunAttribute(*doc_, paragraph, run, "w:rFonts", "w:eastAsia")),
               fromUtf8(ResolveStyleRunAttribute(*doc_, style, "w:rFonts", "w:eastAsia")), std::string())
}

// Name reads the ASCII face.
std::string Font::NameAscii() const { return Name(); }

// w:sz holds half-points, so 24 reads as 12 points. When no level sets it, the size is 10 points.
double Font::Size() const {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  auto points = [](pugi::xml_attribute a) { return a ? a.as_double() / 2.0 : 10.0; };
  WP_FONT_READ(points(ResolveRunAttribute(*doc_, paragraph, run, "w:sz", "w:val")),
               points(ResolveStyleRunAttribute(*doc_, style, "w:sz", "w:val")), double(wdUndefined))
}

// w:w is a percentage of normal width, and it reads as 100 when unset.
int Font::Scaling() const {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  auto percent = [](pugi::xml_attribute a) { return a ? a.as_int() : 100; };
  WP_FONT_READ(percent(ResolveRunAttribute(*doc_, paragraph, run, "w:w", "w:val")),
               percent(ResolveStyleRunAttribute(*doc_, style, "w:w", "w:val")), int(wdUndefined))
}

// w:spacing is in twips, so 30 reads as 1.5 points. It reads as 0 when unset.
double Font::Spacing() const {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  auto points = [](pugi::xml_attribute a) { return a ? a.as_double() / 20.0 : 0.0; };
  WP_FONT_READ(points(ResolveRunAttribute(*doc_, paragraph, run, "w:spacing", "w:val")),
               points(ResolveStyleRunAttribute(*doc_, style, "w:spacing", "w:val")), double(wdUndefined))
}

// A mix of bold and plain text reads as false, the same as plain text, because false is the
// undefined value here.
bool Font::Bold() const {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  WP_FONT_READ(ToggleOn(ResolveRunElement(*doc_, paragraph, run, "w:b")),
               ToggleOn(ResolveStyleRunElement(*doc_, style, "w:b")), false)
}

// The hex w:val goes through ooxml::BgrFromHex. The result is 0 when no level sets a color.
int Font::Color() const {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  auto bgr = [](pugi::xml_attribute a) { return a ? ooxml::BgrFromHex(a.value()) : 0; };
  WP_FONT_READ(bgr(ResolveRunAttribute(*doc_, paragraph, run, "w:color", "w:val")),
               bgr(ResolveStyleRunAttribute(*doc_, style, "w:color", "w:val")), int(wdUndefined))
}

#undef WP_FONT_READ

namespace {
// Marks the part that changed: the styles part for a style target, otherwise the main document,
// where each affected node also goes through ooxml::DropStaleFallbacks.
void Touch(DocumentState& st, Font::Target target, const std::vector<pugi::xml_node>& nodes) {
  if (target == Font::Target::Style) {
    st.Touch(st.stylesPartName);
  } else {
    st.TouchMain();
    for (pugi::xml_node n : nodes) ooxml::DropStaleFallbacks(n);
  }
}
}  // namespace

namespace {
// Sets the given rFonts attributes to a face, or removes them (and an
// rFonts left without any attribute) for an empty face.
void SetFaces(pugi::xml_node rPr, std::initializer_list<const char*> attributes,
              std::initializer_list<const char*> themes, const std::string& face) {
  // Clearing a face lets the style chain or the defaults supply it again through resolution.
  if (face.empty()) {
    pugi::xml_node fonts = rPr.child("w:rFonts");
    if (!fonts) return;
    for (const char* a : attributes) fonts.remove_attribute(a);
    for (const char* a : themes) fonts.remove_attribute(a);
    // An rFonts left with no attributes is removed rather than kept empty.
    if (!fonts.first_attribute()) rPr.remove_child(fonts);
    return;
  }
  pugi::xml_node fonts = EnsureChild(rPr, "w:rFonts", kRunPropertyOrder);
  // Theme attributes are dropped before the explicit names are written, so the named face is the
  // only setting left for those attributes.
  for (const char* a : themes) fonts.remove_attribute(a);
  for (const char* a : attributes) SetAttribute(fonts, a, face);
}
}  // namespace

// Sets the ascii, hAnsi and eastAsia faces together and clears their theme fonts. The name arrives
// in cp936 and is stored as UTF-8.
void Font::SetName(std::string_view faceGbk) {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  doc_->CheckOpen();
  std::string face = cp936::ToUtf8(faceGbk);
  for (pugi::xml_node rPr : TargetRunProperties(target_, nodes_, span_)) {
    SetFaces(rPr, {"w:ascii", "w:hAnsi", "w:eastAsia"}, {"w:asciiTheme", "w:hAnsiTheme", "w:eastAsiaTheme"}, face);
  }
  Touch(*doc_, target_, nodes_);
}

// Changes only w:eastAsia; w:ascii and w:hAnsi keep their faces.
void Font::SetNameFarEast(std::string_view faceGbk) {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  doc_->CheckOpen();
  std::string face = cp936::ToUtf8(faceGbk);
  for (pugi::xml_node rPr : TargetRunProperties(target_, nodes_, span_)) {
    SetFaces(rPr, {"w:eastAsia"}, {"w:eastAsiaTheme"}, face);
  }
  Touch(*doc_, target_, nodes_);
}

// Changes only w:ascii; w:hAnsi keeps its old face.
void Font::SetNameAscii(std::string_view faceGbk) {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  doc_->CheckOpen();
  std::string face = cp936::ToUtf8(faceGbk);
  for (pugi::xml_node rPr : TargetRunProperties(target_, nodes_, span_)) {
    SetFaces(rPr, {"w:ascii"}, {"w:asciiTheme"}, face);
  }
  Touch(*doc_, target_, nodes_);
}

// The negated range test also rejects NaN. The size is stored in rounded half-points: 10.5 pt
// becomes 21, and 10.3 pt becomes 21 too (20.6 rounded). Reads therefore return whole or half
// points.
void Font::SetSize(double points) {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  doc_->CheckOpen();
  if (!(points >= 1 && points <= 1638)) throw VmError("The font size " + Number(points) + " is out of range.");
  std::string halfPoints = Number(points * 2);
  for (pugi::xml_node rPr : TargetRunProperties(target_, nodes_, span_)) {
    // w:szCs gets the same value, so complex-script text takes the same size.
    SetAttribute(EnsureChild(rPr, "w:sz", kRunPropertyOrder), "w:val", halfPoints);
    SetAttribute(EnsureChild(rPr, "w:szCs", kRunPropertyOrder), "w:val", halfPoints);
  }
  Touch(*doc_, target_, nodes_);
}

void Font::SetScaling(int percent) {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  doc_->CheckOpen();
  // The range is 1 to 600 percent, inclusive.
  if (percent < 1 || percent > 600) throw VmError("The character scaling " + std::to_string(percent) + " is out of range.");
  for (pugi::xml_node rPr : TargetRunProperties(target_, nodes_, span_)) {
    SetAttribute(EnsureChild(rPr, "w:w", kRunPropertyOrder), "w:val", std::to_string(percent));
  }
  Touch(*doc_, target_, nodes_);
}

void Font::SetSpacing(double points) {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  doc_->CheckOpen();
  if (!(points >= -1584 && points <= 1584)) throw VmError("The character spacing " + Number(points) + " is out of range.");
  for (pugi::xml_node rPr : TargetRunProperties(target_, nodes_, span_)) {
    // Points become rounded twips: 1.5 pt is stored as 30, and -0.52 pt as -10.
    SetAttribute(EnsureChild(rPr, "w:spacing", kRunPropertyOrder), "w:val", std::to_string(std::lround(points * 20)));
  }
  Touch(*doc_, target_, nodes_);
}

void Font::SetBold(bool bold) {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  doc_->CheckOpen();
  for (pugi::xml_node rPr : TargetRunProperties(target_, nodes_, span_)) {
    // w:bCs carries bold for complex-script text, and both elements are written so they stay in
    // step.
    for (const char* name : {"w:b", "w:bCs"}) {
      pugi::xml_node b = EnsureChild(rPr, name, kRunPropertyOrder);
      // Any old w:val is removed first. Bold is a bare element, and not bold is w:val="0", which
      // ToggleOn reads as off.
      b.remove_attribute("w:val");
      if (!bold) b.append_attribute("w:val") = "0";
    }
  }
  Touch(*doc_, target_, nodes_);
}

void Font::SetColor(int bgr) {
  const std::vector<pugi::xml_node> nodes_ = Nodes();
  doc_->CheckOpen();
  std::string hex = ooxml::HexFromBgr(bgr);
  for (pugi::xml_node rPr : TargetRunProperties(target_, nodes_, span_)) {
    pugi::xml_node color = EnsureChild(rPr, "w:color", kRunPropertyOrder);
    // Theme color attributes are removed, so the plain w:val is the only color left.
    for (const char* a : {"w:themeColor", "w:themeTint", "w:themeShade"}) color.remove_attribute(a);
    SetAttribute(color, "w:val", hex);
  }
  Touch(*doc_, target_, nodes_);
}

// ---------------------------------------------------------------- ParagraphFormat

ParagraphFormat::ParagraphFormat(std::shared_ptr<DocumentState> doc, pugi::xml_node paragraph,
                                 pugi::xml_node textBoxContent)
    : doc_(std::move(doc)), paragraph_(paragraph), textBoxContent_(textBoxContent) {}

// Uses the same node rule as Font::Nodes: the one paragraph, or every story paragraph of the
// text-box content.
std::vector<pugi::xml_node> ParagraphFormat::Paragraphs() const {
  doc_->CheckOpen();
  std::vector<pugi::xml_node> paragraphs;
  if (paragraph_) paragraphs.push_back(paragraph_);
  else ooxml::CollectStoryParagraphs(textBoxContent_, paragraphs);
  return paragraphs;
}

namespace {

// Reduces the per-paragraph reads to one value: the common value when all agree, otherwise
// `undefined`. An empty list also gives `undefined`. For the bool getters `undefined` is false, so
// a mixed selection reads the same as off.
template <typename T, typename Fn>
T ReadEach(const std::vector<pugi::xml_node>& paragraphs, T undefined, Fn&& read) {
  bool first = true;
  T result = undefined;
  for (pugi::xml_node p : paragraphs) {
    T value = read(p);
    if (first) {
      result = value;
      first = false;
    } else if (!(value == result)) {
      return undefined;
    }
  }
  return result;
}

// Both helpers create w:pPr and the child in schema order if they are missing, so callers always
// get a writable node.
pugi::xml_node Indent(pugi::xml_node paragraph) {
  return EnsureChild(ooxml::ParagraphProperties(paragraph, true), "w:ind", kParagraphPropertyOrder);
}

pugi::xml_node Spacing(pugi::xml_node paragraph) {
  return EnsureChild(ooxml::ParagraphProperties(paragraph, true), "w:spacing", kParagraphPropertyOrder);
}

// Rounds to two decimals: 1.6666 becomes 1.67.
double RoundHundredths(double v) { return std::round(v * 100.0) / 100.0; }

// The w:ind that decides an indent: the nearest one (the paragraph's own,
// then its styles', then the defaults) that has any of `attributes`.
pugi::xml_node NearestIndent(DocumentState& st, pugi::xml_node paragraph,
                             std::initializer_list<const char*> attributes) {
  // The paragraph's own w:ind counts only when it has one of the listed attributes. One holding
  // just w:left does not hide a style's first-line indent.
  auto has = [&](pugi::xml_node ind) {
    for (const char* a : attributes) {
      if (ind.attribute(a)) return true;
    }
    return false;
  };
  if (pugi::xml_node ind = paragraph.child("w:pPr").child("w:ind"); has(ind)) return ind;
  pugi::xml_node best = WalkStyleChain(st, ParagraphStyleOf(st, paragraph), [&](pugi::xml_node s) {
    pugi::xml_node ind = s.child("w:pPr").child("w:ind");
    return has(ind) ? ind : pugi::xml_node();
  });
  if (best) return best;
  pugi::xml_node ind = DefaultsParagraphProperties(st).child("w:ind");
  return has(ind) ? ind : pugi::xml_node();
}

}  // namespace

// Maps w:jc to the codes 0 left, 1 center, 2 right, 3 justified and 4 distributed. "end" counts as
// right, and the kashida variants count as justified. Any other value, including an unset jc,
// reads as 0.
int ParagraphFormat::Alignment() const {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  return ReadEach(paragraphs_, int(wdUndefined), [&](pugi::xml_node p) {
    std::string jc = ResolveParagraphAttribute(*doc_, p, "w:jc", "w:val").value();
    if (jc == "center") return 1;
    if (jc == "right" || jc == "end") return 2;
    if (jc == "both" || jc == "mediumKashida" || jc == "highKashida" || jc == "lowKashida") return 3;
    if (jc == "distribute" || jc == "thaiDistribute") return 4;
    return 0;
  });
}

void ParagraphFormat::SetAlignment(int alignment) {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  // The index matches the codes Alignment returns, so each value that is set reads back the same.
  static const char* const kValues[] = {"left", "center", "right", "both", "distribute"};
  if (alignment < 0 || alignment > 4) {
    throw VmError("The paragraph alignment " + std::to_string(alignment) + " is out of range.");
  }
  for (pugi::xml_node p : paragraphs_) {
    pugi::xml_node jc = EnsureChild(ooxml::ParagraphProperties(p, true), "w:jc", kParagraphPropertyOrder);
    SetAttribute(jc, "w:val", kValues[alignment]);
    ooxml::DropStaleFallbacks(p);
  }
  doc_->TouchMain();
}

// Returns the first-line indent in characters, negative for a hanging indent. The Chars attributes
// hold hundredths, so w:firstLineChars 200 gives 2. The twip attributes are divided by
// CharacterTwips, so w:firstLine 420 at 210 twips per character gives 2.0. Hanging wins over
// first-line, and within each the Chars form wins.
double ParagraphFormat::CharacterUnitFirstLineIndent() const {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  return ReadEach(paragraphs_, double(wdUndefined), [&](pugi::xml_node p) {
    DocumentState& st = *doc_;
    pugi::xml_node ind = NearestIndent(st, p, {"w:firstLine", "w:firstLineChars", "w:hanging", "w:hangingChars"});
    if (auto a = ind.attribute("w:hangingChars")) return -a.as_double() / 100.0;
    if (auto a = ind.attribute("w:hanging")) return RoundHundredths(-a.as_double() / CharacterTwips(st, p));
    if (auto a = ind.attribute("w:firstLineChars")) return a.as_double() / 100.0;
    if (auto a = ind.attribute("w:firstLine")) return RoundHundredths(a.as_double() / CharacterTwips(st, p));
    return 0.0;
  });
}

void ParagraphFormat::SetCharacterUnitFirstLineIndent(double characters) {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  // Written in twips only: a character is the paragraph's own character
  // width, which is what both LibreOffice and Word then show exactly.
  for (pugi::xml_node p : paragraphs_) {
    // The magnitude goes into the twip attribute, and the sign picks hanging or first-line: -2
    // characters at 210 twips become w:hanging="420".
    double twips = std::fabs(characters) * CharacterTwips(*doc_, p);
    pugi::xml_node ind = Indent(p);
    // All four attributes are removed first, because a leftover Chars value would be read ahead of
    // the new twips.
    for (const char* a : {"w:firstLine", "w:firstLineChars", "w:hanging", "w:hangingChars"}) ind.remove_attribute(a);
    SetAttribute(ind, characters < 0 ? "w:hanging" : "w:firstLine", Number(twips));
    ooxml::DropStaleFallbacks(p);
  }
  doc_->TouchMain();
}

// Reads like the first-line indent: rightChars, then endChars, in hundredths, then w:right and
// w:end in twips divided by the character width.
double ParagraphFormat::CharacterUnitRightIndent() const {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  return ReadEach(paragraphs_, double(wdUndefined), [&](pugi::xml_node p) {
    DocumentState& st = *doc_;
    pugi::xml_node ind = NearestIndent(st, p, {"w:right", "w:rightChars", "w:end", "w:endChars"});
    if (auto a = ind.attribute("w:rightChars")) return a.as_double() / 100.0;
    if (auto a = ind.attribute("w:endChars")) return a.as_double() / 100.0;
    if (auto a = ind.attribute("w:right")) return RoundHundredths(a.as_double() / CharacterTwips(st, p));
    if (auto a = ind.attribute("w:end")) return RoundHundredths(a.as_double() / CharacterTwips(st, p));
    return 0.0;
  });
}

void ParagraphFormat::SetCharacterUnitRightIndent(double characters) {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  for (pugi::xml_node p : paragraphs_) {
    // For example, 1.5 characters at 210 twips per character give w:right="315".
    double twips = characters * CharacterTwips(*doc_, p);
    pugi::xml_node ind = Indent(p);
    // w:end and the Chars forms are dropped so that the new w:right is the value the getter reads.
    for (const char* a : {"w:end", "w:endChars", "w:rightChars"}) ind.remove_attribute(a);
    SetAttribute(ind, "w:right", Number(twips));
    ooxml::DropStaleFallbacks(p);
  }
  doc_->TouchMain();
}

void ParagraphFormat::SetCharacterUnitLeftIndent(double characters) {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  for (pugi::xml_node p : paragraphs_) {
    // For example, 2 characters at 220 twips per character (an 11-point font) write w:left="440".
    // w:start and the Chars forms are dropped, so w:left alone holds the value.
    double twips = characters * CharacterTwips(*doc_, p);
    pugi::xml_node ind = Indent(p);
    for (const char* a : {"w:start", "w:startChars", "w:leftChars"}) ind.remove_attribute(a);
    SetAttribute(ind, "w:left", Number(twips));
    ooxml::DropStaleFallbacks(p);
  }
  doc_->TouchMain();
}

// An explicit exact or atLeast rule decides first. Otherwise w:line, in 240ths of a line, picks
// single (240), 1.5 lines (360), double (480), or multiple for any other value. An unset line
// counts as 240.
int ParagraphFormat::LineSpacingRule() const {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  return ReadEach(paragraphs_, int(wdUndefined), [&](pugi::xml_node p) {
    std::string rule = ResolveParagraphAttribute(*doc_, p, "w:spacing", "w:lineRule").value();
    pugi::xml_attribute line = ResolveParagraphAttribute(*doc_, p, "w:spacing", "w:line");
    if (rule == "exact") return wdLineSpaceExactly;
    if (rule == "atLeast") return wdLineSpaceAtLeast;
    int value = line ? line.as_int() : 240;
    if (value == 240) return wdLineSpaceSingle;
    if (value == 360) return wdLineSpace1pt5;
    if (value == 480) return wdLineSpaceDouble;
    return wdLineSpaceMultiple;
  });
}

void ParagraphFormat::SetLineSpacingRule(int rule) {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  if (rule < 0 || rule > 5) throw VmError("The line spacing rule " + std::to_string(rule) + " is out of range.");
  for (pugi::xml_node p : paragraphs_) {
    pugi::xml_node spacing = Spacing(p);
    // The current line is resolved before the rule changes, so at-least, exactly and multiple keep
    // the number and change only its meaning. For example, a w:line of 360 set to exactly becomes
    // a fixed 18-point height (360 twips).
    pugi::xml_attribute line = ResolveParagraphAttribute(*doc_, p, "w:spacing", "w:line");
    std::string current = line ? line.value() : "240";
    switch (rule) {
      case wdLineSpaceSingle: SetAttribute(spacing, "w:line", "240"); SetAttribute(spacing, "w:lineRule", "auto"); break;
      case wdLineSpace1pt5: SetAttribute(spacing, "w:line", "360"); SetAttribute(spacing, "w:lineRule", "auto"); break;
      case wdLineSpaceDouble: SetAttribute(spacing, "w:line", "480"); SetAttribute(spacing, "w:lineRule", "auto"); break;
      case wdLineSpaceAtLeast: SetAttribute(spacing, "w:line", current); SetAttribute(spacing, "w:lineRule", "atLeast"); break;
      case wdLineSpaceExactly: SetAttribute(spacing, "w:line", current); SetAttribute(spacing, "w:lineRule", "exact"); break;
      case wdLineSpaceMultiple: SetAttribute(spacing, "w:line", current); SetAttribute(spacing, "w:lineRule", "auto"); break;
    }
    ooxml::DropStaleFallbacks(p);
  }
  doc_->TouchMain();
}

// When no level sets w:line, the result is 12 points, which is single spacing.
double ParagraphFormat::LineSpacing() const {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  return ReadEach(paragraphs_, double(wdUndefined), [&](pugi::xml_node p) {
    pugi::xml_attribute line = ResolveParagraphAttribute(*doc_, p, "w:spacing", "w:line");
    // Exact and at-least spacing is in twips; automatic spacing in 240ths of
    // a line, shown as points of a 12-point line: both are line / 20.
    return line ? line.as_double() / 20.0 : 12.0;
  });
}

void ParagraphFormat::SetLineSpacing(double points) {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  // Rejects zero, negative values and NaN.
  if (!(points > 0 && points <= 1584)) throw VmError("The line spacing " + Number(points) + " is out of range.");
  for (pugi::xml_node p : paragraphs_) {
    pugi::xml_node spacing = Spacing(p);
    // For example, 18 points is written as w:line="360". Under the auto rule, LineSpacingRule then
    // reads it as 1.5 lines.
    SetAttribute(spacing, "w:line", Number(points * 20));
    // A w:lineRule already on the paragraph is kept. Without one, the inherited rule is copied
    // down (or auto), so the number keeps the meaning the paragraph already had.
    if (!spacing.attribute("w:lineRule")) {
      pugi::xml_attribute rule = ResolveParagraphAttribute(*doc_, p, "w:spacing", "w:lineRule");
      SetAttribute(spacing, "w:lineRule", rule ? rule.value() : "auto");
    }
    ooxml::DropStaleFallbacks(p);
  }
  doc_->TouchMain();
}

namespace {
// An on/off paragraph property (keep with next, keep lines, page break
// before): the paragraph's own, else its style chain's.
bool OnOffProperty(DocumentState& st, const std::vector<pugi::xml_node>& paragraphs, const char* element) {
  // Unlike ResolveParagraphAttribute, this looks only at the paragraph and its style chain, not at
  // w:pPrDefault. A missing element reads as off.
  return ReadEach(paragraphs, false, [&](pugi::xml_node p) {
    pugi::xml_node found = p.child("w:pPr").child(element);
    if (!found) {
      found = WalkStyleChain(st, ParagraphStyleOf(st, p),
                             [&](pugi::xml_node style) { return style.child("w:pPr").child(element); });
    }
    return ToggleOn(found);
  });
}

// Writes the paragraph's own element: bare for on, or w:val="0" for off, so off overrides a style
// that turns the property on.
void SetOnOffProperty(DocumentState& st, const std::vector<pugi::xml_node>& paragraphs, const char* element, bool on) {
  for (pugi::xml_node p : paragraphs) {
    pugi::xml_node keep = EnsureChild(ooxml::ParagraphProperties(p, true), element, kParagraphPropertyOrder);
    keep.remove_attribute("w:val");
    if (!on) keep.append_attribute("w:val") = "0";
    ooxml::DropStaleFallbacks(p);
  }
  st.TouchMain();
}
}  // namespace

bool ParagraphFormat::KeepWithNext() const { return OnOffProperty(*doc_, Paragraphs(), "w:keepNext"); }
void ParagraphFormat::SetKeepWithNext(bool keep) { SetOnOffProperty(*doc_, Paragraphs(), "w:keepNext", keep); }
bool ParagraphFormat::KeepTogether() const { return OnOffProperty(*doc_, Paragraphs(), "w:keepLines"); }
void ParagraphFormat::SetKeepTogether(bool keep) { SetOnOffProperty(*doc_, Paragraphs(), "w:keepLines", keep); }
bool ParagraphFormat::PageBreakBefore() const { return OnOffProperty(*doc_, Paragraphs(), "w:pageBreakBefore"); }
void ParagraphFormat::SetPageBreakBefore(bool breakBefore) {
  SetOnOffProperty(*doc_, Paragraphs(), "w:pageBreakBefore", breakBefore);
}

// True only when the resolved w:snapToGrid w:val is "0" or "false". An unset value, or any other
// value, gives false.
bool ParagraphFormat::DisableLineHeightGrid() const {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  return ReadEach(paragraphs_, false, [&](pugi::xml_node p) {
    pugi::xml_attribute v = ResolveParagraphAttribute(*doc_, p, "w:snapToGrid", "w:val");
    return v && (std::string(v.value()) == "0" || std::string(v.value()) == "false");
  });
}

void ParagraphFormat::SetDisableLineHeightGrid(bool disable) {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  for (pugi::xml_node p : paragraphs_) {
    pugi::xml_node snap = EnsureChild(ooxml::ParagraphProperties(p, true), "w:snapToGrid", kParagraphPropertyOrder);
    // Enabling writes "1" rather than removing the element, so it overrides a style that disables
    // the grid.
    SetAttribute(snap, "w:val", disable ? "0" : "1");
    ooxml::DropStaleFallbacks(p);
  }
  doc_->TouchMain();
}

void ParagraphFormat::SetSpaceBefore(double points) {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  // For example, 6 points is stored as w:before="120".
  if (!(points >= 0 && points <= 1584)) throw VmError("The paragraph spacing " + Number(points) + " is out of range.");
  for (pugi::xml_node p : paragraphs_) {
    SetAttribute(Spacing(p), "w:before", Number(points * 20));
    ooxml::DropStaleFallbacks(p);
  }
  doc_->TouchMain();
}

void ParagraphFormat::AddTabStop(double points, int alignment) {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  static const char* const kValues[] = {"left", "center", "right"};
  if (alignment < wdAlignTabLeft || alignment > wdAlignTabRight)
    throw VmError("The tab alignment " + std::to_string(alignment) + " is out of range.");
  if (!(points >= 0 && points <= 1584)) throw VmError("The tab position " + Number(points) + " is out of range.");
  // Positions are kept in whole twips, so 36 points becomes 720. Existing stops are compared
  // against these rounded twips.
  const long twips = std::lround(points * 20);
  for (pugi::xml_node p : paragraphs_) {
    pugi::xml_node tabs = EnsureChild(ooxml::ParagraphProperties(p, true), "w:tabs", kParagraphPropertyOrder);
    // The stops stand in the order of their positions; one at the same
    // place is replaced.
    pugi::xml_node before;
    // next is taken before any removal, so the loop can go on after t is removed. `before` ends at
    // the first remaining stop past the new position: with stops at 720 and 1440, adding 1080 goes
    // before 1440, and adding 720 first removes the old 720 stop.
    for (pugi::xml_node t = tabs.child("w:tab"); t;) {
      pugi::xml_node next = t.next_sibling("w:tab");
      const long at = t.attribute("w:pos").as_int();
      if (at == twips) tabs.remove_child(t);
      else if (at > twips && !before) before = t;
      t = next;
    }
    pugi::xml_node tab = before ? tabs.insert_child_before("w:tab", before) : tabs.append_child("w:tab");
    tab.append_attribute("w:val") = kValues[alignment];
    tab.append_attribute("w:pos") = std::to_string(twips).c_str();
    ooxml::DropStaleFallbacks(p);
  }
  doc_->TouchMain();
}

// Removes only the paragraph's own w:tabs, so stops set by styles remain.
void ParagraphFormat::ClearAllTabStops() {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  for (pugi::xml_node p : paragraphs_) {
    pugi::xml_node pPr = p.child("w:pPr");
    if (pugi::xml_node tabs = pPr.child("w:tabs")) pPr.remove_child(tabs);
  }
  doc_->TouchMain();
}

// Reads only the first paragraph's own w:tabs, not its style's. Entries whose w:val is "clear" are
// skipped, and twips become points, so 720 reads as 36.
std::vector<double> ParagraphFormat::TabStopPositions() const {
  const std::vector<pugi::xml_node> paragraphs_ = Paragraphs();
  doc_->CheckOpen();
  std::vector<double> positions;
  if (paragraphs_.empty()) return positions;
  for (pugi::xml_node t : paragraphs_.front().child("w:pPr").child("w:tabs").children("w:tab"))
    if (std::string(t.attribute("w:val").value()) != "clear") positions.push_back(t.attribute("w:pos").as_double() / 20);
  return positions;
}

// ---------------------------------------------------------------- Frame

Frame::Frame(std::shared_ptr<DocumentState> doc, pugi::xml_node paragraph)
    : doc_(std::move(doc)), paragraph_(paragraph) {}

// Every Frame setter goes through here. Each call marks the main document as changed and creates
// w:pPr and w:framePr if they are missing.
pugi::xml_node Frame::FrameProperties() const {
  doc_->CheckOpen();
  doc_->TouchMain();
  return EnsureChild(ooxml::ParagraphProperties(paragraph_, true), "w:framePr", kParagraphPropertyOrder);
}

namespace {
// The position constants choose a named alignment. Center serves both axes, left and right only
// the horizontal axis, and top and bottom only the vertical one. Any other value returns null and
// is then taken as an offset in points.
const char* FrameAlignment(double position, bool horizontal) {
  if (position == wdFrameCenter) return "center";
  if (horizontal && position == wdFrameLeft) return "left";
  if (horizontal && position == wdFrameRight) return "right";
  if (!horizontal && position == wdFrameTop) return "top";
  if (!horizontal && position == wdFrameBottom) return "bottom";
  return nullptr;
}
// An offset and an alignment exclude each other, so both are cleared before one is written: 72
// points becomes w:x="1440".
void SetFramePosition(pugi::xml_node frame, double position, bool horizontal) {
  const char* offset = horizontal ? "w:x" : "w:y";
  const char* align = horizontal ? "w:xAlign" : "w:yAlign";
  frame.remove_attribute(offset);
  frame.remove_attribute(align);
  if (const char* a = FrameAlignment(position, horizontal)) {
    frame.append_attribute(align) = a;
    return;
  }
  if (!(position >= -1584 && position <= 1584)) throw VmError("The frame position is out of range.");
  frame.append_attribute(offset) = std::to_string(std::lround(position * 20)).c_str();
}
// The indexes 0, 1 and 2 map to the margin, page and text anchors.
const char* FrameReference(int reference) {
  static const char* const kReferences[] = {"margin", "page", "text"};
  if (reference < 0 || reference > 2) throw VmError("The frame reference " + std::to_string(reference) + " is out of range.");
  return kReferences[reference];
}
}  // namespace

void Frame::SetWidth(double points) {
  // The width is checked before FrameProperties runs, so a bad width leaves the paragraph
  // untouched. 144 points is written as w:w="2880".
  if (!(points > 0 && points <= 1584)) throw VmError("The frame width is out of range.");
  SetAttribute(FrameProperties(), "w:w", std::to_string(std::lround(points * 20)));
}
void Frame::SetRelativeHorizontalPosition(int reference) {
  SetAttribute(FrameProperties(), "w:hAnchor", FrameReference(reference));
}
void Frame::SetHorizontalPosition(double position) { SetFramePosition(FrameProperties(), position, true); }
void Frame::SetRelativeVerticalPosition(int reference) {
  SetAttribute(FrameProperties(), "w:vAnchor", FrameReference(reference));
}
void Frame::SetVerticalPosition(double position) { SetFramePosition(FrameProperties(), position, false); }
// true writes "around", so text wraps around the frame; false writes "none".
void Frame::SetTextWrap(bool wrap) { SetAttribute(FrameProperties(), "w:wrap", wrap ? "around" : "none"); }

// ---------------------------------------------------------------- Styles

Style::Style(std::shared_ptr<DocumentState> doc, pugi::xml_node style) : doc_(std::move(doc)), style_(style) {}

// The returned Font targets this style node, so its setters write the style's w:rPr and mark the
// styles part.
wp::Font Style::Font() const {
  doc_->CheckOpen();
  return wp::Font(doc_, wp::Font::Target::Style, style_);
}

// Returns the display name from w:name, converted from UTF-8 by cp936::FromUtf8.
std::string Style::NameLocal() const {
  doc_->CheckOpen();
  return cp936::FromUtf8(style_.child("w:name").attribute("w:val").value());
}

Styles::Styles(std::shared_ptr<DocumentState> doc) : doc_(std::move(doc)) {}

// The name is converted to UTF-8 before the lookup, and the error message carries that UTF-8 form.
Style Styles::Item(std::string_view nameGbk) const {
  doc_->CheckOpen();
  std::string name = cp936::ToUtf8(nameGbk);
  pugi::xml_node style = FindStyleByName(*doc_, name);
  if (!style) throw VmError("The style \"" + name + "\" does not exist in the document.");
  return Style(doc_, style);
}

}  // namespace wp
