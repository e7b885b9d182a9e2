#pragma once
// Inside the word processor: the editing and formatting rules shared by the
// handle objects.
#include <string>
#include <string_view>
#include <vector>

#include "pugixml.hpp"
#include "wordprocessor/docstate.h"
#include "wordprocessor/wordprocessor.h"

namespace wp {

// Puts text (code page 936) at the start or at the end of a paragraph. A CR,
// a CR LF or a lone LF ends a paragraph; a paragraph made so copies the
// properties of `paragraph`. At the start, the text goes in front of
// everything in the paragraph (anchors included). The inserted runs take
// `runProperties` when given, else the formatting at the insertion point.
void InsertTextAt(DocumentState& st, pugi::xml_node paragraph, bool atEnd, std::string_view textGbk,
                  pugi::xml_node runProperties = pugi::xml_node());

// The formatting at a paragraph's start or end: the w:rPr of the first (last)
// run with text, else the paragraph mark's. `found` tells whether a run or a
// mark was there at all (a run without w:rPr gives a null node).
pugi::xml_node FormattingAt(pugi::xml_node paragraph, bool atEnd);

// The runs that hold the characters of `span` in `paragraph` (in text
// order, runs without text left out). With `split`, a run that reaches over
// an edge of the span is first split there, so that the runs returned hold
// the span's characters and no others.
std::vector<pugi::xml_node> RunsInSpan(pugi::xml_node paragraph, const CharacterSpan& span, bool split);
// The number of characters of a paragraph's text (UTF-8), as spans count.
size_t CharacterCount(std::string_view utf8);
// The characters of a span of a paragraph's text (UTF-8).
std::string SpanText(std::string_view utf8, const CharacterSpan& span);

// Removes the text of a paragraph, keeping its properties and the runs that
// hold drawings.
void ClearParagraphText(pugi::xml_node paragraph);

// Styles.
pugi::xml_node FindStyleById(DocumentState& st, std::string_view id);
pugi::xml_node DefaultParagraphStyle(DocumentState& st);
// A style by name, id or Chinese built-in name; null when none.
pugi::xml_node FindStyleByName(DocumentState& st, std::string_view nameUtf8);

// The value of attribute `attribute` of the run property `element` that
// applies to `run` of `paragraph` (run null: the paragraph mark), following
// the run, its character style, the paragraph's style and the defaults.
pugi::xml_attribute ResolveRunAttribute(DocumentState& st, pugi::xml_node paragraph, pugi::xml_node run,
                                        const char* element, const char* attribute);
// The run property element itself (for toggles such as w:b).
pugi::xml_node ResolveRunElement(DocumentState& st, pugi::xml_node paragraph, pugi::xml_node run,
                                 const char* element);
// The same along a style's chain (for a style's font).
pugi::xml_attribute ResolveStyleRunAttribute(DocumentState& st, pugi::xml_node style, const char* element,
                                             const char* attribute);
pugi::xml_node ResolveStyleRunElement(DocumentState& st, pugi::xml_node style, const char* element);
// Paragraph properties: the paragraph, its style chain and the defaults.
pugi::xml_attribute ResolveParagraphAttribute(DocumentState& st, pugi::xml_node paragraph, const char* element,
                                              const char* attribute);

// The width of one character of a paragraph in twips (its font size plus
// its character spacing), the unit of indents given in characters.
double CharacterTwips(DocumentState& st, pugi::xml_node paragraph);

// Sets (adds) an attribute.
void SetAttribute(pugi::xml_node node, const char* name, const std::string& value);

// The main text's anchors (floating drawings) in drawing order, and its
// inline pictures in text order.
std::vector<pugi::xml_node> MainAnchorsInDrawingOrder(DocumentState& st);
std::vector<pugi::xml_node> MainInlinePictures(DocumentState& st);

// Puts a PNG picture into a main-text paragraph as an inline picture: after
// `after` when given, else at the paragraph's end or start. The picture is
// shown at 96 pixels to the inch. Returns the new run.
pugi::xml_node InsertPicture(DocumentState& st, pugi::xml_node paragraph, pugi::xml_node after, bool atEnd,
                             const std::string& png, int widthPixels, int heightPixels);

}  // namespace wp
