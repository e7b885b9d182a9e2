/*
 * Turns the bytes of a word-processing package into a DocumentState and back. Parts are parsed on
 * demand into DOMs cached in `xml`, with limits on how many elements are read and how deep the
 * main part nests. Load finds the main part through the package relationships and the styles part
 * through the main part's relationships. It sets mainPartName and mainRelsName, which ToZip,
 * AddMainRelationship, HideSpellingErrors and PositionOf then rely on. ToZip writes only changed
 * parts from their DOMs. The free functions sniff a file's kind from its first bytes and send
 * other formats through a LibreOffice conversion before Load.
 */
#include "wordprocessor/docstate.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "platform/errors.h"
#include "platform/files.h"
#include "wordprocessor/ooxml.h"
#include "wordprocessor/wordprocessor.h"

namespace wp {
namespace {

// Used both as the zip entry name of the content-type list and as its key in `xml` and in the
// written map.
const char* const kContentTypes = "[Content_Types].xml";

// Example: "word/document.xml" gives "word/_rels/document.xml.rels", and "a.xml" (no folder) gives
// "_rels/a.xml.rels".
std::string RelsNameFor(const std::string& part) {
  size_t slash = part.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + file + ".rels";
}

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values. The
// result is used for case-insensitive comparison of part names and extensions.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The overrides name exactly the two main parts that Blank puts in its package, so both get their
// word-processing content types.
const char* const kBlankContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(</Types>)";

// The package relationship that Load looks for: an officeDocument relationship whose target is the
// main part.
const char* const kBlankPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// The target is relative to the main part's folder, so Load resolves it to "word/styles.xml".
const char* const kBlankDocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// One empty paragraph and a section whose page size and margins are given in twentieths of a
// point, as w:pgSz and w:pgMar take them.
const char* const kBlankDocument =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
    R"(<w:body><w:p/>)"
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" w:footer="992" w:gutter="0"/>)"
    R"(<w:cols w:space="425"/><w:docGrid w:type="lines" w:linePitch="312"/></w:sectPr>)"
    R"(</w:body></w:document>)";

// Document defaults plus a default Normal paragraph style and a default character style. w:sz is
// in half-points.
const char* const kBlankStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体" w:hAnsi="Times New Roman"/>)"
    R"(<w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="24"/><w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/>)"
    R"(</w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/>)"
    R"(<w:pPr><w:widowControl w:val="0"/><w:jc w:val="both"/></w:pPr></w:style>)"
    R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/></w:style>)"
    R"(</w:styles>)";

// Real documents nest elements a few dozen deep; a part nested deeper than
// this is refused rather than walked.
constexpr int kMaxNesting = 256;

// Walks the tree in document order with a loop rather than recursion, so a deep part cannot
// exhaust the stack. It stops as soon as the depth passes kMaxNesting. Example: for <a><b/></a>, a
// is depth 0 and b depth 1; the walk climbs from b to a and then to the document, and returns 1.
int NestingDepth(const pugi::xml_document& dom) {
  int depth = 0, deepest = 0;
  pugi::xml_node n = dom.first_child();
  while (n) {
    if (n.first_child()) {
      n = n.first_child();
      deepest = std::max(deepest, ++depth);
      if (deepest > kMaxNesting) return deepest;
      continue;
    }
    while (n && !n.next_sibling()) {
      n = n.parent();
      --depth;
      if (n == dom) return deepest;
    }
    if (n) n = n.next_sibling();
  }
  return deepest;
}

// The elements a part holds, counted on its bytes before it is parsed: every
// "<" that opens a start tag. Text inside comments or CDATA may count too;
// the count is an upper bound.
size_t ElementCount(std::string_view bytes) {
  // Example: "<a><b/></a>" counts 2. A '<' that is the last byte is not counted.
  size_t count = 0;
  for (size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at + 1)) {
    if (at + 1 < bytes.size()) {
      char next = bytes[at + 1];
      count += next != '/' && next != '!' && next != '?';
    }
  }
  return count;
}

}  // namespace

// Called before work on a handle whose document may have been closed; it throws rather than
// touching freed state.
void DocumentState::CheckOpen() const {
  if (closed) throw VmError("The document has been closed.");
}

// Cached parts are returned at once, so each part is parsed and counted only once. The element
// budget is shared by all parts and is checked before parsing, so an oversized part is refused
// before its DOM is built. A part that fails to parse is not cached, and its count has already
// been added.
XmlPart* DocumentState::Xml(const std::string& name) {
  auto it = xml.find(name);
  if (it != xml.end()) return it->second.get();
  if (!package.Has(name)) return nullptr;
  const std::string& bytes = package.Get(name);
  elementsRead += ElementCount(bytes);
  if (elementsRead > limits.maxElements) {
    throw VmError(CannotOpenFileMessage(fullName, "The document holds more than " + std::to_string(limits.maxElements) +
                                                      " elements, more than the word processor opens."));
  }
  auto part = std::make_unique<XmlPart>();
  pugi::xml_parse_result result = part->dom.load_buffer(bytes.data(), bytes.size(), ooxml::ParseFlags(),
                                                        pugi::encoding_auto);
  // Memory running out is not damage: it is told as memory running out.
  if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
  if (!result) {
    throw VmError(CannotOpenFileMessage(fullName, "The part \"" + name + "\" of the document is damaged (" +
                                                      result.description() + " at byte " +
                                                      std::to_string(result.offset) + ")."));
  }
  XmlPart* raw = part.get();
  xml.emplace(name, std::move(part));
  return raw;
}

// Null when no styles part was found, or when that part's root is not w:styles.
pugi::xml_node DocumentState::StylesRoot() {
  if (stylesPartName.empty()) return pugi::xml_node();
  XmlPart* part = Xml(stylesPartName);
  return part ? part->dom.child("w:styles") : pugi::xml_node();
}

// The steps depend on each other in this order. The unpack limits apply first. Content types and
// package relationships must both parse. The first officeDocument relationship names the main
// part, resolved from the package root; an empty result from ResolvePartName is taken as unsafe.
// The main part must hold w:document/w:body before the index is built and the paragraph limit
// checked.
std::shared_ptr<DocumentState> DocumentState::Load(std::string_view zipBytes, const std::string& shownPath) {
  auto st = std::make_shared<DocumentState>();
  st->fullName = shownPath;
  // Always throws, so no step after a failed check runs with a null part.
  auto fail = [&](const std::string& reason) { throw VmError(CannotOpenFileMessage(shownPath, reason)); };
  st->package = Package::FromZip(zipBytes, shownPath, st->limits);
  if (!st->Xml(kContentTypes)) fail("The document has no list of content types ([Content_Types].xml).");
  XmlPart* rels = st->Xml("_rels/.rels");
  if (!rels) fail("The document has no package relationships (_rels/.rels).");
  std::string target;
  for (pugi::xml_node r : rels->dom.child("Relationships").children("Relationship")) {
    if (std::strcmp(r.attribute("Type").value(), ooxml::kRelOfficeDocument) == 0) {
      target = r.attribute("Target").value();
      break;
    }
  }
  if (target.empty()) fail("The document names no main part.");
  st->mainPartName = ResolvePartName("", target);
  if (st->mainPartName.empty()) fail("The document's main part has an unsafe name.");
  XmlPart* main = st->Xml(st->mainPartName);
  if (!main) fail("The document's main part (" + st->mainPartName + ") is missing.");
  st->body = main->dom.child("w:document").child("w:body");
  if (!st->body) fail("The document's main part is not a word-processing document.");
  // Only the main part is checked for depth, and only after it has been parsed within the element
  // budget.
  if (NestingDepth(main->dom) > kMaxNesting) fail("The document's main part is nested too deeply.");
  st->mainRelsName = RelsNameFor(st->mainPartName);
  // The main part's relationships are optional. Only an internal styles relationship is followed,
  // and only the first one.
  if (XmlPart* mainRels = st->Xml(st->mainRelsName)) {
    for (pugi::xml_node r : mainRels->dom.child("Relationships").children("Relationship")) {
      if (std::strcmp(r.attribute("Type").value(), ooxml::kRelStyles) == 0 &&
          std::strcmp(r.attribute("TargetMode").value(), "External") != 0) {
        st->stylesPartName = ResolvePartName(st->mainPartName, r.attribute("Target").value());
        break;
      }
    }
  }
  // A named styles part that the package lacks is forgotten, so StylesRoot returns null instead of
  // failing later.
  if (!st->stylesPartName.empty() && !st->Xml(st->stylesPartName)) st->stylesPartName.clear();
  st->RebuildIndex();
  if (st->index.Size() > st->limits.maxParagraphs) {
    fail("The document holds " + std::to_string(st->index.Size()) + " paragraphs, more than the " +
         std::to_string(st->limits.maxParagraphs) + " the word processor opens.");
  }
  return st;
}

// The blank package is zipped and read through Load, so it passes the same checks as a file. The
// empty path leaves fullName empty, which marks a new document.
std::shared_ptr<DocumentState> DocumentState::Blank() {
  std::vector<ZipEntry> parts = {
      {kContentTypes, kBlankContentTypes},
      {"_rels/.rels", kBlankPackageRels},
      {"word/document.xml", kBlankDocument},
      {"word/_rels/document.xml.rels", kBlankDocumentRels},
      {"word/styles.xml", kBlankStyles}};
  auto st = Load(WriteDeterministicZip(parts), "");
  return st;
}

// lastPosition is reset because it is a hint into the old numbering and may point past the new
// one.
void DocumentState::RebuildIndex() {
  std::vector<pugi::xml_node> paragraphs;
  ooxml::CollectStoryParagraphs(body, paragraphs);
  index.Assign(std::move(paragraphs));
  lastPosition = 0;
}

// The search starts from the last position found, which makes lookups of nearby paragraphs cheap.
// A result at or past Size means the paragraph is no longer indexed.
size_t DocumentState::PositionOf(pugi::xml_node paragraph) {
  size_t at = index.Find(paragraph, lastPosition);
  if (at >= index.Size()) throw VmError("The paragraph is no longer part of the document.");
  lastPosition = at;
  return at;
}

// Climbs the ancestors. Reaching body first means main text. Passing through text-box content, an
// enclosing paragraph or an mc:Fallback branch first means the paragraph sits inside something
// else. Reaching the root without meeting body gives false.
bool DocumentState::IsMainParagraph(pugi::xml_node paragraph) {
  for (pugi::xml_node p = paragraph.parent(); p; p = p.parent()) {
    if (p == body) return true;
    const char* name = p.name();
    if (!std::strcmp(name, "w:txbxContent") || !std::strcmp(name, "w:p") || !std::strcmp(name, "mc:Fallback")) {
      return false;
    }
  }
  return false;
}

// Parts never marked dirty are not in `written`. Each writer holds a reference to a DOM owned by
// `xml`, which outlives package.ToZip.
std::string DocumentState::ToZip(bool asTemplate) {
  // A changed part goes into the archive straight from its DOM, deflated as
  // it is serialised: a long document is never held as XML text beside its
  // DOM. The DOM stays what the part holds.
  std::map<std::string, PartWriter, std::less<>> written;
  auto fromDom = [](const pugi::xml_document& dom) {
    return [&dom](const PartSink& sink) { ooxml::SerializeTo(dom, sink); };
  };
  for (auto& [name, part] : xml) {
    if (part->dirty) written[name] = fromDom(part->dom);
  }
  // The main part's content type says whether a word processor opens the
  // package as a document or as a template for a new, untitled document.
  XmlPart* types = Xml(kContentTypes);
  pugi::xml_node override;
  // PartName values carry a leading "/" and are compared without regard to case. When several
  // overrides match, the last one wins.
  std::string mainName = "/" + Lower(mainPartName);
  for (pugi::xml_node o : types->dom.child("Types").children("Override")) {
    if (Lower(o.attribute("PartName").value()) == mainName) override = o;
  }
  std::string original = override ? override.attribute("ContentType").value() : std::string();
  std::string wanted = original;
  // A template always becomes a template. Otherwise a package saved from a template is written as
  // an ordinary document, and every other type is kept.
  if (asTemplate) wanted = ooxml::kTypeTemplate;
  else if (original == ooxml::kTypeTemplate) wanted = ooxml::kTypeDocument;
  // With no override, or no change of type, the content-type list is written only if it was
  // already dirty.
  if (!override || wanted == original) return package.ToZip(written);
  // Written with the wanted type, which the document itself keeps as it was.
  override.attribute("ContentType").set_value(wanted.c_str());
  written[kContentTypes] = fromDom(types->dom);
  std::string zip;
  // The type is restored on both paths, so the in-memory list keeps the original type whether or
  // not writing throws.
  try {
    zip = package.ToZip(written);
  } catch (...) {
    override.attribute("ContentType").set_value(original.c_str());
    throw;
  }
  override.attribute("ContentType").set_value(original.c_str());
  return zip;
}

std::string DocumentState::AddMainRelationship(const std::string& type, const std::string& target) {
  XmlPart* rels = Xml(mainRelsName);
  // A main part without relationships gets an empty relationships part, which is then parsed like
  // any other part.
  if (!rels) {
    package.Set(mainRelsName,
                R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)");
    rels = Xml(mainRelsName);
  }
  pugi::xml_node root = rels->dom.child("Relationships");
  // Takes the smallest unused "rIdN". Example: with rId1 and rId3 taken, rId2 is returned.
  int n = 1;
  std::string id;
  for (;; ++n) {
    id = "rId" + std::to_string(n);
    bool used = false;
    for (pugi::xml_node r : root.children("Relationship")) {
      if (id == r.attribute("Id").value()) {
        used = true;
        break;
      }
    }
    if (!used) break;
  }
  pugi::xml_node r = root.append_child("Relationship");
  r.append_attribute("Id") = id.c_str();
  r.append_attribute("Type") = type.c_str();
  r.append_attribute("Target") = target.c_str();
  rels->dirty = true;
  return id;
}

// Uses the first internal settings relationship of the main part. Any VmError while parsing that
// part, whether damage or the element limit, leaves the document unchanged.
void DocumentState::HideSpellingErrors() {
  std::string settingsName;
  if (XmlPart* rels = Xml(mainRelsName)) {
    for (pugi::xml_node r : rels->dom.child("Relationships").children("Relationship")) {
      if (std::strcmp(r.attribute("Type").value(), ooxml::kRelSettings) == 0 &&
          std::strcmp(r.attribute("TargetMode").value(), "External") != 0) {
        settingsName = ResolvePartName(mainPartName, r.attribute("Target").value());
        break;
      }
    }
  }
  XmlPart* part = nullptr;
  if (!settingsName.empty()) {
    try {
      part = Xml(settingsName);
    } catch (const VmError&) {
      return;  // a damaged settings part stays as it is
    }
  }
  // Also reached when the relationship names a part the package does not hold.
  if (!part) {
    // A package without document settings gets a part of its own.
    std::string name = "word/settings.xml";
    // Takes the first free name, "word/settings.xml" then "word/settings2.xml" and so on, checking
    // both the package and the parsed parts.
    for (int n = 2; package.Has(name) || Xml(name); ++n) name = "word/settings" + std::to_string(n) + ".xml";
    package.Set(name, std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
                          R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)");
    const size_t slash = mainPartName.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : mainPartName.substr(0, slash + 1);
    // The target is relative when the new part lies in the main part's folder, otherwise absolute.
    // Example: main "word/document.xml" and name "word/settings.xml" give "settings.xml".
    const std::string target = name.compare(0, folder.size(), folder) == 0 ? name.substr(folder.size()) : "/" + name;
    AddMainRelationship(ooxml::kRelSettings, target);
    XmlPart* types = Xml(kContentTypes);
    pugi::xml_node o = types->dom.child("Types").append_child("Override");
    o.append_attribute("PartName") = ("/" + name).c_str();
    o.append_attribute("ContentType") = ooxml::kTypeSettings;
    types->dirty = true;
    part = Xml(name);
  }
  pugi::xml_node settings = part->dom.child("w:settings");
  // An existing w:hideSpellingErrors, or a part whose root is not w:settings, is left alone.
  if (!settings || settings.child("w:hideSpellingErrors")) return;
  // The settings' elements stand in the schema's order; these come before
  // w:hideSpellingErrors.
  static const char* const kBefore[] = {
      "w:writeProtection",        "w:view",                        "w:zoom",
      "w:removePersonalInformation", "w:removeDateAndTime",        "w:doNotDisplayPageBoundaries",
      "w:displayBackgroundShape", "w:printPostScriptOverText",     "w:printFractionalCharacterWidth",
      "w:printFormsData",         "w:embedTrueTypeFonts",          "w:embedSystemFonts",
      "w:saveSubsetFonts",        "w:saveFormsData",               "w:mirrorMargins",
      "w:alignBordersAndEdges",   "w:bordersDoNotSurroundHeader",  "w:bordersDoNotSurroundFooter",
      "w:gutterAtTop"};
  // Ends at the last child that the schema places earlier, so the new element goes after it. With
  // none of them present, it goes first.
  pugi::xml_node after;
  for (pugi::xml_node child : settings.children()) {
    for (const char* name : kBefore)
      if (std::strcmp(child.name(), name) == 0) after = child;
  }
  if (after) settings.insert_child_after("w:hideSpellingErrors", after);
  else settings.prepend_child("w:hideSpellingErrors");
  part->dirty = true;
}

// Extensions are matched without regard to case. A new Default is put at the front of the list,
// not at its end.
void DocumentState::EnsureDefaultContentType(const std::string& extension, const std::string& contentType) {
  XmlPart* types = Xml(kContentTypes);
  pugi::xml_node root = types->dom.child("Types");
  for (pugi::xml_node d : root.children("Default")) {
    if (Lower(d.attribute("Extension").value()) == Lower(extension)) return;
  }
  pugi::xml_node d = root.prepend_child("Default");
  d.append_attribute("Extension") = extension.c_str();
  d.append_attribute("ContentType") = contentType.c_str();
  types->dirty = true;
}

// Decides from leading signatures: a compound file, "{\rtf", or a zip local file header. Only
// these are passed on.
DocumentKind KindOfDocument(std::string_view bytes) {
  if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return DocumentKind::Word97;
  if (bytes.substr(0, 5) == "{\\rtf") return DocumentKind::Rtf;
  // A zip local file header is 30 bytes, so an OpenDocument "mimetype" entry stored first has its
  // name at offset 30 and its content at 38. Only the first 39 bytes of the content are compared,
  // so any mime type beginning with that text counts.
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    // An OpenDocument package names its kind in a first, stored part.
    if (bytes.substr(30, 8) == "mimetype" && bytes.substr(38, 39) == "application/vnd.oasis.opendocument.text")
      return DocumentKind::OpenDocument;
    return DocumentKind::OfficeOpenXml;
  }
  return DocumentKind::Unknown;
}

// The read is capped at the unpacked-size limit, and the message gives that limit in megabytes
// (shifted right by 20).
std::shared_ptr<DocumentState> LoadDocumentFile(const std::string& pathUtf8) {
  const PackageLimits limits;
  std::string bytes = ReadInputFile(
      pathUtf8, limits.maxUnpackedBytes,
      CannotOpenFileMessage(pathUtf8, "The file is larger than " + std::to_string(limits.maxUnpackedBytes >> 20) +
                                          " MB, more than the word processor opens."));
  switch (KindOfDocument(bytes)) {
    case DocumentKind::OfficeOpenXml:
      return DocumentState::Load(bytes, pathUtf8);
    case DocumentKind::Word97:
    case DocumentKind::Rtf:
    case DocumentKind::OpenDocument:
      // Converted bytes are loaded under the original path, so later messages name the file the
      // user opened.
      return DocumentState::Load(ConvertWithLibreOffice(pathUtf8, bytes), pathUtf8);
    case DocumentKind::Unknown:
      break;
  }
  throw VmError(CannotOpenFileMessage(
      pathUtf8, "The file is not a Word document (Word 97-2003, RTF, Office Open XML or OpenDocument)."));
}

// Runs the checks that opening would run and discards their result. An Office Open XML package
// goes through the whole of Load. An OpenDocument package is only unpacked. Every other kind
// returns without a check.
void CheckPackageLimits(std::string_view bytes, const std::string& shownPath) {
  switch (KindOfDocument(bytes)) {
    case DocumentKind::OfficeOpenXml:
      (void)DocumentState::Load(bytes, shownPath);
      return;
    case DocumentKind::OpenDocument:
      (void)Package::FromZip(bytes, shownPath);
      return;
    default:
      return;
  }
}

}  // namespace wp
