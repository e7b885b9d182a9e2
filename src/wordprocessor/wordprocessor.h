#pragma once
// The built-in word processor: the automation interface that the generation
// run, the body import, the attachment reading and the barcode preview
// drive, over a real Office Open XML (.docx) engine.
//
// The objects mirror the members of the word processor's automation model
// (Application, Documents, Document, Paragraphs, Range, Font,
// ParagraphFormat, Shapes, InlineShapes, Selection, PageSetup, Styles, ...).
// They are light handles over the document's XML, which is the one source of
// truth: a handle stays valid while its document is open, and a handle's
// values are always read from the XML as it stands.
//
// Text crosses this interface as code page 936 bytes (std::string), as it
// did over automation; paths are UTF-8. Every rejected call throws VmError
// with a message in plain words (a paragraph or shape number out of range, a
// style that does not exist, no picture to convert, a file that cannot be
// opened, ...).
//
// Measures: points at the interface (1 pt = 20 twips = 12,700 EMU);
// colours 0x00BBGGRR; indents in characters.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pugixml.hpp"
#include "wordprocessor/desktop.h"

namespace wp {

// Constants of the automation model.
constexpr int wdAlignParagraphLeft = 0;
constexpr int wdAlignParagraphCenter = 1;
constexpr int wdAlignParagraphRight = 2;
constexpr int wdAlignParagraphJustify = 3;
constexpr int wdAlignParagraphDistribute = 4;
constexpr int wdLineSpaceSingle = 0;
constexpr int wdLineSpace1pt5 = 1;
constexpr int wdLineSpaceDouble = 2;
constexpr int wdLineSpaceAtLeast = 3;
constexpr int wdLineSpaceExactly = 4;
constexpr int wdLineSpaceMultiple = 5;
constexpr int wdRelativeVerticalPositionMargin = 0;
constexpr int wdRelativeVerticalPositionPage = 1;
constexpr int wdRelativeVerticalPositionParagraph = 2;
constexpr int wdRelativeVerticalPositionLine = 3;
constexpr int wdRelativeHorizontalPositionMargin = 0;
constexpr int wdRelativeHorizontalPositionPage = 1;
constexpr int wdRelativeHorizontalPositionColumn = 2;
constexpr int wdStory = 6;
constexpr double wdFrameTop = -999999;
constexpr double wdFrameLeft = -999998;
constexpr double wdFrameBottom = -999997;
constexpr double wdFrameRight = -999996;
constexpr double wdFrameCenter = -999995;
constexpr int wdDoNotSaveChanges = 0;
constexpr int wdAlignTabLeft = 0;
constexpr int wdAlignTabCenter = 1;
constexpr int wdAlignTabRight = 2;
// What a property reads when the range mixes several values.
constexpr int wdUndefined = 9999999;

struct DocumentState;
struct ApplicationState;

// Characters of one paragraph, counted from 0 as its text reads (a Chinese
// character, a tab or a line break counts one); the whole paragraph when
// `whole`.
struct CharacterSpan {
  bool whole = true;
  size_t first = 0, count = 0;
};

// Character formatting of a range, of a text frame's text or of a style.
class Font {
 public:
  // Setting Name sets both the Latin and the East Asian face.
  std::string Name() const;
  void SetName(std::string_view faceGbk);
  // Only the East Asian face.
  std::string NameFarEast() const;
  void SetNameFarEast(std::string_view faceGbk);
  // The face of ASCII characters (spaces and digits included) only.
  std::string NameAscii() const;
  void SetNameAscii(std::string_view faceGbk);
  // An empty face name removes the font from the text (or style), so that
  // the font of the style beneath stands.
  double Size() const;  // points; wdUndefined when mixed
  void SetSize(double points);
  int Scaling() const;  // character width in percent
  void SetScaling(int percent);
  // Extra space after each character, in points (negative: condensed).
  double Spacing() const;
  void SetSpacing(double points);
  bool Bold() const;
  void SetBold(bool bold);
  int Color() const;  // 0x00BBGGRR; 0 for automatic
  void SetColor(int bgr);

  enum class Target { Range, Style };
  // For a range: its paragraph, or the text box content whose paragraphs it
  // is. For a style: the w:style element.
  // A span of characters narrows a range's font to those characters: the
  // runs at its edges are split, and the paragraph mark is left alone.
  Font(std::shared_ptr<DocumentState> doc, Target target, pugi::xml_node node, pugi::xml_node textBoxContent = {},
       CharacterSpan span = {});

 private:
  // The nodes it works on, found anew at each call (a text box's paragraphs
  // change when its text is set).
  std::vector<pugi::xml_node> Nodes() const;
  std::shared_ptr<DocumentState> doc_;
  Target target_;
  pugi::xml_node node_;
  pugi::xml_node textBoxContent_;
  CharacterSpan span_;
};

// Paragraph formatting of the paragraphs of a range.
class ParagraphFormat {
 public:
  // 0 left, 1 centre, 2 right, 3 justified, 4 distributed.
  int Alignment() const;
  void SetAlignment(int alignment);
  // In characters; a negative first-line indent is a hanging indent.
  double CharacterUnitFirstLineIndent() const;
  void SetCharacterUnitFirstLineIndent(double characters);
  double CharacterUnitRightIndent() const;
  void SetCharacterUnitRightIndent(double characters);
  void SetCharacterUnitLeftIndent(double characters);
  // wdLineSpace...: 4 is exact, LineSpacing then in points.
  int LineSpacingRule() const;
  void SetLineSpacingRule(int rule);
  double LineSpacing() const;
  void SetLineSpacing(double points);
  // Keep with next: the paragraph stands on the page of the next one.
  bool KeepWithNext() const;
  void SetKeepWithNext(bool keep);
  // Keep lines together: the paragraph is not split across pages.
  bool KeepTogether() const;
  void SetKeepTogether(bool keep);
  // Page break before: the paragraph opens a new page.
  bool PageBreakBefore() const;
  void SetPageBreakBefore(bool breakBefore);
  // Off: the paragraph's lines keep to the document's line grid; on: an
  // exact line spacing stands as given, below a grid line too.
  bool DisableLineHeightGrid() const;
  void SetDisableLineHeightGrid(bool disable);
  // The space above the paragraph, in points (dropped at a page's top).
  void SetSpaceBefore(double points);
  // TabStops.Add: a tab stop `points` from the paragraph's left indent,
  // wdAlignTab... left, centre or right; TabStops.ClearAll removes the
  // paragraph's own stops. TabStopPositions: its own stops, in points.
  void AddTabStop(double points, int alignment = wdAlignTabLeft);
  void ClearAllTabStops();
  std::vector<double> TabStopPositions() const;

  ParagraphFormat(std::shared_ptr<DocumentState> doc, pugi::xml_node paragraph, pugi::xml_node textBoxContent);

 private:
  std::vector<pugi::xml_node> Paragraphs() const;
  std::shared_ptr<DocumentState> doc_;
  pugi::xml_node paragraph_;
  pugi::xml_node textBoxContent_;
};

// A stretch of text made of whole paragraphs: one paragraph of the main
// text, or the whole text of a text frame.
// A frame: paragraphs set apart from the text and placed on the page;
// neighbouring paragraphs with the same frame settings share one frame.
class Frame {
 public:
  void SetWidth(double points);
  // wdRelativeHorizontalPosition...: margin, page or column.
  void SetRelativeHorizontalPosition(int reference);
  // Points from the reference, or wdFrameLeft, wdFrameCenter, wdFrameRight.
  void SetHorizontalPosition(double position);
  // wdRelativeVerticalPosition...: margin, page or paragraph.
  void SetRelativeVerticalPosition(int reference);
  // Points from the reference, or wdFrameTop, wdFrameCenter, wdFrameBottom.
  void SetVerticalPosition(double position);
  // True: the text flows around the frame; false: none beside it.
  void SetTextWrap(bool wrap);

  Frame(std::shared_ptr<DocumentState> doc, pugi::xml_node paragraph);

 private:
  pugi::xml_node FrameProperties() const;
  std::shared_ptr<DocumentState> doc_;
  pugi::xml_node paragraph_;
};

class Range {
 public:
  // The text with its paragraph marks (CR, code 13), in code page 936.
  std::string Text() const;
  // Replaces the range's text; its first paragraph's formats stay.
  void SetText(std::string_view textGbk);
  // Puts text at the range's start, in front of anything standing there
  // (anchors of shapes included). A CR, a CR LF or a lone LF ends a
  // paragraph; each new paragraph is formatted as the one it was made in.
  void InsertBefore(std::string_view textGbk);
  // Puts text after the range's end: at the start of the next paragraph, or
  // before the final paragraph mark when the range ends the story.
  void InsertAfter(std::string_view textGbk);
  wp::Font Font() const;
  wp::ParagraphFormat ParagraphFormat() const;
  // Frames.Add on the range: its paragraph (of the main text) becomes a
  // frame.
  wp::Frame AddFrame();
  // Removes the range's paragraphs (of the main text), their marks
  // included; fails when one anchors a shape, or when the document would be
  // left without a paragraph.
  void Delete();
  // Moves the one paragraph's content (anchors of shapes included, in their
  // order) to the end of the paragraph before it, which keeps its own
  // formatting, and removes the emptied paragraph (of the main text).
  void MergeIntoPrevious();
  // Characters `first` (from 0) to first + count − 1 of a one-paragraph
  // range, as a range of their own: its Text is theirs and its Font formats
  // them alone. Text is put in and taken out through whole paragraphs
  // only; the character range refuses InsertBefore, InsertAfter, SetText
  // and AddFrame. Fails when the characters are not all in the paragraph.
  Range Characters(size_t first, size_t count) const;
  // Paragraph n (from 1) of the range, as a range of its own.
  Range ParagraphItem(int n) const;
  // The main-text paragraph the range begins in (null for a text box's
  // text).
  pugi::xml_node FirstParagraphNode() const { return paragraph_; }

  // The story: the main text (the document's body) or a text box's content.
  Range(std::shared_ptr<DocumentState> doc, pugi::xml_node paragraph, pugi::xml_node textBoxContent,
        CharacterSpan span = {});

 private:
  std::vector<pugi::xml_node> Paragraphs() const;
  void RefuseCharacterRange(const char* operation) const;
  std::shared_ptr<DocumentState> doc_;
  pugi::xml_node paragraph_;       // a main-text paragraph, or null
  pugi::xml_node textBoxContent_;  // a w:txbxContent, or null
  CharacterSpan span_;
};

class Paragraph {
 public:
  wp::Range Range() const;
  Paragraph(std::shared_ptr<DocumentState> doc, pugi::xml_node node);

 private:
  std::shared_ptr<DocumentState> doc_;
  pugi::xml_node node_;
};

// The paragraphs of the main text, numbered from 1 in text order (table
// cells included; text boxes, headers and footers not).
class Paragraphs {
 public:
  int Count() const;
  Paragraph Item(int n) const;
  explicit Paragraphs(std::shared_ptr<DocumentState> doc);

 private:
  std::shared_ptr<DocumentState> doc_;
};

class LineFormat {
 public:
  bool Visible() const;
  void SetVisible(bool visible);
  double Weight() const;  // points
  void SetWeight(double points);
  int ForeColor() const;  // 0x00BBGGRR
  void SetForeColor(int bgr);
  LineFormat(std::shared_ptr<DocumentState> doc, pugi::xml_node anchor);

 private:
  pugi::xml_node ShapeProperties() const;
  std::shared_ptr<DocumentState> doc_;
  pugi::xml_node anchor_;
};

class TextFrame {
 public:
  bool HasText() const;
  wp::Range TextRange() const;
  TextFrame(std::shared_ptr<DocumentState> doc, pugi::xml_node anchor);

 private:
  std::shared_ptr<DocumentState> doc_;
  pugi::xml_node anchor_;
};

// A floating drawing (a DrawingML anchor) of the main text.
class Shape {
 public:
  wp::TextFrame TextFrame() const;
  LineFormat Line() const;
  // A copy of the shape, anchored beside it in the same paragraph, in front
  // of every other shape (the last in drawing order).
  Shape Duplicate();
  double Width() const;  // points
  void SetWidth(double points);
  double Height() const;
  void SetHeight(double points);
  // Its outline: one of DrawingML's preset shapes ("line", "rect",
  // "star5", ...).
  void SetPresetShape(const std::string& preset);
  // Its inside filled with one colour (0x00BBGGRR).
  void SetFillColor(int bgr);
  double Left() const;  // offset from the horizontal reference, points
  void SetLeft(double points);
  double Top() const;  // offset from the vertical reference, points
  void SetTop(double points);
  bool LockAnchor() const;
  void SetLockAnchor(bool locked);
  int RelativeVerticalPosition() const;  // wdRelativeVerticalPosition...
  void SetRelativeVerticalPosition(int reference);
  int RelativeHorizontalPosition() const;  // wdRelativeHorizontalPosition...
  void SetRelativeHorizontalPosition(int reference);
  std::string Name() const;  // code page 936

  Shape(std::shared_ptr<DocumentState> doc, pugi::xml_node anchor);
  pugi::xml_node Node() const { return anchor_; }

 private:
  std::shared_ptr<DocumentState> doc_;
  pugi::xml_node anchor_;
};

// The floating drawings, numbered from 1 in drawing order (back to front;
// equal places in the drawing order go by their order in the text).
class Shapes {
 public:
  int Count() const;
  Shape Item(int n) const;
  explicit Shapes(std::shared_ptr<DocumentState> doc);

 private:
  std::shared_ptr<DocumentState> doc_;
};

class InlineShape {
 public:
  double Width() const;
  double Height() const;
  // Makes the picture a floating shape in front of every other shape,
  // anchored in its paragraph, without text wrapping; it becomes the last
  // of the document's shapes.
  Shape ConvertToShape();
  InlineShape(std::shared_ptr<DocumentState> doc, pugi::xml_node inlineNode);

 private:
  std::shared_ptr<DocumentState> doc_;
  pugi::xml_node inline_;
};

// The pictures that stand in the main text's lines, in text order.
class InlineShapes {
 public:
  int Count() const;
  InlineShape Item(int n) const;
  // InlineShapes.AddPicture: `picture` at the start of the range's (main
  // text) paragraph, in front of its text, as an inline picture.
  InlineShape AddPicture(const Picture& picture, const Range& range);
  // A black horizontal line `lengthPoints` long and `weightPoints` thick
  // at the start of the range's (main text) paragraph, as a character: it
  // moves with its line wherever the line goes (a frame that the word
  // processor moves included).
  InlineShape AddHorizontalLine(const Range& range, double lengthPoints, double weightPoints);
  explicit InlineShapes(std::shared_ptr<DocumentState> doc);

 private:
  std::shared_ptr<DocumentState> doc_;
};

// Margins of every section of the document, in points.
class PageSetup {
 public:
  double LeftMargin() const;
  void SetLeftMargin(double points);
  double RightMargin() const;
  void SetRightMargin(double points);
  double TopMargin() const;
  void SetTopMargin(double points);
  double BottomMargin() const;
  void SetBottomMargin(double points);
  // From the bottom edge of the page to the bottom of the footer.
  double FooterDistance() const;
  void SetFooterDistance(double points);
  // A first page with a footer of its own; the document gives it none, so
  // the first page shows no page number.
  void SetDifferentFirstPageFooter(bool different);
  double PageWidth() const;
  double PageHeight() const;
  explicit PageSetup(std::shared_ptr<DocumentState> doc);

 private:
  double Get(const char* attribute) const;
  void Set(const char* attribute, double points);
  std::shared_ptr<DocumentState> doc_;
};

class Style {
 public:
  wp::Font Font() const;
  std::string NameLocal() const;  // code page 936
  Style(std::shared_ptr<DocumentState> doc, pugi::xml_node style);

 private:
  std::shared_ptr<DocumentState> doc_;
  pugi::xml_node style_;
};

class Styles {
 public:
  // Finds a style by its name, its id, or the name a Chinese word processor
  // shows for a built-in style ("正文", "正文文本", "页脚", "页眉").
  Style Item(std::string_view nameGbk) const;
  explicit Styles(std::shared_ptr<DocumentState> doc);

 private:
  std::shared_ptr<DocumentState> doc_;
};

class Document {
 public:
  wp::Paragraphs Paragraphs() const;
  wp::Shapes Shapes() const;
  wp::InlineShapes InlineShapes() const;
  wp::PageSetup PageSetup() const;
  wp::Styles Styles() const;

  // The path the document was opened or made from (UTF-8); empty for a
  // blank document.
  std::string FullName() const;

  // The document as .docx bytes. With `asTemplate` the main part carries the
  // template content type (.dotx), which word processors open as a new,
  // unsaved document.
  std::string SaveToBytes(bool asTemplate = false) const;
  // Writes an ordinary .docx, atomically (a temporary file, then a rename).
  // Fails with "Cannot create file "%s". %s".
  void SaveAs(const std::string& pathUtf8) const;
  // Saves as an ordinary .docx into a new temporary file beside `pathUtf8`
  // (WriteTemporaryFileBeside) and returns its path; the file at `pathUtf8`
  // is not touched.
  std::string SaveBeside(const std::string& pathUtf8) const;
  // Shows the document: writes it as a new file (template content type) in
  // the folder kept for shown documents, under a name made from `titleGbk`
  // (or the document's first line of text) that never overwrites an earlier
  // one, and opens it with its application's opener. Returns the path.
  std::string Show(std::string_view titleGbk = {}) const;
  // Shows the document as Show does, but opens it with `opener` (empty:
  // the desktop's word processor).
  std::string Show(std::string_view titleGbk, const DocumentOpener& opener) const;
  // Closes the document without saving it; its handles then fail.
  void Close();

  explicit Document(std::shared_ptr<DocumentState> doc);
  const std::shared_ptr<DocumentState>& State() const { return doc_; }

 private:
  std::shared_ptr<DocumentState> doc_;
};

class Documents {
 public:
  // A new document made from the template (a .docx, .dotx or the template
  // document free.kvx), or a blank one when the path is empty.
  Document Add(const std::string& templatePathUtf8 = {});
  // Opens a document: .docx natively; .doc, .rtf, .odt, .wps and others
  // through LibreOffice's conversion. Fails with "Cannot open file "%s". %s".
  Document Open(const std::string& pathUtf8, bool readOnly = false, bool visible = true);
  int Count() const;
  Document Item(int n) const;
  explicit Documents(std::shared_ptr<ApplicationState> app);

 private:
  std::shared_ptr<ApplicationState> app_;
};

// The insertion point of the active document.
class Selection {
 public:
  // Unit wdStory (6): the insertion point goes to the end of the main text.
  void EndKey(int unit = wdStory);
  // Unit wdStory (6): to the start of the main text.
  void HomeKey(int unit = wdStory);
  // The clipboard's picture goes in at the insertion point as an inline
  // picture (a PNG part). Fails when the clipboard holds no picture.
  // (clipboard.cpp: the one part of the word processor that needs Qt Gui.)
  void Paste();
  // `picture` goes in at the insertion point as Paste puts the clipboard's.
  void PastePicture(const Picture& picture);
  explicit Selection(std::shared_ptr<ApplicationState> app);

 private:
  std::shared_ptr<ApplicationState> app_;
};

// The word processor's own options.
class Options {
 public:
  bool CheckSpellingAsYouType() const;
  // Off: no spelling errors are marked in the open documents or in those
  // opened or made later. A .docx carries this as w:hideSpellingErrors in
  // its document settings, which the document then keeps when saved.
  // Turning it on again leaves that mark in the documents.
  void SetCheckSpellingAsYouType(bool on);
  explicit Options(std::shared_ptr<ApplicationState> app);

 private:
  std::shared_ptr<ApplicationState> app_;
};

// The view of the word processor's window.
class View {
 public:
  // Accepted and without effect: whether table gridlines show is a setting
  // of the word processor's window that a .docx has no place for, so
  // nothing keeps it and nothing reads it.
  void SetTableGridlines(bool on);
  explicit View(std::shared_ptr<ApplicationState> app);
};

class Window {
 public:
  wp::View View() const;
  explicit Window(std::shared_ptr<ApplicationState> app);

 private:
  std::shared_ptr<ApplicationState> app_;
};

// One instance of the word processor. Documents made with Add, or opened
// visible, in a visible application are shown to the user when the
// application is let go of (Release): that is the document left open,
// unsaved, for the user to check, save and print.
class Application {
 public:
  // Shown documents are opened with `opener` (empty: the desktop's word
  // processor).
  explicit Application(DocumentOpener opener = {});
  ~Application();
  Application(const Application&) = default;
  Application& operator=(const Application&) = default;

  bool Visible() const;
  // Setting it true shows every visible document open now; documents made
  // later are shown when the application is let go of.
  void SetVisible(bool visible);
  wp::Documents Documents() const;
  wp::Options Options() const;
  wp::Window ActiveWindow() const;
  wp::Selection Selection() const;
  // The active document (the last one made or opened visible).
  Document ActiveDocument() const;
  // 1 millimetre = 72 / 25.4 points.
  static double MillimetersToPoints(double millimetres);
  // Closes every document without saving; nothing is shown.
  void Quit(int saveChanges = wdDoNotSaveChanges);
  // Lets go of the application: when it is visible, every visible document
  // not yet shown is shown (Document::Show). Returns the paths written.
  std::vector<std::string> Release();

 private:
  std::shared_ptr<ApplicationState> app_;
};

// What a file's first bytes say it is, whatever its name says.
enum class DocumentKind {
  OfficeOpenXml,  // a zip package (.docx and its kin)
  OpenDocument,   // a zip package whose first part says OpenDocument text
  Word97,         // a Word 97-2003 compound file (.doc, .wps)
  Rtf,            // "{\rtf"
  Unknown,        // anything else: plain text, HTML, pictures, programs
};
DocumentKind KindOfDocument(std::string_view bytes);

// The template document's bytes, carried in the program (free.kvx).
std::string_view EmbeddedTemplateBytes();

}  // namespace wp
