// The main text and text-box text: paragraphs, ranges and Word's rules for
// inserting text.
#include <cstring>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "wordprocessor/editing.h"
#include "wordprocessor/ooxml.h"
#include "wordprocessor/wordprocessor.h"

namespace wp {
namespace {

// Walks text split at paragraph breaks (CR LF, CR, or a lone LF), one
// piece at a time: a long text is neither copied nor listed piece by piece.
class ParagraphPieces {
 public:
  explicit ParagraphPieces(std::string_view text) : text_(text) {}

  // The next piece; false after the last one (the text after the final
  // break, empty when the text ends with a break).
  bool Next(std::string_view& piece) {
    if (done_) return false;
    size_t end = start_;
    while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
    piece = text_.substr(start_, end - start_);
    if (end == text_.size()) {
      done_ = true;
    } else {
      if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ++end;
      start_ = end + 1;
    }
    return true;
  }
  // True once the piece given last is the final one.
  bool AtLast() const { return done_; }

 private:
  std::string_view text_;
  size_t start_ = 0;
  bool done_ = false;
};

void CleanRevisionMarks(pugi::xml_node rPr) {
  for (const char* name : {"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rPrChange"}) {
    while (pugi::xml_node c = rPr.child(name)) rPr.remove_child(c);
  }
}

// A new run holding `utf8` with a copy of `runProperties`.
void FillRun(pugi::xml_node run, pugi::xml_node runProperties, std::string_view utf8) {
  if (runProperties) {
    pugi::xml_node rPr = run.append_copy(runProperties);
    rPr.set_name("w:rPr");
    CleanRevisionMarks(rPr);
    if (!rPr.first_child()) run.remove_child(rPr);
  }
  ooxml::AppendTextContent(run, utf8);
}

void PrependRun(pugi::xml_node paragraph, pugi::xml_node runProperties, std::string_view utf8) {
  if (utf8.empty()) return;
  pugi::xml_node pPr = paragraph.child("w:pPr");
  pugi::xml_node run = pPr ? paragraph.insert_child_after("w:r", pPr) : paragraph.prepend_child("w:r");
  FillRun(run, runProperties, utf8);
}

void AppendRun(pugi::xml_node paragraph, pugi::xml_node runProperties, std::string_view utf8) {
  if (utf8.empty()) return;
  FillRun(paragraph.append_child("w:r"), runProperties, utf8);
}

// A new paragraph's properties: those of the paragraph it was made in,
// without its section break and its revision marks.
void CopyParagraphProperties(pugi::xml_node from, pugi::xml_node to) {
  pugi::xml_node pPr = from.child("w:pPr");
  if (!pPr) return;
  pugi::xml_node copy = to.append_copy(pPr);
  for (const char* name : {"w:sectPr", "w:pPrChange"}) {
    while (pugi::xml_node c = copy.child(name)) copy.remove_child(c);
  }
  if (pugi::xml_node rPr = copy.child("w:rPr")) {
    CleanRevisionMarks(rPr);
    if (!rPr.first_child()) copy.remove_child(rPr);
  }
  if (!copy.first_child()) to.remove_child(copy);
}

// The byte offset of character `n` of UTF-8 text (its size when n is past
// the end).
size_t ByteOfCharacter(std::string_view utf8, size_t n) {
  size_t i = 0;
  for (; i < utf8.size() && n > 0; --n) {
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

// Splits a run after its first `n` characters: the run keeps them, a copy
// with the same properties after it takes the rest. Returns the copy.
pugi::xml_node SplitRun(pugi::xml_node run, size_t n) {
  std::string text;
  ooxml::AppendRunText(run, text);
  const size_t at = ByteOfCharacter(text, n);
  pugi::xml_node rest = run.parent().insert_copy_after(run, run);
  for (pugi::xml_node r : {run, rest}) {
    for (pugi::xml_node c = r.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      if (std::strcmp(c.name(), "w:rPr") != 0) r.remove_child(c);
      c = next;
    }
  }
  ooxml::AppendTextContent(run, std::string_view(text).substr(0, at));
  ooxml::AppendTextContent(rest, std::string_view(text).substr(at));
  return rest;
}

}  // namespace

size_t CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string SpanText(std::string_view utf8, const CharacterSpan& span) {
  if (span.whole) return std::string(utf8);
  const size_t from = ByteOfCharacter(utf8, span.first);
  return std::string(utf8.substr(from, ByteOfCharacter(utf8, span.first + span.count) - from));
}

std::vector<pugi::xml_node> RunsInSpan(pugi::xml_node paragraph, const CharacterSpan& span, bool split) {
  std::vector<pugi::xml_node> runs, inside;
  ooxml::CollectRuns(paragraph, runs);
  const size_t end = span.whole ? SIZE_MAX : span.first + span.count;
  const size_t first = span.whole ? 0 : span.first;
  size_t at = 0;
  for (pugi::xml_node run : runs) {
    if (!ooxml::RunHasText(run) || ooxml::RunHasDrawing(run)) continue;
    std::string text;
    ooxml::AppendRunText(run, text);
    const size_t length = CharacterCount(text);
    const size_t runStart = at, runEnd = at + length;
    at = runEnd;
    if (length == 0 || runEnd <= first || runStart >= end) continue;
    if (split && runStart < first) {
      run = SplitRun(run, first - runStart);
      if (runEnd > end) SplitRun(run, end - first);
    } else if (split && runEnd > end) {
      SplitRun(run, end - runStart);
    }
    inside.push_back(run);
  }
  return inside;
}

pugi::xml_node FormattingAt(pugi::xml_node paragraph, bool atEnd) {
  std::vector<pugi::xml_node> runs;
  ooxml::CollectRuns(paragraph, runs);
  if (atEnd) {
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
      if (ooxml::RunHasText(*it)) return it->child("w:rPr");
    }
  } else {
    for (pugi::xml_node r : runs) {
      if (ooxml::RunHasText(r)) return r.child("w:rPr");
    }
  }
  return paragraph.child("w:pPr").child("w:rPr");
}

void InsertTextAt(DocumentState& st, pugi::xml_node paragraph, bool atEnd, std::string_view textGbk,
                  pugi::xml_node runProperties) {
  // Split before it is converted, one paragraph at a time: no byte of a
  // code page 936 character is a CR or an LF, and a long text is never held
  // a second time in UTF-8.
  ParagraphPieces pieces(textGbk);
  std::string_view piece;
  // Keep a copy of the formatting: the node it comes from may move.
  pugi::xml_document holder;
  pugi::xml_node format = runProperties ? runProperties : FormattingAt(paragraph, atEnd);
  pugi::xml_node rPr = format ? holder.append_copy(format) : pugi::xml_node();

  const bool main = st.IsMainParagraph(paragraph);
  size_t position = main ? st.PositionOf(paragraph) : 0;
  pugi::xml_node parent = paragraph.parent();
  size_t breaks = 0;
  if (!atEnd) {
    while (pieces.Next(piece) && !pieces.AtLast()) {
      pugi::xml_node made = parent.insert_child_before("w:p", paragraph);
      CopyParagraphProperties(paragraph, made);
      AppendRun(made, rPr, cp936::ToUtf8(piece));
      if (main) st.index.Insert(position++, made);
    }
    PrependRun(paragraph, rPr, cp936::ToUtf8(piece));
  } else {
    pieces.Next(piece);
    AppendRun(paragraph, rPr, cp936::ToUtf8(piece));
    pugi::xml_node previous = paragraph;
    while (pieces.Next(piece)) {
      pugi::xml_node made = parent.insert_child_after("w:p", previous);
      CopyParagraphProperties(paragraph, made);
      AppendRun(made, rPr, cp936::ToUtf8(piece));
      if (main) st.index.Insert(position + ++breaks, made);
      previous = made;
    }
    // A section break stays at the end of the text that it closes.
    if (breaks > 0) {
      if (pugi::xml_node sectPr = paragraph.child("w:pPr").child("w:sectPr")) {
        pugi::xml_node pPr = ooxml::ParagraphProperties(previous, true);
        pugi::xml_node moved = ooxml::EnsureChild(pPr, "w:sectPr", ooxml::kParagraphPropertyOrder);
        for (pugi::xml_node c = sectPr.first_child(); c; c = c.next_sibling()) moved.append_copy(c);
        for (pugi::xml_attribute a = sectPr.first_attribute(); a; a = a.next_attribute()) moved.append_copy(a);
        paragraph.child("w:pPr").remove_child(sectPr);
      }
    }
  }
  if (main) st.lastPosition = position;
  ooxml::DropStaleFallbacks(paragraph);
  st.TouchMain();
}

void ClearParagraphText(pugi::xml_node paragraph) {
  static const char* const kRemoved[] = {"w:hyperlink", "w:fldSimple", "w:smartTag", "w:ins",       "w:del",
                                         "w:sdt",       "w:proofErr",  "w:customXml", "w:moveFrom", "w:moveTo",
                                         nullptr};
  for (pugi::xml_node c = paragraph.first_child(); c;) {
    pugi::xml_node next = c.next_sibling();
    bool remove = false;
    if (std::strcmp(c.name(), "w:r") == 0) {
      remove = !ooxml::RunHasDrawing(c);
    } else {
      for (int i = 0; kRemoved[i]; ++i) remove = remove || std::strcmp(c.name(), kRemoved[i]) == 0;
    }
    if (remove) paragraph.remove_child(c);
    c = next;
  }
}

// ---------------------------------------------------------------- Range

Range::Range(std::shared_ptr<DocumentState> doc, pugi::xml_node paragraph, pugi::xml_node textBoxContent,
             CharacterSpan span)
    : doc_(std::move(doc)), paragraph_(paragraph), textBoxContent_(textBoxContent), span_(span) {}

void Range::RefuseCharacterRange(const char* operation) const {
  if (!span_.whole)
    throw VmError(std::string(operation) + " works on whole paragraphs, not on a range of characters.");
}

Range Range::Characters(size_t first, size_t count) const {
  std::vector<pugi::xml_node> paragraphs = Paragraphs();
  if (paragraphs.size() != 1) throw VmError("A range of characters lies in one paragraph.");
  const std::string text = SpanText(ooxml::ParagraphText(paragraphs.front()), span_);
  const size_t length = CharacterCount(text);
  if (count == 0 || first + count > length) {
    throw VmError("Characters " + std::to_string(first + 1) + " to " + std::to_string(first + count) +
                  " are not in a text of " + std::to_string(length) + " characters.");
  }
  const size_t base = span_.whole ? 0 : span_.first;
  return Range(doc_, paragraphs.front(), pugi::xml_node(), CharacterSpan{false, base + first, count});
}

std::vector<pugi::xml_node> Range::Paragraphs() const {
  doc_->CheckOpen();
  std::vector<pugi::xml_node> out;
  if (paragraph_) {
    out.push_back(paragraph_);
  } else {
    ooxml::CollectStoryParagraphs(textBoxContent_, out);
  }
  return out;
}

Range Range::ParagraphItem(int n) const {
  RefuseCharacterRange("Paragraphs");
  std::vector<pugi::xml_node> paragraphs = Paragraphs();
  if (n < 1 || n > static_cast<int>(paragraphs.size()))
    throw VmError("The requested member of the collection does not exist: paragraph " + std::to_string(n) +
                  " of a range with " + std::to_string(paragraphs.size()) + " paragraphs.");
  return Range(doc_, paragraphs[static_cast<size_t>(n - 1)], pugi::xml_node());
}

std::string Range::Text() const {
  if (!span_.whole) return cp936::FromUtf8(SpanText(ooxml::ParagraphText(Paragraphs().front()), span_));
  std::string utf8;
  for (pugi::xml_node p : Paragraphs()) {
    utf8 += ooxml::ParagraphText(p);
    utf8 += '\r';
  }
  return cp936::FromUtf8(utf8);
}

void Range::SetText(std::string_view textGbk) {
  RefuseCharacterRange("SetText");
  std::vector<pugi::xml_node> paragraphs = Paragraphs();
  if (paragraphs.empty()) throw VmError("The text frame holds no paragraph.");
  pugi::xml_node first = paragraphs.front();
  pugi::xml_document holder;
  pugi::xml_node format = FormattingAt(first, false);
  pugi::xml_node rPr = format ? holder.append_copy(format) : pugi::xml_node();
  if (rPr) rPr.set_name("w:rPr");
  for (size_t i = 1; i < paragraphs.size(); ++i) {
    if (doc_->IsMainParagraph(paragraphs[i])) doc_->index.Erase(doc_->PositionOf(paragraphs[i]));
    paragraphs[i].parent().remove_child(paragraphs[i]);
  }
  ClearParagraphText(first);
  // An empty run keeps the formatting when the new text is empty.
  InsertTextAt(*doc_, first, false, textGbk, rPr ? rPr : pugi::xml_node());
}

void Range::Delete() {
  RefuseCharacterRange("Delete");
  if (textBoxContent_) throw VmError("Delete works on paragraphs of the main text.");
  std::vector<pugi::xml_node> paragraphs = Paragraphs();
  if (paragraphs.size() >= doc_->index.Size()) throw VmError("A document keeps at least one paragraph.");
  for (pugi::xml_node p : paragraphs)
    if (p.find_node([](pugi::xml_node n) { return std::string_view(n.name()) == "wp:anchor"; }))
      throw VmError("A paragraph that anchors a shape cannot be deleted.");
  for (pugi::xml_node p : paragraphs) {
    doc_->index.Erase(doc_->PositionOf(p));
    p.parent().remove_child(p);
  }
  doc_->TouchMain();
}

void Range::MergeIntoPrevious() {
  RefuseCharacterRange("MergeIntoPrevious");
  if (textBoxContent_) throw VmError("MergeIntoPrevious works on paragraphs of the main text.");
  std::vector<pugi::xml_node> paragraphs = Paragraphs();
  if (paragraphs.size() != 1) throw VmError("MergeIntoPrevious takes one paragraph.");
  pugi::xml_node paragraph = paragraphs.front();
  const size_t position = doc_->PositionOf(paragraph);
  if (position == 0) throw VmError("The first paragraph has none before it.");
  pugi::xml_node previous = doc_->index.At(position - 1);
  for (pugi::xml_node child = paragraph.first_child(); child;) {
    const pugi::xml_node next = child.next_sibling();
    if (std::string_view(child.name()) != "w:pPr") previous.append_move(child);
    child = next;
  }
  doc_->index.Erase(position);
  paragraph.parent().remove_child(paragraph);
  doc_->TouchMain();
}

void Range::InsertBefore(std::string_view textGbk) {
  RefuseCharacterRange("InsertBefore");
  std::vector<pugi::xml_node> paragraphs = Paragraphs();
  if (paragraphs.empty()) throw VmError("The text frame holds no paragraph.");
  InsertTextAt(*doc_, paragraphs.front(), false, textGbk);
}

void Range::InsertAfter(std::string_view textGbk) {
  RefuseCharacterRange("InsertAfter");
  std::vector<pugi::xml_node> paragraphs = Paragraphs();
  if (paragraphs.empty()) throw VmError("The text frame holds no paragraph.");
  pugi::xml_node last = paragraphs.back();
  if (paragraph_) {
    size_t position = doc_->PositionOf(last);
    if (position + 1 < doc_->index.Size()) {
      InsertTextAt(*doc_, doc_->index.At(position + 1), false, textGbk);
      return;
    }
  }
  InsertTextAt(*doc_, last, true, textGbk);
}

wp::Font Range::Font() const {
  doc_->CheckOpen();
  if (!span_.whole) return wp::Font(doc_, wp::Font::Target::Range, Paragraphs().front(), {}, span_);
  return wp::Font(doc_, wp::Font::Target::Range, paragraph_, textBoxContent_);
}

wp::Frame Range::AddFrame() {
  doc_->CheckOpen();
  RefuseCharacterRange("AddFrame");
  if (!paragraph_) throw VmError("Only paragraphs of the main text can become frames.");
  return wp::Frame(doc_, paragraph_);
}

wp::ParagraphFormat Range::ParagraphFormat() const {
  doc_->CheckOpen();
  return wp::ParagraphFormat(doc_, paragraph_, textBoxContent_);
}

// ---------------------------------------------------------------- Paragraphs

Paragraph::Paragraph(std::shared_ptr<DocumentState> doc, pugi::xml_node node) : doc_(std::move(doc)), node_(node) {}

wp::Range Paragraph::Range() const {
  doc_->CheckOpen();
  return wp::Range(doc_, node_, pugi::xml_node());
}

Paragraphs::Paragraphs(std::shared_ptr<DocumentState> doc) : doc_(std::move(doc)) {}

int Paragraphs::Count() const {
  doc_->CheckOpen();
  return static_cast<int>(doc_->index.Size());
}

Paragraph Paragraphs::Item(int n) const {
  doc_->CheckOpen();
  int count = Count();
  if (n < 1 || n > count) {
    throw VmError("The requested member of the collection does not exist: paragraph " + std::to_string(n) +
                  " of a document with " + std::to_string(count) + " paragraphs.");
  }
  doc_->lastPosition = static_cast<size_t>(n - 1);
  return Paragraph(doc_, doc_->index.At(static_cast<size_t>(n - 1)));
}

}  // namespace wp
