#pragma once
// The draft import: a document someone else wrote (a .docx, .doc, .wps,
// .rtf or .txt laid out anyhow) read paragraph by paragraph, its parts of
// an official document recognised, and the request that fills the form.
// Recognition uses the text and whatever formatting the draft has
// (alignment, size, boldness, face, colour); a text file has none. Texts
// of the request are code page 936; the placed lines and the warnings are
// UTF-8, for the window and the command line alike.
#include <string>
#include <vector>

#include "generation/composition.h"
#include "generation/documentrequest.h"

namespace draft {

enum class Alignment { Unknown, Left, Centre, Right, Justified, Distributed };

// One paragraph of a draft, or one line of a text file.
struct Paragraph {
  std::string text;  // code page 936, as read: soft line breaks as '\v', without the paragraph mark
  Alignment alignment = Alignment::Unknown;
  double size = 0;         // points; 0 when unknown or mixed
  bool bold = false;
  std::string face;        // the East Asian face, code page 936; empty when unknown or mixed
  int colour = 0;          // 0x00BBGGRR; 0 for automatic, black, unknown or mixed
  double firstLineIndent = 0;  // characters
};

struct Draft {
  std::vector<Paragraph> paragraphs;
  bool formatted = false;  // false for a text file: every line flush left in one face
};

// Reads a draft with the guards of the body import and the attachment
// pages: a ".txt" file as text (ReadTextFileLines), any other through the
// word processor (ReadDocument), which reads .docx itself and the other
// kinds through LibreOffice's conversion. Fails with VmError ("Cannot open
// file "%s". <reason>") for a file that cannot be read, and for one that
// holds no text at all.
Draft ReadDraft(const std::string& path);

// A line of the draft placed into a field: the request's field name (as in
// request files: "title", "dateYear", "body", ...), the value it gave, and
// the line (from 1) with its text. Lines skipped on purpose (the mark, a
// separator) are listed with the field "mark" or "separator" and no value.
struct PlacedLine {
  std::string field;
  std::string value;  // UTF-8
  int line = 0;
  std::string source;  // UTF-8
};

// The active profile the signature and the printing line are compared
// with; empty names when no profile is set.
struct ProfileNames {
  std::string authority;          // code page 936 (fwjg)
  std::string printingAuthority;  // code page 936 (name)
};

struct DraftImport {
  DocumentRequest request;
  std::vector<PlacedLine> placed;     // in the draft's order
  std::vector<std::string> fields;    // the request's fields the draft set, each once, in the draft's order
  std::vector<std::string> warnings;  // UTF-8
};

// Recognises the parts of an official document in `draft` and sets them
// over `form`: fields the draft does not hold keep the form's values, and
// text that fits no field goes to the body, named in a warning. `today`
// places the year among the date box's items.
DraftImport RecogniseDraft(const Draft& draft, const DocumentRequest& form, const ProfileNames& profile,
                           const gen::CalendarDate& today);

// The field's name as the main window labels it ("公文标题"), UTF-8.
std::string FieldLabel(const std::string& field);

}  // namespace draft
