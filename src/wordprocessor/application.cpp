// The application, its documents, the insertion point and page setup.
#include <cmath>
#include <cstring>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "wordprocessor/editing.h"
#include "wordprocessor/ooxml.h"
#include "wordprocessor/wordprocessor.h"

namespace wp {

// ---------------------------------------------------------------- PageSetup

PageSetup::PageSetup(std::shared_ptr<DocumentState> doc) : doc_(std::move(doc)) {}

namespace {
// Every section's properties: those inside paragraphs and the body's last.
std::vector<pugi::xml_node> Sections(DocumentState& st) {
  std::vector<pugi::xml_node> sections;
  for (size_t i = 0; i < st.index.Size(); ++i) {
    if (pugi::xml_node s = st.index.At(i).child("w:pPr").child("w:sectPr")) sections.push_back(s);
  }
  if (pugi::xml_node s = st.body.child("w:sectPr")) sections.push_back(s);
  return sections;
}
// The order of a section's properties.
const char* const kSectionOrder[] = {
    "w:headerReference", "w:footerReference", "w:footnotePr", "w:endnotePr", "w:type", "w:pgSz", "w:pgMar",
    "w:paperSrc", "w:pgBorders", "w:lnNumType", "w:pgNumType", "w:cols", "w:formProt", "w:vAlign",
    "w:noEndnote", "w:titlePg", "w:textDirection", "w:bidi", "w:rtlGutter", "w:docGrid", "w:printerSettings",
    "w:sectPrChange", nullptr};
}  // namespace

double PageSetup::Get(const char* attribute) const {
  doc_->CheckOpen();
  pugi::xml_node sectPr = doc_->body.child("w:sectPr");
  const char* element = std::strcmp(attribute, "w:w") == 0 || std::strcmp(attribute, "w:h") == 0 ? "w:pgSz" : "w:pgMar";
  pugi::xml_attribute a = sectPr.child(element).attribute(attribute);
  return a ? a.as_double() / 20.0 : 0.0;
}

void PageSetup::Set(const char* attribute, double points) {
  doc_->CheckOpen();
  if (!(points >= 0 && points <= 1584)) throw VmError("The page margin is out of range.");
  std::string twips = std::to_string(std::lround(points * 20.0));
  std::vector<pugi::xml_node> sections = Sections(*doc_);
  if (sections.empty()) sections.push_back(doc_->body.append_child("w:sectPr"));
  for (pugi::xml_node s : sections) {
    pugi::xml_node margins = ooxml::EnsureChild(s, "w:pgMar", kSectionOrder);
    SetAttribute(margins, attribute, twips);
  }
  doc_->TouchMain();
}

void PageSetup::SetDifferentFirstPageFooter(bool different) {
  doc_->CheckOpen();
  std::vector<pugi::xml_node> sections = Sections(*doc_);
  if (sections.empty()) sections.push_back(doc_->body.append_child("w:sectPr"));
  for (pugi::xml_node s : sections) {
    if (different)
      ooxml::EnsureChild(s, "w:titlePg", kSectionOrder);
    else
      s.remove_child("w:titlePg");
  }
  doc_->TouchMain();
}

double PageSetup::LeftMargin() const { return Get("w:left"); }
void PageSetup::SetLeftMargin(double points) { Set("w:left", points); }
double PageSetup::RightMargin() const { return Get("w:right"); }
void PageSetup::SetRightMargin(double points) { Set("w:right", points); }
double PageSetup::TopMargin() const { return Get("w:top"); }
void PageSetup::SetTopMargin(double points) { Set("w:top", points); }
double PageSetup::BottomMargin() const { return Get("w:bottom"); }
void PageSetup::SetBottomMargin(double points) { Set("w:bottom", points); }
double PageSetup::FooterDistance() const { return Get("w:footer"); }
void PageSetup::SetFooterDistance(double points) { Set("w:footer", points); }
double PageSetup::PageWidth() const { return Get("w:w"); }
double PageSetup::PageHeight() const { return Get("w:h"); }

// ---------------------------------------------------------------- Document

Document::Document(std::shared_ptr<DocumentState> doc) : doc_(std::move(doc)) {}

wp::Paragraphs Document::Paragraphs() const {
  doc_->CheckOpen();
  return wp::Paragraphs(doc_);
}
wp::Shapes Document::Shapes() const {
  doc_->CheckOpen();
  return wp::Shapes(doc_);
}
wp::InlineShapes Document::InlineShapes() const {
  doc_->CheckOpen();
  return wp::InlineShapes(doc_);
}
wp::PageSetup Document::PageSetup() const {
  doc_->CheckOpen();
  return wp::PageSetup(doc_);
}
wp::Styles Document::Styles() const {
  doc_->CheckOpen();
  return wp::Styles(doc_);
}

std::string Document::FullName() const { return doc_->fullName; }

std::string Document::SaveToBytes(bool asTemplate) const {
  doc_->CheckOpen();
  return doc_->ToZip(asTemplate);
}

void Document::SaveAs(const std::string& pathUtf8) const {
  std::string bytes = SaveToBytes(false);
  int error = ReplaceFileAtomically(pathUtf8, bytes);
  if (error) throw VmError(CannotCreateFileMessage(pathUtf8, SystemReason(error)));
}

std::string Document::SaveBeside(const std::string& pathUtf8) const {
  std::string temporary;
  const int error = WriteTemporaryFileBeside(pathUtf8, SaveToBytes(false), temporary);
  if (error) throw VmError(CannotCreateFileMessage(pathUtf8, SystemReason(error)));
  return temporary;
}

std::string Document::Show(std::string_view titleGbk) const { return Show(titleGbk, doc_->opener); }

std::string Document::Show(std::string_view titleGbk, const DocumentOpener& opener) const {
  doc_->CheckOpen();
  std::string title = cp936::ToUtf8(titleGbk);
  if (title.empty()) {
    for (size_t i = 0; i < doc_->index.Size() && title.empty(); ++i) {
      std::string text = ooxml::ParagraphText(doc_->index.At(i));
      size_t start = text.find_first_not_of(" \t\v\f");
      if (start != std::string::npos) title = text.substr(start);
    }
  }
  // A document written but not opened counts as shown: it is not written
  // again when the application is let go of.
  std::string path;
  try {
    path = ShowDocumentFile(SaveToBytes(true), title, opener);
  } catch (const DocumentNotShown&) {
    doc_->shown = true;
    throw;
  }
  doc_->shown = true;
  return path;
}

void Document::Close() {
  doc_->closed = true;
}

// ---------------------------------------------------------------- Documents

Documents::Documents(std::shared_ptr<ApplicationState> app) : app_(std::move(app)) {}

Document Documents::Add(const std::string& templatePathUtf8) {
  std::shared_ptr<DocumentState> doc =
      templatePathUtf8.empty() ? DocumentState::Blank() : LoadDocumentFile(templatePathUtf8);
  // A new document made from a template has no file of its own yet.
  doc->fullName.clear();
  doc->visible = true;
  doc->opener = app_->opener;
  if (!app_->checkSpellingAsYouType) doc->HideSpellingErrors();
  app_->documents.push_back(doc);
  app_->active = doc;
  return Document(doc);
}

Document Documents::Open(const std::string& pathUtf8, bool readOnly, bool visible) {
  std::shared_ptr<DocumentState> doc = LoadDocumentFile(pathUtf8);
  doc->readOnly = readOnly;
  doc->visible = visible;
  doc->opener = app_->opener;
  if (!app_->checkSpellingAsYouType) doc->HideSpellingErrors();
  app_->documents.push_back(doc);
  if (visible) app_->active = doc;
  return Document(doc);
}

int Documents::Count() const {
  int n = 0;
  for (const auto& d : app_->documents) n += d->closed ? 0 : 1;
  return n;
}

Document Documents::Item(int n) const {
  int k = 0;
  for (const auto& d : app_->documents) {
    if (!d->closed && ++k == n) return Document(d);
  }
  throw VmError("The requested member of the collection does not exist: document " + std::to_string(n) + ".");
}

// ---------------------------------------------------------------- Selection

Selection::Selection(std::shared_ptr<ApplicationState> app) : app_(std::move(app)) {}

namespace {
DocumentState& ActiveState(ApplicationState& app) {
  if (!app.active || app.active->closed) throw VmError("There is no open document.");
  return *app.active;
}
}  // namespace

void Selection::EndKey(int unit) {
  DocumentState& st = ActiveState(*app_);
  if (unit != wdStory) throw VmError("The unit " + std::to_string(unit) + " is not supported here.");
  if (st.index.Size() == 0) throw VmError("The document has no text.");
  st.selectionParagraph = st.index.At(st.index.Size() - 1);
  st.selectionAfter = pugi::xml_node();
  st.selectionAtEnd = true;
}

void Selection::HomeKey(int unit) {
  DocumentState& st = ActiveState(*app_);
  if (unit != wdStory) throw VmError("The unit " + std::to_string(unit) + " is not supported here.");
  st.selectionParagraph = pugi::xml_node();
  st.selectionAfter = pugi::xml_node();
  st.selectionAtEnd = false;
}

void Selection::PastePicture(const Picture& picture) {
  DocumentState& st = ActiveState(*app_);
  if (!st.selectionParagraph || !st.IsMainParagraph(st.selectionParagraph)) {
    if (st.index.Size() == 0) throw VmError("The document has no text.");
    st.selectionParagraph = st.index.At(0);
    st.selectionAfter = pugi::xml_node();
    st.selectionAtEnd = false;
  }
  pugi::xml_node run = InsertPicture(st, st.selectionParagraph, st.selectionAfter, st.selectionAtEnd, picture.png,
                                        picture.widthPixels, picture.heightPixels);
  // The insertion point follows what was pasted.
  if (!st.selectionAtEnd) st.selectionAfter = run;
}

// ---------------------------------------------------------------- Options, windows

Options::Options(std::shared_ptr<ApplicationState> app) : app_(std::move(app)) {}
bool Options::CheckSpellingAsYouType() const { return app_->checkSpellingAsYouType; }
void Options::SetCheckSpellingAsYouType(bool on) {
  app_->checkSpellingAsYouType = on;
  if (on) return;
  for (const auto& doc : app_->documents)
    if (!doc->closed) doc->HideSpellingErrors();
}

View::View(std::shared_ptr<ApplicationState>) {}
void View::SetTableGridlines(bool) {}

Window::Window(std::shared_ptr<ApplicationState> app) : app_(std::move(app)) {}
wp::View Window::View() const { return wp::View(app_); }

// ---------------------------------------------------------------- Application

Application::Application(DocumentOpener opener) : app_(std::make_shared<ApplicationState>()) {
  app_->opener = std::move(opener);
}
Application::~Application() = default;

bool Application::Visible() const { return app_->visible; }

void Application::SetVisible(bool visible) {
  bool wasVisible = app_->visible;
  app_->visible = visible;
  if (visible && !wasVisible) {
    for (const auto& d : app_->documents) {
      if (d->visible && !d->closed && !d->shown) Document(d).Show();
    }
  }
}

wp::Documents Application::Documents() const { return wp::Documents(app_); }
wp::Options Application::Options() const { return wp::Options(app_); }
wp::Window Application::ActiveWindow() const { return wp::Window(app_); }
wp::Selection Application::Selection() const { return wp::Selection(app_); }

Document Application::ActiveDocument() const {
  if (!app_->active || app_->active->closed) throw VmError("There is no open document.");
  return Document(app_->active);
}

double Application::MillimetersToPoints(double millimetres) { return millimetres * 72.0 / 25.4; }

void Application::Quit(int /*saveChanges*/) {
  // Nothing is ever saved on quitting: the documents are let go unseen.
  for (const auto& d : app_->documents) d->closed = true;
  app_->documents.clear();
  app_->active.reset();
}

std::vector<std::string> Application::Release() {
  std::vector<std::string> shown;
  if (app_->visible) {
    for (const auto& d : app_->documents) {
      if (d->visible && !d->closed && !d->shown) shown.push_back(Document(d).Show());
    }
  }
  app_->documents.clear();
  app_->active.reset();
  return shown;
}

}  // namespace wp
