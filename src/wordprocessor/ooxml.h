#pragma once
// WordprocessingML and DrawingML element helpers: where a property element
// goes among its siblings (the schema fixes their order and Word rejects a
// document that breaks it), runs of a paragraph, run text.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pugixml.hpp"

namespace wp::ooxml {

inline constexpr const char* kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kNsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kNsWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
inline constexpr const char* kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* kRelImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kRelSettings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr const char* kTypeSettings =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline constexpr const char* kRelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kTypeDocument =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr const char* kTypeTemplate =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";

// Parses XML keeping everything a round trip needs (declaration, comments,
// processing instructions, white space in text).
unsigned ParseFlags();
// Serialises without re-indenting.
std::string Serialize(const pugi::xml_document& dom);
// The same bytes handed to `sink` piece by piece as they are made.
void SerializeTo(const pugi::xml_document& dom, const std::function<void(std::string_view)>& sink);

// The child named `name`, or a new one put where the schema order
// (`order`, a null-terminated list of names) places it.
pugi::xml_node EnsureChild(pugi::xml_node parent, const char* name, const char* const* order);
extern const char* const kParagraphPropertyOrder[];
extern const char* const kRunPropertyOrder[];
extern const char* const kStyleChildOrder[];
extern const char* const kShapePropertyOrder[];  // a:spPr / wps:spPr / pic:spPr
extern const char* const kLineChildOrder[];      // a:ln

// w:pPr of a paragraph, made when `create` (as the first child).
pugi::xml_node ParagraphProperties(pugi::xml_node paragraph, bool create);
// w:rPr of a run, made when `create`.
pugi::xml_node RunProperties(pugi::xml_node run, bool create);
// The paragraph mark's w:rPr (inside w:pPr), made when `create`.
pugi::xml_node MarkRunProperties(pugi::xml_node paragraph, bool create);

// The runs of a paragraph in text order, inside hyperlinks, fields, smart
// tags, content controls and insertions; not inside deletions or drawings.
void CollectRuns(pugi::xml_node paragraph, std::vector<pugi::xml_node>& runs);
// True when the run shows text (w:t, w:tab, w:br, w:cr, w:sym).
bool RunHasText(pugi::xml_node run);
// True when the run holds a drawing or a picture.
bool RunHasDrawing(pugi::xml_node run);
// The run's text in UTF-8: w:t as it stands, w:tab as TAB, w:br and w:cr as
// code 11, a page break as code 12.
void AppendRunText(pugi::xml_node run, std::string& utf8);
// A paragraph's text in UTF-8, without its mark.
std::string ParagraphText(pugi::xml_node paragraph);

// Fills `run` with the content elements of a piece of text (UTF-8, no
// paragraph breaks): w:t, TAB as w:tab, code 11 as w:br, code 12 as a page
// break; other control characters are dropped.
void AppendTextContent(pugi::xml_node run, std::string_view utf8);

// The paragraphs of a story container (w:body, w:txbxContent, a table
// cell), in text order: tables and content controls are entered, text
// boxes, drawings and alternate-content fallbacks are not.
void CollectStoryParagraphs(pugi::xml_node container, std::vector<pugi::xml_node>& paragraphs);

// A drawing edited in place makes its legacy (VML) fallback stale: removes
// the mc:Fallback beside every mc:Choice that holds `node`.
void DropStaleFallbacks(pugi::xml_node node);

// Colour helpers: "RRGGBB" to 0x00BBGGRR and back.
int BgrFromHex(std::string_view hex);
std::string HexFromBgr(int bgr);

}  // namespace wp::ooxml
