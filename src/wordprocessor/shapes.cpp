// Floating drawings (shapes), inline pictures, their lines and text frames.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "wordprocessor/editing.h"
#include "wordprocessor/ooxml.h"
#include "wordprocessor/wordprocessor.h"

namespace wp {
namespace {

// Drawing sizes and offsets are stored in EMU, 12700 to the point, so one inch (72 points) is
// 914400 EMU.
constexpr double kEmuPerPoint = 12700.0;

// Rounds to the nearest whole EMU and gives the decimal text that attributes take; for example,
// 1.5 points gives "19050".
std::string Emu(double points) { return std::to_string(std::llround(points * kEmuPerPoint)); }

// Depth-first walk over element children only, so each drawing is visited in document order. It
// does not descend into a visited drawing, an mc:Fallback, a text box's w:txbxContent or a
// w:sectPr.
template <typename Fn>
void WalkDrawings(pugi::xml_node node, Fn&& visit) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const char* n = c.name();
    // Skipping mc:Fallback means a drawing that also has a legacy copy inside it is met once,
    // through its mc:Choice side.
    if (!std::strcmp(n, "wp:anchor") || !std::strcmp(n, "wp:inline")) {
      visit(c);  // drawings inside a drawing's text box are not the main text's
    } else if (std::strcmp(n, "mc:Fallback") != 0 && std::strcmp(n, "w:txbxContent") != 0 &&
               std::strcmp(n, "w:sectPr") != 0) {
      // Any other element, such as a paragraph, run, table or mc:AlternateContent, is searched for
      // drawings beneath it.
      WalkDrawings(c, visit);
    }
  }
}

// The anchor's stacking height; a missing attribute reads as 0, so such anchors sort below all
// others.
unsigned long RelativeHeight(pugi::xml_node anchor) { return anchor.attribute("relativeHeight").as_ullong(); }

// Every setter below ends here, so that legacy fallbacks around the edited node are dropped by
// ooxml::DropStaleFallbacks before TouchMain is called.
void Touch(DocumentState& st, pugi::xml_node node) {
  ooxml::DropStaleFallbacks(node);
  st.TouchMain();
}

// The shape's own properties: wps:spPr, pic:spPr or a group's wpg:grpSpPr.
pugi::xml_node ShapeProperties(pugi::xml_node anchor) {
  // The children of graphicData are the drawing's body, such as wps:wsp, pic:pic or a group. The
  // first of them that has one of the three property elements gives the result; a null node means
  // none, and callers throw on that.
  pugi::xml_node data = anchor.child("a:graphic").child("a:graphicData");
  for (pugi::xml_node c = data.first_child(); c; c = c.next_sibling()) {
    for (const char* name : {"wps:spPr", "pic:spPr", "wpg:grpSpPr"}) {
      if (pugi::xml_node sp = c.child(name)) return sp;
    }
  }
  return pugi::xml_node();
}

// The horizontal and vertical alignments, read as Word reads them.
double AlignedPosition(const char* align) {
  // Maps each alignment name to the fixed value that Left and Top report for it instead of an
  // offset.
  static const struct {
    const char* name;
    double value;
  } kAligned[] = {{"left", -999998}, {"center", -999995}, {"right", -999996}, {"inside", -999994},
                  {"outside", -999993}, {"top", -999999}, {"bottom", -999997}};
  for (const auto& a : kAligned) {
    if (!std::strcmp(a.name, align)) return a.value;
  }
  // A name not in the table, or no wp:align text at all, gives 0.
  return 0;
}

// An explicit wp:posOffset wins over wp:align. For example, an offset of 914400 EMU gives 72
// points.
double Position(pugi::xml_node position) {
  if (pugi::xml_node offset = position.child("wp:posOffset")) return offset.text().as_llong() / kEmuPerPoint;
  return AlignedPosition(position.child("wp:align").text().get());
}

// Replaces whatever the position held, whether an offset or an alignment, with a single offset.
// The relativeFrom attribute is left as it was; a shape without the position element is refused
// rather than given one.
void SetPosition(pugi::xml_node anchor, const char* which, double points) {
  pugi::xml_node position = anchor.child(which);
  if (!position) throw VmError("The shape has no position to set.");
  while (pugi::xml_node c = position.first_child()) position.remove_child(c);
  position.append_child("wp:posOffset").text().set(Emu(points).c_str());
}

// In the order of Word's wdRelativeHorizontalPosition values.
const char* const kHorizontalReferences[] = {"margin",     "page",        "column",        "character",
                                             "leftMargin", "rightMargin", "insideMargin", "outsideMargin"};

// The index into each table is the Word constant, so index 2 of the vertical table is "paragraph".
// There are 8 entries, matching the 0..7 checks in the setters.
const char* const kVerticalReferences[] = {"margin",       "page",        "paragraph",     "line",
                                           "topMargin",    "bottomMargin", "insideMargin", "outsideMargin"};

}  // namespace

// Collects the floating drawings of the main body, not those inside text boxes. It sorts them by
// stacking height; the sort is stable, so equal heights keep document order. Shapes numbers from
// this list, so item 1 is the lowest in the stack.
std::vector<pugi::xml_node> MainAnchorsInDrawingOrder(DocumentState& st) {
  std::vector<pugi::xml_node> anchors;
  WalkDrawings(st.body, [&](pugi::xml_node d) {
    if (!std::strcmp(d.name(), "wp:anchor")) anchors.push_back(d);
  });
  // Rebuilt and re-sorted on every call, since any edit may have changed heights or added
  // drawings.
  std::stable_sort(anchors.begin(), anchors.end(),
                   [](pugi::xml_node a, pugi::xml_node b) { return RelativeHeight(a) < RelativeHeight(b); });
  return anchors;
}

// Inline drawings of the main body in document order, unsorted. Inline drawings have no stacking
// height.
std::vector<pugi::xml_node> MainInlinePictures(DocumentState& st) {
  std::vector<pugi::xml_node> pictures;
  WalkDrawings(st.body, [&](pugi::xml_node d) {
    if (!std::strcmp(d.name(), "wp:inline")) pictures.push_back(d);
  });
  return pictures;
}

// ---------------------------------------------------------------- Shape

Shape::Shape(std::shared_ptr<DocumentState> doc, pugi::xml_node anchor) : doc_(std::move(doc)), anchor_(anchor) {}

// The frame wraps the same anchor node and shares the document state, so it sees later edits to
// the shape.
wp::TextFrame Shape::TextFrame() const {
  doc_->CheckOpen();
  return wp::TextFrame(doc_, anchor_);
}

LineFormat Shape::Line() const {
  doc_->CheckOpen();
  return LineFormat(doc_, anchor_);
}

// Copies the whole run holding the shape and places the copy right after the original. The copy is
// then given a stacking height above every main-text anchor and a drawing id above every wp:docPr
// in the body.
Shape Shape::Duplicate() {
  doc_->CheckOpen();
  pugi::xml_node run = anchor_;
  while (run && std::strcmp(run.name(), "w:r") != 0) run = run.parent();
  if (!run) throw VmError("The shape stands in no run of the text and cannot be duplicated.");
  unsigned long long top = 0, id = 0;
  // For example, with heights 5 and 9 in the document, the copy gets 10 and sits on top.
  for (pugi::xml_node a : MainAnchorsInDrawingOrder(*doc_)) top = std::max<unsigned long long>(top, RelativeHeight(a));
  for (const auto& x : doc_->body.select_nodes(".//wp:docPr"))
    id = std::max<unsigned long long>(id, x.node().attribute("id").as_ullong());
  // The copy is inserted as a sibling of the original run in the same paragraph.
  pugi::xml_node copy = run.parent().insert_copy_after(run, run);
  // The copy speaks DrawingML only: a legacy fallback would show the
  // original's look.
  while (pugi::xml_node fallback = copy.find_node([](pugi::xml_node n) { return !std::strcmp(n.name(), "mc:Fallback"); }))
    fallback.parent().remove_child(fallback);
  // The first wp:anchor in the copied run, searched depth-first, becomes the new shape's node.
  pugi::xml_node anchor = copy.find_node([](pugi::xml_node n) { return !std::strcmp(n.name(), "wp:anchor"); });
  if (!anchor) throw VmError("The shape cannot be duplicated.");
  SetAttribute(anchor, "relativeHeight", std::to_string(top + 1));
  // Drawing ids are kept unique across the body, so the copy cannot share the original's id.
  SetAttribute(anchor.child("wp:docPr"), "id", std::to_string(id + 1));
  doc_->TouchMain();
  return Shape(doc_, anchor);
}

// Read from wp:extent in EMU; a missing extent or cx attribute gives 0.
double Shape::Width() const {
  doc_->CheckOpen();
  return anchor_.child("wp:extent").attribute("cx").as_llong() / kEmuPerPoint;
}

double Shape::Height() const {
  doc_->CheckOpen();
  return anchor_.child("wp:extent").attribute("cy").as_llong() / kEmuPerPoint;
}

// The range check is written negated so that NaN fails it too. 1584 points is 22 inches.
void Shape::SetWidth(double points) {
  doc_->CheckOpen();
  if (!(points >= 0 && points <= 1584)) throw VmError("The shape width is out of range.");
  std::string emu = Emu(points);
  pugi::xml_node extent = anchor_.child("wp:extent");
  // A missing extent is inserted after wp:positionV, where the anchor's child order puts it.
  if (!extent) extent = anchor_.insert_child_after("wp:extent", anchor_.child("wp:positionV"));
  SetAttribute(extent, "cx", emu);
  // Keeps the extent's other dimension present, as 0, when it was missing.
  if (!extent.attribute("cy")) extent.append_attribute("cy") = "0";
  // The shape's own a:xfrm size is kept in step with the anchor's extent, when there is one.
  if (pugi::xml_node ext = ShapeProperties(anchor_).child("a:xfrm").child("a:ext")) SetAttribute(ext, "cx", emu);
  Touch(*doc_, anchor_);
}

void Shape::SetHeight(double points) {
  doc_->CheckOpen();
  if (!(points >= 0 && points <= 1584)) throw VmError("The shape height is out of range.");
  std::string emu = Emu(points);
  pugi::xml_node extent = anchor_.child("wp:extent");
  if (!extent) extent = anchor_.insert_child_after("wp:extent", anchor_.child("wp:positionV"));
  SetAttribute(extent, "cy", emu);
  if (!extent.attribute("cx")) extent.append_attribute("cx") = "0";
  if (pugi::xml_node ext = ShapeProperties(anchor_).child("a:xfrm").child("a:ext")) SetAttribute(ext, "cy", emu);
  Touch(*doc_, anchor_);
}

// Custom geometry and a preset are alternatives, so any a:custGeom is removed before the preset is
// set. ooxml::EnsureChild places a:prstGeom by kShapePropertyOrder.
void Shape::SetPresetShape(const std::string& preset) {
  doc_->CheckOpen();
  pugi::xml_node sp = ShapeProperties(anchor_);
  if (!sp) throw VmError("The shape has no outline to change.");
  if (pugi::xml_node custom = sp.child("a:custGeom")) sp.remove_child(custom);
  pugi::xml_node geometry = ooxml::EnsureChild(sp, "a:prstGeom", ooxml::kShapePropertyOrder);
  SetAttribute(geometry, "prst", preset);
  // An empty adjustment list is added when missing, leaving the preset's adjustments at their
  // defaults.
  if (!geometry.child("a:avLst")) geometry.append_child("a:avLst");
  Touch(*doc_, anchor_);
}

// Removes every kind of fill first, so exactly one a:solidFill remains, holding the colour
// converted by ooxml::HexFromBgr.
void Shape::SetFillColor(int bgr) {
  doc_->CheckOpen();
  pugi::xml_node sp = ShapeProperties(anchor_);
  if (!sp) throw VmError("The shape has no inside to fill.");
  for (const char* fill : {"a:noFill", "a:solidFill", "a:gradFill", "a:blipFill", "a:pattFill", "a:grpFill"})
    while (pugi::xml_node f = sp.child(fill)) sp.remove_child(f);
  pugi::xml_node solid = ooxml::EnsureChild(sp, "a:solidFill", ooxml::kShapePropertyOrder);
  solid.append_child("a:srgbClr").append_attribute("val") = ooxml::HexFromBgr(bgr).c_str();
  Touch(*doc_, anchor_);
}

// Gives points from an offset, or the alignment value from AlignedPosition when the shape is
// aligned.
double Shape::Left() const {
  doc_->CheckOpen();
  return Position(anchor_.child("wp:positionH"));
}

// Setting a position turns an aligned shape into one at a fixed offset.
void Shape::SetLeft(double points) {
  doc_->CheckOpen();
  SetPosition(anchor_, "wp:positionH", points);
  Touch(*doc_, anchor_);
}

double Shape::Top() const {
  doc_->CheckOpen();
  return Position(anchor_.child("wp:positionV"));
}

void Shape::SetTop(double points) {
  doc_->CheckOpen();
  SetPosition(anchor_, "wp:positionV", points);
  Touch(*doc_, anchor_);
}

// A missing locked attribute reads as false.
bool Shape::LockAnchor() const {
  doc_->CheckOpen();
  return anchor_.attribute("locked").as_bool();
}

void Shape::SetLockAnchor(bool locked) {
  doc_->CheckOpen();
  SetAttribute(anchor_, "locked", locked ? "1" : "0");
  Touch(*doc_, anchor_);
}

// Maps relativeFrom back to its table index. A value not in the table, including a missing one,
// reports the paragraph constant.
int Shape::RelativeVerticalPosition() const {
  doc_->CheckOpen();
  const char* from = anchor_.child("wp:positionV").attribute("relativeFrom").value();
  for (int i = 0; i < 8; ++i) {
    if (!std::strcmp(kVerticalReferences[i], from)) return i;
  }
  return wdRelativeVerticalPositionParagraph;
}

void Shape::SetRelativeVerticalPosition(int reference) {
  doc_->CheckOpen();
  // Only the 8 table entries are accepted; the position element must already exist.
  if (reference < 0 || reference > 7) {
    throw VmError("The vertical reference " + std::to_string(reference) + " is out of range.");
  }
  pugi::xml_node position = anchor_.child("wp:positionV");
  if (!position) throw VmError("The shape has no position to set.");
  SetAttribute(position, "relativeFrom", kVerticalReferences[reference]);
  Touch(*doc_, anchor_);
}

// As for the vertical reference; an unknown or missing relativeFrom reports the column constant.
int Shape::RelativeHorizontalPosition() const {
  doc_->CheckOpen();
  const char* from = anchor_.child("wp:positionH").attribute("relativeFrom").value();
  for (int i = 0; i < 8; ++i) {
    if (!std::strcmp(kHorizontalReferences[i], from)) return i;
  }
  return wdRelativeHorizontalPositionColumn;
}

void Shape::SetRelativeHorizontalPosition(int reference) {
  doc_->CheckOpen();
  if (reference < 0 || reference > 7) {
    throw VmError("The horizontal reference " + std::to_string(reference) + " is out of range.");
  }
  pugi::xml_node position = anchor_.child("wp:positionH");
  if (!position) throw VmError("The shape has no position to set.");
  SetAttribute(position, "relativeFrom", kHorizontalReferences[reference]);
  Touch(*doc_, anchor_);
}

// The name stored as UTF-8 in wp:docPr, converted by cp936::FromUtf8.
std::string Shape::Name() const {
  doc_->CheckOpen();
  return cp936::FromUtf8(anchor_.child("wp:docPr").attribute("name").value());
}

Shapes::Shapes(std::shared_ptr<DocumentState> doc) : doc_(std::move(doc)) {}

// Counts main-text anchors only; each call rebuilds the sorted list.
int Shapes::Count() const {
  doc_->CheckOpen();
  return static_cast<int>(MainAnchorsInDrawingOrder(*doc_).size());
}

// Items are numbered from 1 in stacking order, so n picks anchors[n-1]. For example, with 3
// shapes, Item(4) throws.
Shape Shapes::Item(int n) const {
  doc_->CheckOpen();
  std::vector<pugi::xml_node> anchors = MainAnchorsInDrawingOrder(*doc_);
  if (n < 1 || n > static_cast<int>(anchors.size())) {
    throw VmError("The requested member of the collection does not exist: shape " + std::to_string(n) +
                  " of a document with " + std::to_string(anchors.size()) + " shapes.");
  }
  return Shape(doc_, anchors[static_cast<size_t>(n - 1)]);
}

// ---------------------------------------------------------------- LineFormat

LineFormat::LineFormat(std::shared_ptr<DocumentState> doc, pugi::xml_node anchor)
    : doc_(std::move(doc)), anchor_(anchor) {}

// Every LineFormat member goes through this, so each checks the document is open and throws when
// the drawing has no property element.
pugi::xml_node LineFormat::ShapeProperties() const {
  doc_->CheckOpen();
  pugi::xml_node sp = wp::ShapeProperties(anchor_);
  if (!sp) throw VmError("The shape has no line.");
  return sp;
}

// The shape's own a:ln decides: it is visible unless it holds a:noFill. Without one, the line
// comes from the style's a:lnRef, and an index above 0 counts as visible.
bool LineFormat::Visible() const {
  pugi::xml_node ln = ShapeProperties().child("a:ln");
  if (!ln) {
    // Without its own line, a shape takes the line of its style, if any.
    pugi::xml_node ref = ShapeProperties().parent().child("wps:style").child("a:lnRef");
    return ref && ref.attribute("idx").as_int() > 0;
  }
  return !ln.child("a:noFill");
}

// Hiding removes the line's fills and ensures a:noFill. Showing acts only when a:noFill is
// present, replacing it with solid black. A line that is already visible keeps its colour, though
// an empty a:ln may be created.
void LineFormat::SetVisible(bool visible) {
  pugi::xml_node ln = ooxml::EnsureChild(ShapeProperties(), "a:ln", ooxml::kShapePropertyOrder);
  if (!visible) {
    for (const char* fill : {"a:solidFill", "a:gradFill", "a:pattFill"}) {
      while (pugi::xml_node f = ln.child(fill)) ln.remove_child(f);
    }
    ooxml::EnsureChild(ln, "a:noFill", ooxml::kLineChildOrder);
  } else if (pugi::xml_node none = ln.child("a:noFill")) {
    ln.remove_child(none);
    pugi::xml_node solid = ooxml::EnsureChild(ln, "a:solidFill", ooxml::kLineChildOrder);
    solid.append_child("a:srgbClr").append_attribute("val") = "000000";
  }
  Touch(*doc_, anchor_);
}

// A missing a:ln or width attribute reads as 0.75 points. For example, w="12700" gives 1.0.
double LineFormat::Weight() const {
  pugi::xml_node ln = ShapeProperties().child("a:ln");
  pugi::xml_attribute w = ln.attribute("w");
  return w ? w.as_llong() / kEmuPerPoint : 0.75;
}

void LineFormat::SetWeight(double points) {
  // Rejects NaN and values outside 0..1584 points, as the shape sizes do.
  if (!(points >= 0 && points <= 1584)) throw VmError("The line weight is out of range.");
  pugi::xml_node ln = ooxml::EnsureChild(ShapeProperties(), "a:ln", ooxml::kShapePropertyOrder);
  SetAttribute(ln, "w", Emu(points));
  Touch(*doc_, anchor_);
}

// Only a solid sRGB line colour is read; any other colour form, or no line, gives 0.
int LineFormat::ForeColor() const {
  pugi::xml_node color = ShapeProperties().child("a:ln").child("a:solidFill").child("a:srgbClr");
  return color ? ooxml::BgrFromHex(color.attribute("val").value()) : 0;
}

// Clears a:noFill along with the other fills, so setting a colour also makes the line visible.
void LineFormat::SetForeColor(int bgr) {
  pugi::xml_node ln = ooxml::EnsureChild(ShapeProperties(), "a:ln", ooxml::kShapePropertyOrder);
  for (const char* fill : {"a:noFill", "a:solidFill", "a:gradFill", "a:pattFill"}) {
    while (pugi::xml_node f = ln.child(fill)) ln.remove_child(f);
  }
  pugi::xml_node solid = ooxml::EnsureChild(ln, "a:solidFill", ooxml::kLineChildOrder);
  solid.append_child("a:srgbClr").append_attribute("val") = ooxml::HexFromBgr(bgr).c_str();
  Touch(*doc_, anchor_);
}

// ---------------------------------------------------------------- TextFrame

TextFrame::TextFrame(std::shared_ptr<DocumentState> doc, pugi::xml_node anchor)
    : doc_(std::move(doc)), anchor_(anchor) {}

namespace {
// The first shape body under graphicData with a wps:txbx holding w:txbxContent; a null node when
// the shape has no text box.
pugi::xml_node TextBoxContent(pugi::xml_node anchor) {
  pugi::xml_node data = anchor.child("a:graphic").child("a:graphicData");
  for (pugi::xml_node c = data.first_child(); c; c = c.next_sibling()) {
    if (pugi::xml_node content = c.child("wps:txbx").child("w:txbxContent")) return content;
  }
  return pugi::xml_node();
}
}  // namespace

// Answers without throwing, unlike TextRange, which throws when there is no text box.
bool TextFrame::HasText() const {
  doc_->CheckOpen();
  return static_cast<bool>(TextBoxContent(anchor_));
}

// The range is made over the text box's content rather than the main body.
wp::Range TextFrame::TextRange() const {
  doc_->CheckOpen();
  pugi::xml_node content = TextBoxContent(anchor_);
  if (!content) throw VmError("The shape is not a text box; it holds no text.");
  return wp::Range(doc_, pugi::xml_node(), content);
}

// ---------------------------------------------------------------- InlineShapes

InlineShape::InlineShape(std::shared_ptr<DocumentState> doc, pugi::xml_node inlineNode)
    : doc_(std::move(doc)), inline_(inlineNode) {}

double InlineShape::Width() const {
  doc_->CheckOpen();
  return inline_.child("wp:extent").attribute("cx").as_llong() / kEmuPerPoint;
}

double InlineShape::Height() const {
  doc_->CheckOpen();
  return inline_.child("wp:extent").attribute("cy").as_llong() / kEmuPerPoint;
}

// Turns the inline picture into a floating shape placed on top of all main-text anchors. The name
// check guards a second call on the same handle, since conversion renames this very node.
Shape InlineShape::ConvertToShape() {
  doc_->CheckOpen();
  if (std::strcmp(inline_.name(), "wp:inline") != 0) throw VmError("The picture is no longer inline.");
  unsigned long long top = 0;
  for (pugi::xml_node a : MainAnchorsInDrawingOrder(*doc_)) top = std::max<unsigned long long>(top, RelativeHeight(a));
  // The element is made an anchor in place, so that every handle on the
  // picture stays valid and now speaks of the shape.
  pugi::xml_document kept;
  // Inline children other than these five are not carried over.
  for (const char* name : {"wp:extent", "wp:effectExtent", "wp:docPr", "wp:cNvGraphicFramePr", "a:graphic"}) {
    if (pugi::xml_node c = inline_.child(name)) kept.append_copy(c);
  }
  pugi::xml_node anchor = inline_;
  while (pugi::xml_attribute a = anchor.first_attribute()) anchor.remove_attribute(a);
  while (pugi::xml_node c = anchor.first_child()) anchor.remove_child(c);
  anchor.set_name("wp:anchor");
  // Attributes of a floating drawing with no spacing and no wrapping; relativeHeight puts it one
  // above the current top.
  for (const auto& [name, value] :
       {std::pair<const char*, std::string>{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"},
        {"simplePos", "0"}, {"relativeHeight", std::to_string(top + 1)}, {"behindDoc", "0"}, {"locked", "0"},
        {"layoutInCell", "1"}, {"allowOverlap", "1"}}) {
    anchor.append_attribute(name) = value.c_str();
  }
  // Children are appended in the order the anchor schema needs: simplePos, positionH, positionV,
  // extent, effectExtent, wrap, docPr, cNvGraphicFramePr, graphic.
  pugi::xml_node simplePos = anchor.append_child("wp:simplePos");
  simplePos.append_attribute("x") = "0";
  simplePos.append_attribute("y") = "0";
  // Offset 0 from the column and the paragraph, which are also the references the getters report
  // when none is recognised.
  pugi::xml_node h = anchor.append_child("wp:positionH");
  h.append_attribute("relativeFrom") = "column";
  h.append_child("wp:posOffset").text().set("0");
  pugi::xml_node v = anchor.append_child("wp:positionV");
  v.append_attribute("relativeFrom") = "paragraph";
  v.append_child("wp:posOffset").text().set("0");
  if (pugi::xml_node extent = kept.child("wp:extent")) anchor.append_copy(extent);
  if (pugi::xml_node effect = kept.child("wp:effectExtent")) anchor.append_copy(effect);
  // No text wrapping, so the picture floats over the text at the place where it stood.
  anchor.append_child("wp:wrapNone");
  for (const char* name : {"wp:docPr", "wp:cNvGraphicFramePr", "a:graphic"}) {
    if (pugi::xml_node c = kept.child(name)) anchor.append_copy(c);
  }
  // The same node is returned as a Shape, so earlier InlineShape handles now refer to the anchor.
  Touch(*doc_, anchor);
  return Shape(doc_, anchor);
}

InlineShapes::InlineShapes(std::shared_ptr<DocumentState> doc) : doc_(std::move(doc)) {}

// Counts main-text inline drawings, which include pictures and horizontal lines.
int InlineShapes::Count() const {
  doc_->CheckOpen();
  return static_cast<int>(MainInlinePictures(*doc_).size());
}

// Numbered from 1 in document order.
InlineShape InlineShapes::Item(int n) const {
  doc_->CheckOpen();
  std::vector<pugi::xml_node> pictures = MainInlinePictures(*doc_);
  if (n < 1 || n > static_cast<int>(pictures.size())) {
    throw VmError("The requested member of the collection does not exist: inline picture " + std::to_string(n) +
                  " of a document with " + std::to_string(pictures.size()) + " inline pictures.");
  }
  return InlineShape(doc_, pictures[static_cast<size_t>(n - 1)]);
}

// Only a paragraph of the main text takes the picture. It goes in a new run at the paragraph's
// start, after any w:pPr.
InlineShape InlineShapes::AddPicture(const Picture& picture, const Range& range) {
  doc_->CheckOpen();
  const pugi::xml_node paragraph = range.FirstParagraphNode();
  if (!paragraph || !doc_->IsMainParagraph(paragraph))
    throw VmError("A picture is added to a paragraph of the main text only.");
  const pugi::xml_node run =
      InsertPicture(*doc_, paragraph, pugi::xml_node(), false, picture.png, picture.widthPixels, picture.heightPixels);
  // The wp:inline inside the new run's w:drawing becomes the handle.
  return InlineShape(doc_, run.child("w:drawing").child("wp:inline"));
}

namespace {

// The next drawing id: drawing ids are unique within the document.
unsigned long long UnusedDrawingId(DocumentState& st) {
  // One more than the largest wp:docPr id in the body; a body without drawings gives 1.
  unsigned long long docPrId = 0;
  pugi::xpath_node_set ids = st.body.select_nodes(".//wp:docPr");
  for (const pugi::xpath_node& n : ids) docPrId = std::max<unsigned long long>(docPrId, n.node().attribute("id").as_ullong());
  return docPrId + 1;
}

// Declares the namespaces on the main part's root element where missing.
void DeclareNamespaces(DocumentState& st, std::initializer_list<std::pair<const char*, const char*>> namespaces) {
  // The body's parent is the main part's root. A prefix already declared is left alone, whatever
  // namespace it names.
  pugi::xml_node root = st.body.parent();
  for (const auto& [prefix, uri] : namespaces)
    if (!root.attribute(prefix)) root.append_attribute(prefix) = uri;
}

// A new run of a main-text paragraph holding `drawingXml` (a w:drawing):
// after `after` when given, else at the paragraph's end or start.
pugi::xml_node NewDrawingRun(DocumentState& st, pugi::xml_node paragraph, pugi::xml_node after, bool atEnd,
                             const std::string& drawingXml) {
  // Run placement: after `after` when given; else appended, or put after w:pPr so the paragraph
  // properties stay first, or prepended.
  pugi::xml_node run;
  if (after) run = paragraph.insert_child_after("w:r", after);
  else if (atEnd) run = paragraph.append_child("w:r");
  else if (pugi::xml_node pPr = paragraph.child("w:pPr")) run = paragraph.insert_child_after("w:r", pPr);
  else run = paragraph.prepend_child("w:r");
  pugi::xml_document fragment;
  // The drawing XML is parsed into a temporary document and copied into the run, since the
  // fragment is freed on return.
  fragment.load_buffer(drawingXml.data(), drawingXml.size(), pugi::parse_default);
  run.append_copy(fragment.first_child());
  st.TouchMain();
  return run;
}

}  // namespace

// Adds a horizontal line as a zero-height inline drawing with the line preset, at the start of a
// main-text paragraph.
InlineShape InlineShapes::AddHorizontalLine(const Range& range, double lengthPoints, double weightPoints) {
  doc_->CheckOpen();
  pugi::xml_node paragraph = range.FirstParagraphNode();
  if (!paragraph || !doc_->IsMainParagraph(paragraph)) throw VmError("A line is added to a paragraph of the main text only.");
  // Negated checks reject NaN. Length is up to 1584 points and weight is above 0 and up to 6
  // points.
  if (!(lengthPoints > 0 && lengthPoints <= 1584) || !(weightPoints > 0 && weightPoints <= 6))
    throw VmError("The line's length or weight is out of range.");
  DocumentState& st = *doc_;
  DeclareNamespaces(st, {{"xmlns:wp", ooxml::kNsWp}, {"xmlns:wps", ooxml::kNsWps}});
  // For example, 468 points gives cx "5943600"; both the extent and the shape's a:ext use it.
  const std::string cx = std::to_string(std::llround(lengthPoints * 12700));
  const std::string weight = std::to_string(std::llround(weightPoints * 12700));
  const std::string id = std::to_string(UnusedDrawingId(st));
  // A solid black line of the given width; the a namespace is declared inside the fragment itself.
  const std::string xml =
      "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
      "<wp:extent cx=\"" + cx + "\" cy=\"0\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
      "<wp:docPr id=\"" + id + "\" name=\"Line " + id + "\"/><wp:cNvGraphicFramePr/>"
      "<a:graphic xmlns:a=\"" + ooxml::kNsA + "\"><a:graphicData uri=\"" + ooxml::kNsWps + "\">"
      "<wps:wsp><wps:cNvCnPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"0\"/></a:xfrm>"
      "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom>"
      "<a:ln w=\"" + weight + "\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln></wps:spPr>"
      "<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing>";
  const pugi::xml_node run = NewDrawingRun(st, paragraph, pugi::xml_node(), false, xml);
  return InlineShape(doc_, run.child("w:drawing").child("wp:inline"));
}

// ---------------------------------------------------------------- pictures

pugi::xml_node InsertPicture(DocumentState& st, pugi::xml_node paragraph, pugi::xml_node after, bool atEnd,
                             const std::string& png, int widthPixels, int heightPixels) {
  // The PNG bytes are stored under a fresh media name (image1.png when none exists yet) with a
  // default content type for png, then linked by a main-part relationship.
  std::string partName = st.package.UnusedName("word/media/image", ".png");
  st.package.Set(partName, png);
  st.EnsureDefaultContentType("png", "image/png");
  // The target is relative to the main part's folder: "word/media/image3.png" gives
  // "media/image3.png". A main part outside word/ gets the absolute "/word/media/image3.png".
  std::string target = partName.substr(std::strlen("word/"));
  if (st.mainPartName.rfind("word/", 0) != 0) target = "/" + partName;
  // The relationship id returned here becomes the r:embed of the blip.
  std::string id = st.AddMainRelationship(ooxml::kRelImage, target);

  const unsigned long long docPrId = UnusedDrawingId(st);

  DeclareNamespaces(st, {{"xmlns:wp", ooxml::kNsWp}, {"xmlns:r", ooxml::kNsR}});

  // Each pixel is 9525 EMU, so 200 pixels give 1905000 EMU, which is 150 points. The widening to
  // long long comes before the multiply, so large pixel counts do not overflow int.
  const long long cx = static_cast<long long>(widthPixels) * 9525;  // 96 pixels to the inch
  const long long cy = static_cast<long long>(heightPixels) * 9525;
  // The media file name, such as "image1.png", names the picture inside pic:cNvPr.
  std::string name = partName.substr(partName.rfind('/') + 1);
  std::string xml =
      "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
      "<wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>"
      "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
      "<wp:docPr id=\"" + std::to_string(docPrId) + "\" name=\"Picture " + std::to_string(docPrId) + "\"/>"
      "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"" + ooxml::kNsA + "\" noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
      "<a:graphic xmlns:a=\"" + ooxml::kNsA + "\"><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:pic xmlns:pic=\"" + ooxml::kNsPic + "\"><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"" + name + "\"/><pic:cNvPicPr/></pic:nvPicPr>"
      "<pic:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
      "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
      "</wp:inline></w:drawing>";
  // The caller chooses where the run goes, through `after` and `atEnd`.
  return NewDrawingRun(st, paragraph, after, atEnd, xml);
}

}  // namespace wp
