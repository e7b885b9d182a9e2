#pragma once
// Inside the word processor: the state of one open document and of one
// application, shared by the handle objects of wordprocessor.h.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pugixml.hpp"
#include "wordprocessor/desktop.h"
#include "wordprocessor/package.h"
#include "wordprocessor/paraindex.h"

namespace wp {

// A part parsed into a DOM. A part that is parsed but never changed goes out
// with its original bytes.
struct XmlPart {
  pugi::xml_document dom;
  bool dirty = false;
};

struct DocumentState {
  std::string fullName;  // UTF-8 path; empty for a new document
  bool readOnly = false;
  bool visible = true;
  bool closed = false;
  bool shown = false;
  // How Show opens it: its application's opener.
  DocumentOpener opener;

  Package package;
  PackageLimits limits;
  size_t elementsRead = 0;  // XML elements of the parts parsed so far
  std::string mainPartName;  // "word/document.xml"
  std::string mainRelsName;  // "word/_rels/document.xml.rels"
  std::string stylesPartName;
  std::map<std::string, std::unique_ptr<XmlPart>, std::less<>> xml;

  pugi::xml_node body;
  ParagraphIndex index;
  size_t lastPosition = 0;  // where the last paragraph was looked up or made

  // The insertion point: a main-text paragraph, and the node after which
  // the next thing goes (null: the paragraph's start), or its end.
  pugi::xml_node selectionParagraph;
  pugi::xml_node selectionAfter;
  bool selectionAtEnd = false;

  // Reads a package: fails with "Cannot open file "%s". <reason>" when the
  // parts that make a word-processing document are missing or damaged.
  static std::shared_ptr<DocumentState> Load(std::string_view zipBytes, const std::string& shownPath);
  // A blank document.
  static std::shared_ptr<DocumentState> Blank();

  void CheckOpen() const;
  XmlPart& Main() { return *xml.at(mainPartName); }
  // The parsed part, or null when the package has no such part.
  XmlPart* Xml(const std::string& name);
  void Touch(const std::string& partName) { Xml(partName)->dirty = true; }
  void TouchMain() { Main().dirty = true; }
  pugi::xml_node StylesRoot();

  // Rebuilds the paragraph numbering from the XML.
  void RebuildIndex();
  // The number (from 0) of a main-text paragraph; throws when it is none.
  size_t PositionOf(pugi::xml_node paragraph);
  bool IsMainParagraph(pugi::xml_node paragraph);

  std::string ToZip(bool asTemplate);

  // Adds a relationship from the main part; returns its id.
  std::string AddMainRelationship(const std::string& type, const std::string& target);
  // Marks the document so that word processors show no spelling errors in
  // it (w:hideSpellingErrors in the document settings part, which is made
  // when the package has none).
  void HideSpellingErrors();

  // Makes sure [Content_Types].xml names a default for the extension.
  void EnsureDefaultContentType(const std::string& extension, const std::string& contentType);
};

struct ApplicationState {
  DocumentOpener opener;  // empty: the desktop's word processor
  bool visible = false;
  bool checkSpellingAsYouType = true;
  std::vector<std::shared_ptr<DocumentState>> documents;
  std::shared_ptr<DocumentState> active;
};

// Reads a document from a file, by what its first bytes say: a zip package
// natively, a Word 97-2003 compound file, RTF or OpenDocument text through
// LibreOffice. Anything else is refused, never handed to LibreOffice (which
// would read HTML and fetch what it links to). Fails with "Cannot open file
// "%s". <reason>".
std::shared_ptr<DocumentState> LoadDocumentFile(const std::string& pathUtf8);

// Converts a document (`bytes`, read from `pathUtf8`) to .docx bytes with
// LibreOffice (soffice --headless --convert-to docx) in a private temporary
// folder, with a time limit.
std::string ConvertWithLibreOffice(const std::string& pathUtf8, std::string_view bytes);

// The clipboard's picture; nothing when the clipboard holds no picture or
// there is no GUI application object.
std::optional<Picture> ClipboardPicture();

// Writes `bytes` as a new file in the folder kept for shown documents,
// under a name made from `titleUtf8`, and opens it in the desktop's word
// processor. Returns the path.
// `opener`, when given, opens it in place of the desktop.
std::string ShowDocumentFile(const std::string& bytes, const std::string& titleUtf8,
                             const DocumentOpener& opener);

// Applies the package limits (PackageLimits) that opening a document
// applies, before a package is handed to another program: an Office Open
// XML document is read as Open reads it, an OpenDocument package is
// unpacked within the size limits. Other kinds pass. Fails with "Cannot
// open file "%s". <reason>".
void CheckPackageLimits(std::string_view bytes, const std::string& shownPath);

}  // namespace wp
