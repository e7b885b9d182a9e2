#include "generation/generationrun.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>

#include "generation/attachmentfiles.h"
#include "generation/pagelayout.h"
#include "generation/preflight.h"
#include "generation/previewrun.h"
#include "generation/requestfile.h"
#include "generation/runprofile.h"
#include "generation/seals.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "register/documentregister.h"
#include "session/session.h"
#include "settings/inifile.h"
#include "settings/profile.h"
#include "wordprocessor/wordprocessor.h"

using namespace cp936::literals;

namespace {

// Template paragraph numbers (the paragraphs the run writes at or in
// front of) and the barcode picture's place on the page.
enum TemplateParagraph {
  kFirstParagraph = 1,
  kSecrecyParagraph = 2,
  kUrgencyParagraph = 3,
  kSpacerParagraph = 6,
  kNumberParagraph = 7,
  kBeforeTitleParagraph = 9,
  kTitleParagraph = 10,
  kRecipientsParagraph = 11,
  kBodyParagraph = 12,
  kAttachmentNoteParagraph = 13,
  kSignatureParagraph = 15,
  kNoteParagraph = 16,
  kColophonParagraph = 19,
};
constexpr int kColophonRuleParagraph = 18;
constexpr int kUpperColophonRuleShape = 5;
constexpr int kPrintingLineRuleShapes[] = {3, 4};  // anchored in the printing line
constexpr double kSpacerLineSpacingPoints = 18;
constexpr double kPointsPerMm = 72 / 25.4;

// A profile value converted where a step uses it; fails with the value in
// the message.
int ProfileInteger(const std::string& gbk) {
  try {
    return StrToInt(gbk);
  } catch (const VmError&) {
    throw VmError(NotValidIntegerMessage(cp936::ToUtf8(gbk)));
  }
}

wp::Range Para(const wp::Document& document, int n) { return document.Paragraphs().Item(n).Range(); }

// The width of one of the body's characters, in points.
double BodyCharacterPoints(wp::Document& document) {
  wp::Font base = document.Styles().Item("正文"_cp936).Font();
  return base.Size() + base.Spacing();
}

// A paragraph exactly `points` high; `offGrid`: off the line grid, which
// would round the height up to whole grid lines.
void SetExactLineHeight(wp::ParagraphFormat format, double points, bool offGrid = false) {
  if (offGrid) format.SetDisableLineHeightGrid(true);
  format.SetLineSpacingRule(wp::wdLineSpaceExactly);
  format.SetLineSpacing(points);
}

// The width of the type area, between the left and right margins, in
// points.
double TypeAreaWidth(const wp::Document& document) {
  const wp::PageSetup page = document.PageSetup();
  return page.PageWidth() - page.LeftMargin() - page.RightMargin();
}

// The number of characters of a code page 936 text as the word processor
// counts them.
size_t CharacterCount(std::string_view gbk) {
  size_t count = 0;
  for (size_t i = 0; i < gbk.size(); ++count) i += static_cast<unsigned char>(gbk[i]) >= 0x81 ? 2 : 1;
  return count;
}

// Run step 10: the word processor, the new document, its options, margins
// and base style.
// `made` holds the new document as soon as it is made.
void OpenNewDocument(wp::Application& app, const std::string& templateFolder, const RunProfile& profile,
                     const gen::PageLayout& layout, std::optional<wp::Document>& made) {
  app.SetVisible(true);
  made = app.Documents().Add(templateFolder + "/free.kvx");
  wp::Document& document = *made;
  app.Options().SetCheckSpellingAsYouType(false);
  app.ActiveWindow().View().SetTableGridlines(false);
  document.PageSetup().SetLeftMargin(wp::Application::MillimetersToPoints(ProfileInteger(profile.left)));
  document.PageSetup().SetRightMargin(wp::Application::MillimetersToPoints(ProfileInteger(profile.right)));
  const std::string baseStyle = "正文"_cp936;
  document.Styles().Item(baseStyle).Font().SetNameFarEast(profile.zwzt);
  document.PageSetup().SetTopMargin(wp::Application::MillimetersToPoints(ProfileInteger(profile.top)));
  document.PageSetup().SetBottomMargin(wp::Application::MillimetersToPoints(ProfileInteger(profile.foot)));
  document.Styles().Item(baseStyle).Font().SetSize(ProfileInteger(profile.zwsize));
  if (layout.footerDistanceMm)
    document.PageSetup().SetFooterDistance(wp::Application::MillimetersToPoints(*layout.footerDistanceMm));
  if (!layout.firstPageNumber) document.PageSetup().SetDifferentFirstPageFooter(true);
}

// Run step 11: the barcode picture from the clipboard into the colophon;
// gives the mark shape number.
int PlaceBarcodePicture(wp::Application& app, wp::Document& document, bool barcode, GenerationHost& host,
                        const gen::PageLayout& layout) {
  if (!barcode) return document.Shapes().Count();
  app.Selection().EndKey(wp::wdStory);
  wp::Selection selection = app.Selection();
  host.PasteBarcodePicture(selection);
  const int pictures = document.InlineShapes().Count();
  document.InlineShapes().Item(pictures).ConvertToShape();
  wp::Shape picture = document.Shapes().Item(document.Shapes().Count());
  const gen::BarcodePlace place =
      gen::PlaceBarcode(picture.Width(), picture.Height(), document.PageSetup().PageWidth(),
                        document.PageSetup().PageHeight(), document.PageSetup().BottomMargin(),
                        layout.barcodeTopLimitMm);
  picture.SetLockAnchor(true);
  picture.SetRelativeVerticalPosition(wp::wdRelativeVerticalPositionPage);
  picture.SetRelativeHorizontalPosition(wp::wdRelativeHorizontalPositionPage);
  picture.SetWidth(place.width);
  picture.SetHeight(place.height);
  picture.SetLeft(place.left);
  picture.SetTop(place.top);
  return document.Shapes().Count() - 1;
}

// Keeps paragraphs first..last on one page: each kept whole and with the
// next, the last one kept with the next only when `withNext`.
void KeepOnOnePage(wp::Document& document, int first, int last, bool withNext) {
  for (int n = first; n <= last; ++n) {
    wp::ParagraphFormat format = document.Paragraphs().Item(n).Range().ParagraphFormat();
    format.SetKeepTogether(true);
    format.SetKeepWithNext(n < last || withNext);
  }
}

// Paragraph n framed across the type area, a hair narrower than it (a
// frame as wide as the column, after rounding to twips, is taken for too
// wide and pushed on), the text flowing round it; placed vertically from
// `reference` (wdRelativeVerticalPosition...) at `position`.
void FrameAcrossTypeArea(wp::Document& document, int n, int reference, double position) {
  wp::Frame frame = Para(document, n).AddFrame();
  frame.SetWidth(TypeAreaWidth(document) - gen::kFrameSlackPoints);
  frame.SetRelativeHorizontalPosition(wp::wdRelativeHorizontalPositionMargin);
  frame.SetHorizontalPosition(wp::wdFrameCenter);
  frame.SetRelativeVerticalPosition(reference);
  frame.SetVerticalPosition(position);
  frame.SetTextWrap(true);
}

// The colophon's lines as one frame at the bottom of the type area, on
// the grid's line pitch. The upper rule's paragraph stays in the text as a
// hairline. The three rules are placed from the type area's top, where the
// frame's lines stand: the upper one over its first line, the printing
// line's two at their offsets from that line, the lower one moved under
// the copies line when it follows.
void PlaceColophonAtBottom(wp::Document& document, int printingParagraph) {
  wp::PageSetup page = document.PageSetup();
  const int last = document.Paragraphs().Count();
  for (int n = kColophonRuleParagraph + 1; n <= last; ++n) {
    FrameAcrossTypeArea(document, n, wp::wdRelativeVerticalPositionMargin, wp::wdFrameBottom);
    SetExactLineHeight(Para(document, n).ParagraphFormat(), gen::kGridLinePitchPoints);
  }
  SetExactLineHeight(Para(document, kColophonRuleParagraph).ParagraphFormat(), gen::kHairlinePoints, true);
  const double typeHeight = page.PageHeight() - page.TopMargin() - page.BottomMargin();
  const double frameTop = typeHeight - (last - kColophonRuleParagraph) * gen::kGridLinePitchPoints;
  wp::Shape upper = document.Shapes().Item(kUpperColophonRuleShape);
  upper.SetRelativeVerticalPosition(wp::wdRelativeVerticalPositionMargin);
  upper.SetTop(frameTop);
  const double printingTop = frameTop + (printingParagraph - kColophonRuleParagraph - 1) * gen::kGridLinePitchPoints;
  // The lower of the printing line's rules closes the colophon: below the
  // copies line when there is one, on the type area's bottom edge.
  const double linesBelowPrinting = (last - printingParagraph) * gen::kGridLinePitchPoints;
  double lowest = 0;
  for (int n : kPrintingLineRuleShapes) lowest = std::max(lowest, document.Shapes().Item(n).Top());
  for (int n : kPrintingLineRuleShapes) {
    wp::Shape rule = document.Shapes().Item(n);
    const double offset = rule.Top();
    rule.SetRelativeVerticalPosition(wp::wdRelativeVerticalPositionMargin);
    rule.SetTop(printingTop + offset + (offset == lowest ? linesBelowPrinting : 0));
  }
}

// The template layout's colophon after the text: its two empty lines give
// way at a page's end, so that the colophon leaves the page only when its
// own lines do not fit. An empty line, once in the text, would push the
// colophon on whole; so the colophon becomes one frame (as wide as the type
// area, placed from the text where it stands) over a spacer that holds only
// what must fit below the text: the colophon's own lines. The frame
// carries an empty tail as tall as the bottom margin, for the word
// processor keeps a frame on its page by moving it up until its bottom is
// on the page's edge: the colophon's last line then stands on the type
// area's last. The empty lines are the spacer's space above, which a
// page's top drops, so that a colophon moved on stands on the new page's
// first line. Its rules are lines set as characters in hairline paragraphs
// of the frame, which move with it (shapes anchored in a moved frame stay
// behind, and a bordered paragraph is no longer framed); the template's
// rule shapes stay, hidden.
// Called when every other step has written its paragraphs: the colophon's
// paragraphs are then the document's last.
void LetColophonEmptyLinesGiveWay(wp::Document& document, const DocumentRequest& request) {
  constexpr double kPitch = gen::kGridLinePitchPoints, kHair = gen::kHairlinePoints;
  constexpr double kOuterRulePoints = 1, kInnerRulePoints = 0.75, kRuleDropPoints = 4.9;
  const bool copyTo = !request.copyRecipients.empty(), copies = !request.copies.empty();
  const int lines = 1 + (copyTo ? 1 : 0) + (copies ? 1 : 0);
  const int lastLine = document.Paragraphs().Count();
  const int rule = lastLine - lines;  // template paragraph 18, over the copy-to line
  // Template paragraphs 16 and 17, the empty lines.
  if (rule < 3 || Para(document, rule - 1).Text() != "\r" || Para(document, rule - 2).Text() != "\r") return;

  // New paragraphs from the bottom up, so that the numbers above stay: the
  // frame's tail and the spacer's anchor, a hairline under the printing
  // line and one over it.
  Para(document, lastLine).InsertAfter("\r\r");
  const int printingBefore = rule + 1 + (copyTo ? 1 : 0);
  Para(document, printingBefore + 1).InsertBefore("\r");
  if (copyTo) Para(document, printingBefore).InsertBefore("\r");
  const int spacer = rule - 2, frameTop = rule - 1, anchor = document.Paragraphs().Count(), frameTail = anchor - 1;
  const int printing = printingBefore + (copyTo ? 1 : 0);
  for (int n : {kUpperColophonRuleShape, kPrintingLineRuleShapes[0], kPrintingLineRuleShapes[1]})
    document.Shapes().Item(n).Line().SetVisible(false);

  auto exactly = [&](int n, double points, bool offGrid) {
    SetExactLineHeight(Para(document, n).ParagraphFormat(), points, offGrid);
  };
  const wp::PageSetup page = document.PageSetup();
  const double typeWidth = TypeAreaWidth(document);
  // Lines as wide as the type area: the rules, and the anchor, which the
  // frame pushes on when the anchor's own indents leave it narrower.
  auto fullWidth = [&](int n) {
    wp::ParagraphFormat format = Para(document, n).ParagraphFormat();
    format.SetCharacterUnitLeftIndent(0);
    format.SetCharacterUnitRightIndent(0);
    format.SetCharacterUnitFirstLineIndent(0);
    format.SetAlignment(wp::wdAlignParagraphLeft);
  };
  // A rule's hairline takes its height from the line above it, so that
  // each line with the rule under it is one grid line high. Under a line
  // of text the rule stands `drop` points lower than the line's end, and
  // the line is that much shorter: the text, which sits low in a line of
  // exact height, then stands about as far from the rule under it as from
  // the one over it (measured: 1.5 and 2 mm).
  auto addRule = [&](int n, double weight, double drop) {
    fullWidth(n);
    exactly(n, kHair + drop, true);
    exactly(n - 1, kPitch - kHair - drop, true);
    document.InlineShapes().AddHorizontalLine(Para(document, n), typeWidth - 2 * gen::kFrameSlackPoints, weight);
  };

  // The empty lines above the colophon, and below them one line more (a
  // hairline when the colophon has a single line): what stands on the
  // page below the text. Where the colophon's lines and its upper rule's
  // line need more, the frame moved up would cover the text, and the word
  // processor moves the anchor, and the frame with it, on to the next page.
  // The anchor is no taller than one line, for a frame covering more of
  // its own anchor pushes the anchor on as well.
  exactly(spacer, kHair, true);
  Para(document, spacer).ParagraphFormat().SetSpaceBefore(2 * kPitch - 2 * kHair);
  KeepOnOnePage(document, spacer, spacer, true);
  fullWidth(anchor);
  if (lines >= 2) exactly(anchor, kPitch - kHair, false);
  else exactly(anchor, kHair, true);
  KeepOnOnePage(document, anchor, anchor, false);

  // In the frame the lines are one grid line high and the rules stand
  // between them: the upper rule under the first, empty line; the printing
  // line between a thin rule (over it, when the copy-to line stands above)
  // and a thick one.
  for (int n = rule + 1; n < frameTail; ++n)
    if (Para(document, n).Text() != "\r") exactly(n, kPitch, false);
  addRule(rule, kOuterRulePoints, 0);
  if (copyTo) addRule(printing - 1, kInnerRulePoints, kRuleDropPoints);
  addRule(printing + 1, kOuterRulePoints, kRuleDropPoints);
  exactly(frameTail, page.BottomMargin(), true);
  // Two lines below the text: the spacer ends a hair short of them.
  for (int n = frameTop; n <= frameTail; ++n)
    FrameAcrossTypeArea(document, n, wp::wdRelativeVerticalPositionParagraph, kHair);
}

// A colophon without a line of its own: a letter's (which has no printing
// line) with no copy-to units and no copies.
bool ColophonIsEmpty(const DocumentRequest& request, const gen::PageLayout& layout) {
  return !layout.colophonPrintingLine && request.copyRecipients.empty() && request.copies.empty();
}

// Run step 12: copies line, printing line, copy-to line.
void WriteColophon(wp::Document& document, const DocumentRequest& request, const std::string& printingLine,
                   const gen::PageLayout& layout) {
  if (!request.copies.empty()) {
    Para(document, kColophonParagraph).InsertAfter(gen::CopiesLine(request.copies));
    Para(document, kColophonParagraph + 1).ParagraphFormat().SetAlignment(wp::wdAlignParagraphRight);
  }
  if (layout.colophonPrintingLine) Para(document, kColophonParagraph).InsertBefore(printingLine);
  if (!request.copyRecipients.empty()) {
    // Without a printing line the copy-to line is the colophon's last,
    // on the type area's last line (GB/T 9704-2012 10.1).
    if (layout.colophonPrintingLine) Para(document, kColophonParagraph).InsertBefore("\r");
    Para(document, kColophonParagraph).InsertBefore(gen::CopyToLine(request.copyRecipients));
    Para(document, kColophonParagraph).Font().SetScaling(100);
  }
  // The printing line: the authority flush left, the date at a right tab
  // stop on the line's right end (one character in, 右空一字), where an edit
  // of either text keeps it.
  const int printing = document.Paragraphs().Count() - (request.copies.empty() ? 0 : 1);
  if (layout.colophonPrintingLine) {
    wp::ParagraphFormat printingFormat = Para(document, printing).ParagraphFormat();
    printingFormat.SetAlignment(wp::wdAlignParagraphLeft);
    wp::Font printingFont = Para(document, printing).Font();
    const double lineEnd = TypeAreaWidth(document) -
                           printingFormat.CharacterUnitRightIndent() * (printingFont.Size() + printingFont.Spacing());
    printingFormat.AddTabStop(lineEnd, wp::wdAlignTabRight);
  } else {
    // Without the printing line the colophon has no rules either.
    for (int n : {kUpperColophonRuleShape, kPrintingLineRuleShapes[0], kPrintingLineRuleShapes[1]})
      document.Shapes().Item(n).Line().SetVisible(false);
  }
  if (ColophonIsEmpty(request, layout)) return;  // see LetEmptyColophonTakeNoRoom
  // The colophon, from its upper rule's paragraph to its last line, stays
  // on one page.
  KeepOnOnePage(document, kColophonRuleParagraph, document.Paragraphs().Count(), false);
  if (layout.colophonAtBottom) PlaceColophonAtBottom(document, printing);
}

// A letter's colophon with neither a copy-to line nor a copies line prints
// nothing, and the paragraphs below the text (the template's empty lines,
// the rule's and the colophon's) go: their content, the hidden rules and a
// barcode, joins the last line of text. Any paragraph after a text that
// ends on a page's last line, however low, would have a page of its own,
// printed blank but for its number. The last step of the run, once
// everything above is written.
void LetEmptyColophonTakeNoRoom(wp::Document& document) {
  for (int n = kNoteParagraph; n <= kColophonParagraph; ++n)
    Para(document, document.Paragraphs().Count()).MergeIntoPrevious();
}

// The heading lines among paragraphs first.. (count of them) keep with the
// next line; with `faces` the heading part of a "一、" line takes the 黑体
// face and of a "（一）" line the 楷体 face, the sentence after it the
// body's.
void SetHeadings(wp::Document& document, int first, int count, const RunProfile* faces) {
  for (int n = first; n < first + count; ++n) {
    wp::Range line = Para(document, n);
    std::string text = line.Text();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (gen::IsHeadingLine(text)) line.ParagraphFormat().SetKeepWithNext(true);
    const int level = faces ? gen::HeadingLevel(text) : 0;
    if (level != 1 && level != 2) continue;
    line.Characters(0, gen::HeadingCharacters(text)).Font().SetNameFarEast(level == 1 ? faces->htzt : faces->ktzt);
  }
}

// Lines with text are indented two characters. An empty line shows no
// indent, so its paragraph is left without properties: the cheapest
// paragraph the document holds, which keeps a page of many empty lines
// small.
void IndentLinesWithText(wp::Document& document, int firstParagraph, int lines) {
  for (int n = firstParagraph; n < firstParagraph + lines; ++n) {
    wp::Range line = Para(document, n);
    if (line.Text() != "\r") line.ParagraphFormat().SetCharacterUnitFirstLineIndent(2);
  }
}

// Run step 13: one page per slot that names a file, slots 10 down to 1,
// written in front of paragraph `before`.
std::vector<UnreadAttachment> WriteAttachmentPages(wp::Document& document, const DocumentRequest& request,
                                                   const RunProfile& profile, const gen::PageLayout& layout,
                                                   const std::string& headingFont, int before) {
  std::vector<UnreadAttachment> unread;
  // On pages of their own the attachments are formatted once all stand in
  // the document, first to last: text inserted in front of a formatted
  // heading would take over its page break and faces.
  std::vector<int> ownPageLines;  // each page's text lines, last slot first
  for (int k = static_cast<int>(request.attachmentPaths.size()); k >= 1; --k) {
    const std::string& path = request.attachmentPaths[static_cast<size_t>(k - 1)];
    if (path.empty()) continue;
    const std::string name =
        static_cast<size_t>(k) <= request.attachmentNames.size() ? request.attachmentNames[static_cast<size_t>(k - 1)] : "";
    std::string pageText;
    {
      // The lines read are let go before the page grows the document.
      AttachmentText text = ReadAttachment(path);
      if (!text.failure.empty()) unread.push_back(UnreadAttachment{k, name, path, text.failure});
      pageText = AttachmentPageText(text.lines);
      pageText += '\r';
    }

    const int count = document.Paragraphs().Count();
    if (layout.attachmentsOnOwnPages) {
      Para(document, before).InsertBefore(pageText);
      pageText = std::string();
      ownPageLines.push_back(document.Paragraphs().Count() - count);
      Para(document, before)
          .InsertBefore(gen::OwnPageAttachmentHeading(k, request.attachmentNames.size()) + "\r" + name + "\r\r");
      continue;
    }
    Para(document, before).InsertBefore("\r");
    Para(document, before + 1).InsertBefore(pageText);
    pageText = std::string();
    const int lines = document.Paragraphs().Count() - count - 1;
    IndentLinesWithText(document, before + 1, lines);
    SetHeadings(document, before + 1, lines, layout.headingFaces ? &profile : nullptr);
    Para(document, before).InsertBefore("\r");
    Para(document, before + 1).InsertBefore(gen::AttachmentHeading(k, name));
    Para(document, before + 1).Font().SetName(headingFont);
    // The heading and the empty line under it keep with the text.
    KeepOnOnePage(document, before + 1, before + 2, true);
  }

  // Heading, empty line, name, empty line, text, as inserted above.
  constexpr int kNameLine = 2, kTextLine = 4;
  int heading = before;
  for (auto lines = ownPageLines.rbegin(); lines != ownPageLines.rend(); ++lines) {
    wp::Range first = Para(document, heading);
    first.ParagraphFormat().SetPageBreakBefore(true);
    first.Font().SetName(headingFont);
    wp::Range name = Para(document, heading + kNameLine);
    name.ParagraphFormat().SetAlignment(wp::wdAlignParagraphCenter);
    name.Font().SetName(profile.btzt);
    name.Font().SetSize(ProfileInteger(profile.btsize));
    IndentLinesWithText(document, heading + kTextLine, *lines);
    SetHeadings(document, heading + kTextLine, *lines, layout.headingFaces ? &profile : nullptr);
    heading += kTextLine + *lines;
  }
  // Reported in slot order.
  return std::vector<UnreadAttachment>(unread.rbegin(), unread.rend());
}

// Run step 15: the authority and the date of writing; with joint
// authorities one line for each, in order, and the date once below them,
// every line placed by its right indent (gen::SignatureBlock). The
// signature block (authorities, date and the note under it) stays on one
// page.
void WriteSignature(wp::Document& document, const DocumentRequest& request, const std::string& authority) {
  const std::string date = gen::SignatureDate(request.dateYear, request.dateMonth, request.dateDay);
  std::vector<std::string> authorities = {authority};
  authorities.insert(authorities.end(), request.jointAuthorities.begin(), request.jointAuthorities.end());
  const gen::SignatureLayout layout = gen::SignatureBlock(authorities, date);
  std::string text;
  for (const std::string& a : authorities) text += a + "\r";
  Para(document, kSignatureParagraph).InsertBefore(text + date);
  auto place = [&](int n, const gen::SignatureLine& line) {
    wp::ParagraphFormat format = Para(document, n).ParagraphFormat();
    format.SetAlignment(wp::wdAlignParagraphRight);
    format.SetCharacterUnitRightIndent(line.rightIndent);
    if (line.scalingPercent != 100) Para(document, n).Font().SetScaling(line.scalingPercent);
  };
  const int dateParagraph = kSignatureParagraph + static_cast<int>(authorities.size());
  for (int n = kSignatureParagraph; n < dateParagraph; ++n)
    place(n, layout.authorities[static_cast<size_t>(n - kSignatureParagraph)]);
  place(dateParagraph, layout.date);
  KeepOnOnePage(document, kSignatureParagraph, dateParagraph + (request.note.empty() ? 0 : 1), false);
}

// Run step 16: the attachment note in front of template paragraph 13, one
// paragraph a line, below the body's empty line; the template's two empty
// lines (13 and 14) stand between it and the signature block.
void WriteAttachmentNote(wp::Document& document, const DocumentRequest& request) {
  // The blank lines above the signature block, and the attachment note
  // written in front of them with their format, keep with it. (A closing
  // block may have left one of them only; its own lines keep as it says.)
  for (int n = kAttachmentNoteParagraph; n <= kAttachmentNoteParagraph + 1; ++n)
    if (Para(document, n).Text() == "\r") KeepOnOnePage(document, n, n, true);
  const std::vector<gen::AttachmentNoteLine> lines = gen::AttachmentNoteFor(request.attachmentNames);
  if (lines.empty()) return;
  std::string text;
  for (const gen::AttachmentNoteLine& line : lines) text += line.text + "\r";
  Para(document, kAttachmentNoteParagraph).InsertBefore(text);
  for (size_t l = 0; l < lines.size(); ++l) {
    const wp::Range paragraph = Para(document, kAttachmentNoteParagraph + static_cast<int>(l));
    paragraph.ParagraphFormat().SetCharacterUnitLeftIndent(lines[l].leftIndent);
    paragraph.ParagraphFormat().SetCharacterUnitFirstLineIndent(lines[l].firstLineIndent);
    // The numbers half a character wide each, whichever face stands in
    // for the body's Latin one, so that the names stand under one another.
    if (lines[l].numberLength == 0) continue;
    wp::Font font = paragraph.Characters(lines[l].numberAt, lines[l].numberLength).Font();
    font.SetNameAscii(gen::HalfEmSpaceFace());
    font.SetSpacing(gen::kHalfEmSpacingPoints);
  }
}

// Run step 17: body, main recipients, title.
void WriteBodyRecipientsTitle(wp::Document& document, const std::string& body, const std::string& recipients,
                              const std::string& title, const RunProfile& profile, const gen::PageLayout& layout) {
  const int before = document.Paragraphs().Count();
  Para(document, kBodyParagraph).InsertBefore(body + "\r");
  const int bodyParagraphs = document.Paragraphs().Count() - before;
  // The body's last line stands on the page of the signature block (a long
  // last paragraph may still break above its last lines).
  Para(document, kBodyParagraph + bodyParagraphs - 1).ParagraphFormat().SetKeepWithNext(true);
  KeepOnOnePage(document, kBodyParagraph + bodyParagraphs, kBodyParagraph + bodyParagraphs, true);
  SetHeadings(document, kBodyParagraph, bodyParagraphs, layout.headingFaces ? &profile : nullptr);
  if (!layout.titleAndRecipients) return;
  Para(document, kRecipientsParagraph).InsertBefore("\r" + recipients);
  // A title longer than the line is broken by hand into balanced lines
  // (manual line breaks, one paragraph), not wherever the line is full.
  // A size that is no number is refused below, after the title's text and
  // face are written; the title is then measured as fitting.
  int titleSize = 0;
  try {
    titleSize = ProfileInteger(profile.btsize);
  } catch (const VmError&) {
  }
  std::string lines;
  for (const std::string& line : gen::TitleLines(title, titleSize > 0 ? TypeAreaWidth(document) / titleSize : 0))
    lines += (lines.empty() ? "" : "\v") + line;
  Para(document, kBeforeTitleParagraph).InsertAfter(lines);
  Para(document, kTitleParagraph).Font().SetName(profile.btzt);
  Para(document, kTitleParagraph).Font().SetSize(ProfileInteger(profile.btsize));
  Para(document, kTitleParagraph).ParagraphFormat().SetAlignment(wp::wdAlignParagraphCenter);
}

// The document number with the signers at the right: one paragraph per
// line of names, the number opening the last; the names in the 楷体 face.
// Gives the lines added above the number's own.
int WriteNumberAndSigners(wp::Document& document, const DocumentRequest& request, const RunProfile& profile) {
  const std::string number = gen::DocumentNumber(request.agencyCode, request.numberYear, request.serialNumber);
  if (request.signers.empty()) {
    Para(document, kNumberParagraph).InsertBefore(number);
    Para(document, kNumberParagraph).ParagraphFormat().SetAlignment(wp::wdAlignParagraphCenter);
    return 0;
  }
  const double character = BodyCharacterPoints(document);
  const double lineCharacters = TypeAreaWidth(document) / character;
  const gen::SignerBlock block = gen::SignerLines(request.signers, number, lineCharacters);
  std::string text;
  for (size_t l = 0; l < block.lines.size(); ++l) text += (l ? "\r" : "") + block.lines[l].text;
  Para(document, kNumberParagraph).InsertBefore(text);
  for (size_t l = 0; l < block.lines.size(); ++l) {
    wp::Range line = Para(document, kNumberParagraph + static_cast<int>(l));
    wp::ParagraphFormat format = line.ParagraphFormat();
    format.SetAlignment(wp::wdAlignParagraphLeft);
    format.AddTabStop((l == 0 ? block.labelAt : block.firstNameAt) * character);
    if (block.secondNameAt > 0) format.AddTabStop(block.secondNameAt * character);
    if (l + 1 == block.lines.size()) format.SetCharacterUnitFirstLineIndent(1);
    for (auto [first, count] : block.lines[l].names) line.Characters(first, count).Font().SetNameFarEast(profile.ktzt);
  }
  return static_cast<int>(block.lines.size()) - 1;
}

// Run step 18, after the document number: spacer, markings, copy number.
void WriteHeadTexts(wp::Document& document, const DocumentRequest& request, const std::string& secrecy,
                    const std::string& urgency, const std::string& copyNumber, double markGrowth,
                    const std::string& markingFont) {
  Para(document, kSpacerParagraph).InsertBefore("\r");
  SetExactLineHeight(Para(document, kSpacerParagraph).ParagraphFormat(), kSpacerLineSpacingPoints);
  // A taller mark pushes the head block's lines below it down as far.
  if (markGrowth > 0) {
    Para(document, kSpacerParagraph).InsertBefore("\r");
    Para(document, kSpacerParagraph).ParagraphFormat().SetDisableLineHeightGrid(true);
    Para(document, kSpacerParagraph).ParagraphFormat().SetLineSpacing(markGrowth);
  }
  if (request.secrecyLevel.empty()) {
    Para(document, kSecrecyParagraph).InsertBefore(urgency);
  } else {
    Para(document, kSecrecyParagraph).InsertBefore(secrecy);
    Para(document, kUrgencyParagraph).InsertBefore(urgency);
  }
  Para(document, kSecrecyParagraph).Font().SetName(markingFont);
  Para(document, kUrgencyParagraph).Font().SetName(markingFont);
  // The copy number stands flush left on the type area's first line, in the
  // body size, above the markings.
  if (!copyNumber.empty()) {
    Para(document, kFirstParagraph).InsertBefore(copyNumber);
    Para(document, kFirstParagraph).ParagraphFormat().SetAlignment(wp::wdAlignParagraphLeft);
  }
}

// The party committees' separator: a solid star in the line's middle, in
// the line's colour, centred on it; the line in two halves clear of it.
void DrawSeparatorStar(wp::Shape& line) {
  const double width = line.Width(), star = gen::kSeparatorStarMm * kPointsPerMm;
  const double half = (width - star) / 2 - gen::kSeparatorStarClearanceMm * kPointsPerMm;
  wp::Shape right = line.Duplicate();
  right.SetWidth(half);
  right.SetLeft(line.Left() + width - half);
  wp::Shape mark = line.Duplicate();
  mark.SetPresetShape("star5");
  mark.SetFillColor(line.Line().ForeColor());
  mark.Line().SetVisible(false);
  mark.SetWidth(star);
  mark.SetHeight(star);
  mark.SetLeft(line.Left() + (width - star) / 2);
  mark.SetTop(line.Top() - star / 2);
  line.SetWidth(half);
}

// Run step 19: the mark text box and the separator line. The line stands
// `lowered` points below its place, under a head block grown by that much.
// With joint authorities the box holds their names one a line, spread over
// the mark's width less "文件", which a copy of the box holds at their right,
// centred on the stack.
void WriteMarkAndLine(wp::Document& document, int markShape, const RunProfile& profile,
                      const std::vector<std::string>& jointAuthorities, const gen::PageLayout& layout,
                      double lowered) {
  wp::Shape mark = document.Shapes().Item(markShape);
  if (layout.markBoxTopMm) mark.SetTop(wp::Application::MillimetersToPoints(*layout.markBoxTopMm));
  std::string names = profile.name;
  for (const std::string& other : jointAuthorities) names += "\r" + other;
  mark.TextFrame().TextRange().SetText(jointAuthorities.empty() ? gen::IssuingAuthorityMark(profile.name) : names);
  mark.TextFrame().TextRange().Font().SetName(profile.fwzt);
  if (profile.fwblue) mark.TextFrame().TextRange().Font().SetColor(gen::kBlueColour);
  mark.SetWidth(gen::MarkWidthPoints(profile.wtkd));
  mark.TextFrame().TextRange().Font().SetSize(ProfileInteger(profile.fontsize));
  mark.TextFrame().TextRange().Font().SetBold(profile.fwbold);
  mark.TextFrame().TextRange().Font().SetScaling(ProfileInteger(profile.fontbl));
  mark.TextFrame().TextRange().ParagraphFormat().SetAlignment(wp::wdAlignParagraphDistribute);
  mark.Line().SetVisible(false);
  if (!jointAuthorities.empty()) {
    const gen::JointMark joint =
        gen::JointMarkPlaces(gen::MarkWidthPoints(profile.wtkd), ProfileInteger(profile.fontsize),
                             ProfileInteger(profile.fontbl), jointAuthorities.size() + 1,
                             TypeAreaWidth(document));
    for (int n = 2; n <= static_cast<int>(jointAuthorities.size()) + 1; ++n) {
      SetExactLineHeight(mark.TextFrame().TextRange().ParagraphItem(n).ParagraphFormat(), joint.linePitch);
    }
    // A name too long for its line is condensed to stay on it.
    for (int n = 1; n <= static_cast<int>(jointAuthorities.size()) + 1; ++n) {
      const std::string& name = n == 1 ? profile.name : jointAuthorities[static_cast<size_t>(n - 2)];
      const int scaling = gen::JointNameScaling(name, joint.namesWidth, ProfileInteger(profile.fontsize),
                                                ProfileInteger(profile.fontbl));
      if (scaling != ProfileInteger(profile.fontbl))
        mark.TextFrame().TextRange().ParagraphItem(n).Font().SetScaling(scaling);
    }
    wp::Shape wenjian = mark.Duplicate();
    wenjian.TextFrame().TextRange().SetText("文件"_cp936);
    wenjian.TextFrame().TextRange().ParagraphFormat().SetAlignment(wp::wdAlignParagraphRight);
    wenjian.SetWidth(joint.wenjianWidth);
    wenjian.SetLeft(joint.wenjianLeft);
    wenjian.SetTop(mark.Top() + joint.wenjianBelowTop);
    mark.SetWidth(joint.namesWidth);
    mark.SetLeft(joint.namesLeft);
  }
  wp::Shape line = document.Shapes().Item(1);
  line.Line().SetWeight(gen::SeparatorWeightPoints(profile.hxcx));
  if (profile.fwblue) line.Line().SetForeColor(gen::kBlueColour);
  if (layout.separatorBelowMarginMm)
    line.SetTop(wp::Application::MillimetersToPoints(*layout.separatorBelowMarginMm));
  if (lowered > 0) line.SetTop(line.Top() + lowered);
  // On head paper the star is printed already, with the line.
  if (profile.wjx && !profile.tyzd) DrawSeparatorStar(line);
}

// What the head steps write besides the request's own texts.
struct HeadTexts {
  const std::string& secrecy;
  const std::string& urgency;
  const std::string& copyNumber;
  const std::string& markingFont;  // the 黑体 face
  int markShape;
};

// The 文件 format's head: the document number with its signers, the
// markings and copy number above it, the mark and the separator line.
void WriteDocumentHead(wp::Document& document, const DocumentRequest& request, const RunProfile& profile,
                       const gen::PageLayout& layout, const HeadTexts& head) {
  const int signerLines = WriteNumberAndSigners(document, request, profile);
  const double markGrowth = request.jointAuthorities.empty()
                                ? 0
                                : gen::JointMarkGrowth(ProfileInteger(profile.fontsize), request.jointAuthorities.size());
  WriteHeadTexts(document, request, head.secrecy, head.urgency, head.copyNumber, markGrowth, head.markingFont);
  WriteMarkAndLine(document, head.markShape, profile, request.jointAuthorities, layout,
                   signerLines * gen::kGridLinePitchPoints + markGrowth);
}

// The empty lines between the line above the signature (the body's last
// or the attachment note) and the signature's first line made `wanted`:
// the template leaves 12 (below the body), 13 and 14, and the attachment
// note stands between 12 and 13. Paragraph 13 stays, where the note goes.
// Gives the signature's first paragraph.
int SetEmptyLinesAboveSignature(wp::Document& document, bool attachmentNote, int wanted) {
  int have = attachmentNote ? 2 : 3;
  int last = kSignatureParagraph - 1;
  for (; have > wanted && last > kAttachmentNoteParagraph - (attachmentNote ? 0 : 1); --have) Para(document, last--).Delete();
  for (; have < wanted; ++have) Para(document, last++).InsertBefore("\r");
  return last + 1;
}

// The ASCII characters (a date's digits) of paragraph `n`, which reads
// `gbk`, half a character wide each whichever face stands in for the
// body's Latin one, so that the line's width is known
// (gen::PrintedWidthCharacters) and a seal can be centred on it.
void SetAsciiHalfWidth(wp::Document& document, int n, std::string_view gbk) {
  size_t character = 0, runStart = 0, runLength = 0;
  auto flush = [&] {
    if (runLength == 0) return;
    wp::Font font = Para(document, n).Characters(runStart, runLength).Font();
    font.SetNameAscii(gen::HalfEmSpaceFace());
    font.SetSpacing(gen::kHalfEmSpacingPoints);
    runLength = 0;
  };
  for (size_t i = 0; i < gbk.size(); ++character) {
    const bool ascii = static_cast<unsigned char>(gbk[i]) < 0x80;
    i += ascii ? 1 : 2;
    if (!ascii) {
      flush();
      continue;
    }
    if (runLength == 0) runStart = character;
    ++runLength;
  }
  flush();
}

// A seal picture floating in front of the text (which shows through its
// clear parts), anchored in paragraph `anchor` so that it moves with it:
// its centre `centreX` points from the type area's left edge and
// `centreFromAnchorTop` points below the paragraph's top; its width is the
// diameter.
void PressSeal(wp::Document& document, int anchor, const seal::Picture& picture, double diameterPoints,
               double centreX, double centreFromAnchorTop) {
  wp::InlineShape inlinePicture =
      document.InlineShapes().AddPicture(wp::Picture{picture.png, picture.widthPixels, picture.heightPixels},
                                         Para(document, anchor));
  wp::Shape shape = inlinePicture.ConvertToShape();
  const double height = diameterPoints * picture.heightPixels / std::max(1, picture.widthPixels);
  shape.SetWidth(diameterPoints);
  shape.SetHeight(height);
  shape.SetLockAnchor(true);
  shape.SetRelativeHorizontalPosition(wp::wdRelativeHorizontalPositionMargin);
  shape.SetRelativeVerticalPosition(wp::wdRelativeVerticalPositionParagraph);
  shape.SetLeft(centreX - diameterPoints / 2);
  shape.SetTop(centreFromAnchorTop - height / 2);
}

// The signature under the seals (7.3.5.1), for one authority or several
// issuing jointly (gen::PlaceSealedSignature): each row's names at centre
// tab stops over their seals, the rows far enough apart that their seals
// stay clear, the date on the line below the last row, 右空四字; the first
// row's seals' top within half a line of the line above. The block, the
// seals anchored in its rows and the note below stay on one page.
void WriteSealedSignature(wp::Document& document, const DocumentRequest& request, const std::string& authority,
                          const gen::RunSeals& seals) {
  const std::string date = gen::SignatureDate(request.dateYear, request.dateMonth, request.dateDay);
  std::vector<std::string> authorities = {authority};
  authorities.insert(authorities.end(), request.jointAuthorities.begin(), request.jointAuthorities.end());
  std::vector<const seal::Picture*> pictures = {&*seals.own};
  for (const seal::Picture& picture : seals.joint) pictures.push_back(&picture);
  const double diameter = seals.diameterMm * kPointsPerMm;
  const gen::SealRows rows = gen::PlaceSealRows(diameter, gen::kGridLinePitchPoints);
  const gen::SealedSignature block =
      gen::PlaceSealedSignature(authorities, date, TypeAreaWidth(document),
                                BodyCharacterPoints(document), diameter);
  const int first = SetEmptyLinesAboveSignature(document, !gen::AttachmentNoteFor(request.attachmentNames).empty(),
                                                rows.emptyLines);
  // Each row's line, the empty lines between rows, and the date.
  std::vector<std::string> rowTexts(static_cast<size_t>(block.rows));
  for (size_t i = 0; i < authorities.size(); ++i) rowTexts[static_cast<size_t>(block.names[i].row)] += "\t" + authorities[i];
  std::string text;
  for (int r = 0; r < block.rows; ++r)
    text += rowTexts[static_cast<size_t>(r)] + std::string(r + 1 < block.rows ? rows.linesPerRow : 1, '\r');
  Para(document, first).InsertBefore(text + date);
  auto rowParagraph = [&](int row) { return first + row * rows.linesPerRow; };
  const int dateParagraph = rowParagraph(block.rows - 1) + 1;
  for (int n = first; n < dateParagraph; ++n) {
    wp::ParagraphFormat format = Para(document, n).ParagraphFormat();
    format.SetAlignment(wp::wdAlignParagraphLeft);
    format.SetCharacterUnitLeftIndent(0);
    format.SetCharacterUnitFirstLineIndent(0);
    format.SetCharacterUnitRightIndent(0);
  }
  std::vector<size_t> at(static_cast<size_t>(block.rows), 0);  // characters written into each row so far
  for (size_t i = 0; i < authorities.size(); ++i) {
    const gen::SealedName& name = block.names[i];
    const int paragraph = rowParagraph(name.row);
    Para(document, paragraph).ParagraphFormat().AddTabStop(name.centre, wp::wdAlignTabCenter);
    size_t& position = at[static_cast<size_t>(name.row)];
    const size_t characters = CharacterCount(authorities[i]);
    if (name.scalingPercent != 100)
      Para(document, paragraph).Characters(position + 1, characters).Font().SetScaling(name.scalingPercent);
    position += 1 + characters;
  }
  wp::ParagraphFormat dateFormat = Para(document, dateParagraph).ParagraphFormat();
  dateFormat.SetAlignment(wp::wdAlignParagraphRight);
  dateFormat.SetCharacterUnitRightIndent(block.dateRightIndent);
  SetAsciiHalfWidth(document, dateParagraph, date);
  KeepOnOnePage(document, first, dateParagraph + (request.note.empty() ? 0 : 1), false);
  for (size_t i = 0; i < authorities.size(); ++i)
    PressSeal(document, rowParagraph(block.names[i].row), *pictures[i], diameter, block.names[i].centre,
              rows.topFromNameLine + diameter / 2);
}

// The 文件 format's closing block: the signature, under the seal when the
// run presses one.
void WriteDocumentClosing(wp::Document& document, const DocumentRequest& request, const RunProfile& profile,
                          const gen::RunSeals& seals) {
  if (seals.own) return WriteSealedSignature(document, request, profile.name, seals);
  WriteSignature(document, request, profile.name);
}

// --- The special formats (GB/T 9704-2012 clause 10) ---------------------

// Measured on the printed page, with the faces that stand in for the
// standard ones: the top of a mark character's ink below its box's top
// (4.9 mm at 44 points) and the ink's height, both per point of the mark's
// size; the top of a 三号 character's ink below the top of its line, set
// exactly one grid line high.
constexpr double kMarkInkBelowBoxPerPoint = 4.9 * kPointsPerMm / 44;
constexpr double kMarkInkHeightPerPoint = 0.908;
constexpr double kLineInkBelowTopPoints = 10.0;

// A special format's mark: its text centred over the type area, its
// characters' top where the layout puts it. Gives the bottom of its
// characters, in points from the page's top edge.
double WriteSpecialMark(wp::Document& document, int markShape, const RunProfile& profile,
                        const gen::PageLayout& layout, const std::string& text) {
  const double size = ProfileInteger(profile.fontsize);
  const double inkTop = *layout.markInkTopMm * kPointsPerMm;
  wp::Shape mark = document.Shapes().Item(markShape);
  wp::Range range = mark.TextFrame().TextRange();
  range.SetText(text);
  range.Font().SetName(profile.fwzt);
  if (profile.fwblue) range.Font().SetColor(gen::kBlueColour);
  range.Font().SetSize(size);
  range.Font().SetBold(profile.fwbold);
  range.Font().SetScaling(ProfileInteger(profile.fontbl));
  range.ParagraphFormat().SetAlignment(wp::wdAlignParagraphCenter);
  mark.SetWidth(TypeAreaWidth(document));
  mark.SetLeft(0);
  mark.SetTop(inkTop - kMarkInkBelowBoxPerPoint * size);
  mark.Line().SetVisible(false);
  return inkTop + kMarkInkHeightPerPoint * size;
}

// A special format's head lines. The 文件 format's head lines (template
// paragraphs 2 to 9, and the title's and main recipients' when the kind has
// none) are removed. The markings of `head` (copy number, secrecy,
// urgency) stay flush left on the type area's first lines. Paragraph 1, which anchors the mark, becomes a spacer
// that ends `firstLineTop` points below the page's top edge, and `lines`
// (CR-separated) stand from there, in front of the separator's anchor.
// Gives the paragraph of the first of `lines`. Every line here is exactly
// one grid line high.
int WriteSpecialHeadLines(wp::Document& document, const gen::PageLayout& layout, const HeadTexts& head,
                          double firstLineTop, const std::string& lines) {
  const int last = layout.titleAndRecipients ? kBeforeTitleParagraph : kRecipientsParagraph;
  for (int n = last; n > kFirstParagraph; --n)
    if (n != kNumberParagraph + 1) Para(document, n).Delete();  // paragraph 8 anchors the separator
  std::vector<std::string> markings;
  for (const std::string* marking : {&head.copyNumber, &head.secrecy, &head.urgency})
    if (!marking->empty()) markings.push_back(*marking);
  std::string markingLines;
  for (const std::string& m : markings) markingLines += m + "\r";
  const int above = static_cast<int>(markings.size());
  if (above > 0) Para(document, kFirstParagraph).InsertBefore(markingLines);
  const int spacer = kFirstParagraph + above;
  const int first = spacer + 1;
  const int count = 1 + static_cast<int>(std::count(lines.begin(), lines.end(), '\r'));
  if (!lines.empty()) Para(document, first).InsertBefore(lines);
  for (int n = kFirstParagraph; n < first + count; ++n)
    SetExactLineHeight(Para(document, n).ParagraphFormat(),
                       n == spacer ? std::max(gen::kHairlinePoints, firstLineTop - document.PageSetup().TopMargin() -
                                                                        above * gen::kGridLinePitchPoints)
                                   : gen::kGridLinePitchPoints,
                       true);
  // The markings in 黑体, the copy number in the body's face.
  for (int n = kFirstParagraph; n < spacer; ++n)
    if (Para(document, n).Text() != head.copyNumber + "\r") Para(document, n).Font().SetName(head.markingFont);
  return first;
}

// The letter's two red double lines: thick above thin 4 mm under the mark,
// thin above thick with its lower edge 20 mm above the page's bottom edge.
// Gives the lower edge of the upper pair, in points from the page's top.
double DrawDoubleLines(wp::Document& document, const RunProfile& profile, double markInkBottom) {
  using namespace gen;
  wp::PageSetup page = document.PageSetup();
  const double pair = kDoubleLineThickPoints + kDoubleLineGapPoints + kDoubleLineThinPoints;
  const double upperTop = markInkBottom + kDoubleLineBelowMarkMm * kPointsPerMm;
  const double lowerBottom = page.PageHeight() - kLowerDoubleLineAboveBottomMm * kPointsPerMm;
  // Each line drawn on its centre: (centre, weight).
  const std::pair<double, double> lines[] = {
      {upperTop + kDoubleLineThickPoints / 2, kDoubleLineThickPoints},
      {upperTop + pair - kDoubleLineThinPoints / 2, kDoubleLineThinPoints},
      {lowerBottom - pair + kDoubleLineThinPoints / 2, kDoubleLineThinPoints},
      {lowerBottom - kDoubleLineThickPoints / 2, kDoubleLineThickPoints},
  };
  wp::Shape separator = document.Shapes().Item(1);
  for (size_t i = 0; i < std::size(lines); ++i) {
    wp::Shape line = i == 0 ? separator : separator.Duplicate();
    line.Line().SetWeight(lines[i].second);
    if (profile.fwblue) line.Line().SetForeColor(gen::kBlueColour);
    line.SetRelativeHorizontalPosition(wp::wdRelativeHorizontalPositionPage);
    line.SetRelativeVerticalPosition(wp::wdRelativeVerticalPositionPage);
    line.SetWidth(kDoubleLineLengthMm * kPointsPerMm);
    line.SetLeft((page.PageWidth() - kDoubleLineLengthMm * kPointsPerMm) / 2);
    line.SetTop(lines[i].first);
  }
  return upperTop + pair;
}

// The letter's head (10.1): the authority's name, the double lines, then
// the markings flush left and the document number flush right on the first
// of their lines, 7/8 of a 三号 character below the upper double line; the
// title two lines below.
void WriteLetterHead(wp::Document& document, const DocumentRequest& request, const RunProfile& profile,
                     const gen::PageLayout& layout, const HeadTexts& head) {
  const double markBottom = WriteSpecialMark(document, head.markShape, profile, layout,
                                             gen::KindMarkText(request, profile.name));
  const double linesBottom = DrawDoubleLines(document, profile, markBottom);
  std::vector<std::string> lines;
  for (const std::string* marking : {&head.copyNumber, &head.secrecy, &head.urgency})
    if (!marking->empty()) lines.push_back(*marking);
  const size_t firstMarking = lines.empty() ? 0 : CharacterCount(lines.front());
  const std::string number = gen::DocumentNumber(request.agencyCode, request.numberYear, request.serialNumber);
  if (lines.empty()) lines.emplace_back();
  lines.front() += "\t" + number;
  std::string text;
  for (const std::string& line : lines) text += line + "\r";
  text += "\r";  // the second empty line above the title is the separator's anchor
  HeadTexts none{"", "", "", head.markingFont, head.markShape};
  const double firstTop = linesBottom + gen::kSevenEighthsOfSanhaoMm * kPointsPerMm - kLineInkBelowTopPoints;
  const int first = WriteSpecialHeadLines(document, layout, none, firstTop, text);
  Para(document, first).ParagraphFormat().AddTabStop(TypeAreaWidth(document), wp::wdAlignTabRight);
  // The secrecy and urgency markings in 黑体.
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string& marking = l == 0 ? lines.front().substr(0, lines.front().size() - number.size() - 1) : lines[l];
    if (marking.empty() || marking == head.copyNumber) continue;
    wp::Range line = Para(document, first + static_cast<int>(l));
    (l == 0 ? line.Characters(0, firstMarking) : line).Font().SetName(head.markingFont);
  }
}

// The order's head (10.2): its mark, the number "第N号" centred two lines
// below it, the body two lines below the number; no rule.
void WriteOrderHead(wp::Document& document, const DocumentRequest& request, const RunProfile& profile,
                    const gen::PageLayout& layout, const HeadTexts& head) {
  const double markBottom = WriteSpecialMark(document, head.markShape, profile, layout,
                                             gen::KindMarkText(request, profile.name));
  document.Shapes().Item(1).Line().SetVisible(false);
  const int first = WriteSpecialHeadLines(document, layout, head,
                                          markBottom + 2 * gen::kGridLinePitchPoints,
                                          gen::OrderNumberLine(request.orderNumber) + "\r\r");
  Para(document, first).ParagraphFormat().SetAlignment(wp::wdAlignParagraphCenter);
}

// The minutes' head (10.3): the mark "…纪要", the body two lines below it;
// no rule.
void WriteMinutesHead(wp::Document& document, const DocumentRequest& request, const RunProfile& profile,
                      const gen::PageLayout& layout, const HeadTexts& head) {
  const double markBottom = WriteSpecialMark(document, head.markShape, profile, layout,
                                             gen::KindMarkText(request, profile.name));
  document.Shapes().Item(1).Line().SetVisible(false);
  WriteSpecialHeadLines(document, layout, head, markBottom, "\r");
}

// The order's signature lines without a seal picture: one signer a line
// (a joint order's after the first), each name where the seal would stand,
// the names aligned at their left, the widest ending four characters from
// the right edge; each title (职务) ends two characters left of the names,
// the titles aligned at their right. `paragraph` is the first line's.
void WriteSignerName(wp::Document& document, int paragraph, const DocumentRequest& request) {
  const std::vector<OrderSigner> signers = gen::OrderSigners(request);
  std::string lines;
  for (size_t i = 0; i < signers.size(); ++i)
    lines += (i ? "\r" : "") + std::string("\t") + signers[i].title + "\t" + signers[i].name;
  Para(document, paragraph).InsertBefore(lines);
  const double character = BodyCharacterPoints(document);
  const double names = TypeAreaWidth(document) - (4 + gen::WidestSignerName(signers)) * character;
  for (int n = paragraph; n < paragraph + static_cast<int>(signers.size()); ++n) {
    wp::ParagraphFormat format = Para(document, n).ParagraphFormat();
    format.SetAlignment(wp::wdAlignParagraphLeft);
    format.SetCharacterUnitRightIndent(0);
    format.AddTabStop(names - 2 * character, wp::wdAlignTabRight);
    format.AddTabStop(names, wp::wdAlignTabLeft);
  }
}

// The order's closing (7.3.5.3): the signer's signature seal (without a
// picture, the name in its place) two lines below the body, 右空四字, the
// date one empty line below it, 右空四字; the block and the note under it
// on one page. With the seal, the title stands on a line of its own
// between two spacers as high as the seal leaves above and below it, so
// that it is centred on the seal, two characters to its left; the seal is
// anchored in the title's line.
void WriteOrderClosing(wp::Document& document, const DocumentRequest& request, const RunProfile&,
                       const gen::RunSeals& seals) {
  const std::string date = gen::SignatureDate(request.dateYear, request.dateMonth, request.dateDay);
  // Two empty lines above the seal: under a note the template's two
  // (13, 14); under the body its closing empty paragraph and the first of
  // them.
  int seal = kSignatureParagraph;
  if (gen::AttachmentNoteFor(request.attachmentNames).empty()) Para(document, --seal).Delete();
  Para(document, seal).ParagraphFormat().SetAlignment(wp::wdAlignParagraphRight);
  Para(document, seal).ParagraphFormat().SetCharacterUnitRightIndent(4);
  if (!seals.signature) {
    Para(document, seal).InsertBefore("\r\r" + date);
    WriteSignerName(document, seal, request);
    const int signers = static_cast<int>(gen::OrderSigners(request).size());
    KeepOnOnePage(document, seal, seal + signers + 1 + (request.note.empty() ? 0 : 1), false);
    return;
  }
  const seal::Picture& picture = *seals.signature;
  const double width = seals.diameterMm * kPointsPerMm;
  const double height = width * picture.heightPixels / std::max(1, picture.widthPixels);
  const double spacer = std::max(gen::kHairlinePoints, (height - gen::kGridLinePitchPoints) / 2);
  // Spacer, title, spacer, the empty line, the date.
  Para(document, seal).InsertBefore("\r" + request.signerTitle + "\r\r\r" + date);
  for (int n : {seal, seal + 2}) SetExactLineHeight(Para(document, n).ParagraphFormat(), spacer, true);
  const double character = BodyCharacterPoints(document);
  Para(document, seal + 1).ParagraphFormat().SetCharacterUnitRightIndent(4 + width / character + 2);
  SetAsciiHalfWidth(document, seal + 4, date);
  KeepOnOnePage(document, seal, seal + 4 + (request.note.empty() ? 0 : 1), false);
  const double lineWidth = TypeAreaWidth(document);
  PressSeal(document, seal + 1, picture, width, lineWidth - 4 * character - width / 2, gen::kGridLinePitchPoints / 2);
}

// The minutes' closing (10.3): one empty line below the body (or the
// attachment note), then "出席：", "请假：", "列席：" two characters in, in
// 三号黑体, each followed by its names in the body's face, wrapped lines
// under the first character after the colon; kept on one page.
void WriteMinutesClosing(wp::Document& document, const DocumentRequest& request, const RunProfile& profile,
                         const gen::RunSeals&) {
  const std::vector<gen::AttendanceLine> lines = gen::AttendanceLines(request);
  // One empty line above the lists: under a note the first of the
  // template's two (13, 14); under the body its closing empty paragraph.
  const bool attachmentNote = !gen::AttachmentNoteFor(request.attachmentNames).empty();
  Para(document, kAttachmentNoteParagraph + 1).Delete();
  if (!attachmentNote) Para(document, kAttachmentNoteParagraph).Delete();
  const int first = kSignatureParagraph - (attachmentNote ? 1 : 2);
  if (lines.empty()) return;
  wp::ParagraphFormat format = Para(document, first).ParagraphFormat();
  format.SetAlignment(wp::wdAlignParagraphLeft);
  format.SetCharacterUnitRightIndent(0);
  format.SetCharacterUnitLeftIndent(5);
  format.SetCharacterUnitFirstLineIndent(-3);
  std::string text;
  for (size_t l = 0; l < lines.size(); ++l) text += (l ? "\r" : "") + lines[l].label + lines[l].names;
  Para(document, first).InsertBefore(text);
  for (size_t l = 0; l < lines.size(); ++l)
    Para(document, first + static_cast<int>(l)).Characters(0, 3).Font().SetNameFarEast(profile.htzt);
  KeepOnOnePage(document, first, first + static_cast<int>(lines.size()) - 1 + (request.note.empty() ? 0 : 1), false);
}

// For paper whose head is printed already (红头纸套印): the mark's text
// and the red lines (the separator, a letter's double lines) are left out,
// their shapes kept in place so that everything else stands where it would.
// What prints in red or blue is told by its colour: the colophon's black
// rules stay.
void LeaveOutPrintedHead(wp::Document& document) {
  auto coloured = [](int bgr) { return bgr != 0 && bgr != 0xFFFFFF; };
  for (int n = 1; n <= document.Shapes().Count(); ++n) {
    wp::Shape shape = document.Shapes().Item(n);
    if (shape.TextFrame().HasText() && coloured(shape.TextFrame().TextRange().Font().Color()))
      shape.TextFrame().TextRange().SetText("");
    else if (shape.Line().Visible() && coloured(shape.Line().ForeColor()))
      shape.Line().SetVisible(false);
  }
}

// A kind of document is its page layout and two steps of its own: the
// closing block, written at the signature paragraph before the attachment
// note and the body, and the head block above the title, written last.
// Everything else the run does is the same for every kind.
struct KindSteps {
  gen::Kind kind;
  // The kind's own layout; null: the profile's.
  const gen::PageLayout& (*layout)();
  void (*closing)(wp::Document&, const DocumentRequest&, const RunProfile&, const gen::RunSeals&);
  void (*head)(wp::Document&, const DocumentRequest&, const RunProfile&, const gen::PageLayout&, const HeadTexts&);
};

const KindSteps kKindSteps[] = {
    {gen::Kind::Document, nullptr, WriteDocumentClosing, WriteDocumentHead},
    {gen::Kind::Letter, gen::LetterLayout, WriteDocumentClosing, WriteLetterHead},
    {gen::Kind::Order, gen::OrderLayout, WriteOrderClosing, WriteOrderHead},
    {gen::Kind::Minutes, gen::MinutesLayout, WriteMinutesClosing, WriteMinutesHead},
};

const KindSteps& StepsOfKind(gen::Kind kind) {
  for (const KindSteps& steps : kKindSteps)
    if (steps.kind == kind) return steps;
  return kKindSteps[0];
}

}  // namespace

void GenerationHost::TrimBody(std::vector<std::string>& lines) { gen::TrimBodyLines(lines); }
bool GenerationHost::ConfirmRevision(const reg::Entry& holder, const std::string& requestedSerialUtf8) {
  Warn(reg::RevisionNotice(holder, requestedSerialUtf8));
  return true;
}
void GenerationHost::RunStopped(wp::Application&, wp::Document*) {}
bool GenerationHost::ConfirmWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) Warn(warning);
  return true;
}

namespace {

// A test hook: with VELLUMARK_STOP_AT=STEP in the environment the process
// kills itself (SIGKILL) when the run reaches STEP, or stops (SIGSTOP, to be
// continued) with STEP:stop, so that tests can interrupt a run between any
// two of its steps. The steps: before-number, after-pending-row, after-file,
// before-rename, before-issued, before-settings. Without the variable it
// does nothing.
void StopPoint(const char* step) {
  const char* wanted = std::getenv("VELLUMARK_STOP_AT");
  if (!wanted) return;
  const std::string w = wanted;
  if (w == step) ::raise(SIGKILL);
  if (w == std::string(step) + ":stop") ::raise(SIGSTOP);
}

// The register's part in one run: the pending row, then issued or failed.
class RunRegister {
 public:
  RunRegister(reg::Register* documentRegister, const std::string& profileName, const std::string& settingsPath)
      : register_(documentRegister), profile_(cp936::ToUtf8(profileName)), settingsPath_(settingsPath) {}

  bool IsRevision() const { return revisionOf_.has_value(); }

  // A failure of the database itself, in the system's words.
  template <typename Work>
  auto Guarded(Work work) {
    try {
      return work();
    } catch (const reg::DatabaseError& error) {
      throw VmError("发文登记库 " + register_->ShownName() + " 出错：" + JoinedSentence(error.what()) + "文档未生成。");
    }
  }

  // Before anything is stored or taken: a serial number that the register
  // already holds is refused, with the next free one offered, unless the
  // run has its document's title; the run then makes that document again
  // once the host confirms. False when the host declines.
  bool ClaimSerial(const DocumentRequest& request, GenerationHost& host) {
    if (!register_) return true;
    const std::string code = cp936::ToUtf8(request.agencyCode), year = cp936::ToUtf8(request.numberYear),
                      serial = cp936::ToUtf8(request.serialNumber);
    const std::optional<reg::Entry> holder = Guarded([&] { return register_->HolderOfSerial(code, year, serial); });
    if (!holder) return true;
    if (!reg::IsRevisionOf(*holder, cp936::ToUtf8(request.title)))
      throw VmError(reg::SerialTakenMessage(*holder, serial, Guarded([&] { return register_->NextSerial(code, year); })));
    if (!host.ConfirmRevision(*holder, serial)) return false;
    revisionOf_ = holder->id;
    return true;
  }

  // The barcode number the prefill derives the next one from: with a
  // server the register's latest for the authority, else the profile's.
  std::string LastBarcodeNumber(const std::string& storedGbk) {
    if (!register_ || !register_->IsShared()) return storedGbk;
    std::optional<std::string> last = Guarded([&] { return register_->LastBarcodeNumber(profile_); });
    return last ? cp936::FromUtf8(*last) : storedGbk;
  }

  // Step 3: takes the numbers and writes the pending row, in one short
  // transaction. "auto" becomes the next free serial number, never below
  // the serial the settings file stored for the code when the register
  // holds none of it (an emptied or replaced register): `notice` then says
  // so. A number already registered stops the run.
  void Reserve(DocumentRequest& request, const std::optional<BarcodeRecord>& barcode, std::string& notice) {
    if (!register_) return;
    const std::string code = cp936::ToUtf8(request.agencyCode), year = cp936::ToUtf8(request.numberYear);
    Guarded([&] {
      reg::Recording recording(*register_);
      if (request.serialNumber == reg::kAutoSerial && !code.empty() && !register_->HasSerials(code)) {
        const std::string stored = IniFile(settingsPath_).ReadString(profile::kSerialSection, request.agencyCode, "");
        if (const std::optional<std::string> next = profile::NextSerialNumber(stored); next && stored != "0") {
          request.serialNumber = *next;
          notice = "发文登记库 " + register_->ShownName() + " 中没有机关代字“" + code +
                   "”的登记，而设置文件记录的最近发文序号为 " + cp936::ToUtf8(stored) + "：从 " + cp936::ToUtf8(*next) +
                   " 号继续编号。若登记库被清空或更换，请找回原登记库。";
        }
      }
      request.serialNumber =
          cp936::FromUtf8(recording.TakeSerial(code, year, cp936::ToUtf8(request.serialNumber), revisionOf_));
      if (request.barcode && barcode) recording.CheckBarcodeNumber(profile_, cp936::ToUtf8(barcode->number));
      // A revision keeps its document's row: it is recorded once its
      // document stands (MarkIssued), and a failed revision leaves the row
      // as it was.
      if (revisionOf_) return;
      reg::Entry e = EntryOf(request, barcode);
      recording.ReserveAndCommit(e);
      rowId_ = e.id;
    });
    if (revisionOf_) revision_ = EntryOf(request, barcode);
  }

  // Step 5: the row becomes issued, with where its document stays.
  // A revision is recorded in its document's row here, in one short
  // transaction.
  void MarkIssued(const std::string& written) {
    if (!rowId_ && !revision_) return;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(written, ec);
    const std::string outputPath = ec ? written : absolute.string();
    if (revision_) {
      revision_->outputPath = outputPath;
      Guarded([&] {
        reg::Recording recording(*register_);
        if (revision_->barcodeNumber) recording.CheckBarcodeNumber(profile_, *revision_->barcodeNumber);
        recording.ReviseAndCommit(*revisionOf_, *revision_);
      });
    } else {
      Guarded([&] { register_->MarkIssued(*rowId_, outputPath); });
    }
    issued_ = true;
  }

  // The run stopped: the pending row becomes failed with the reason. When
  // even that cannot be written, the row stays pending and shows as
  // unfinished once this process is gone.
  void MarkFailed(const std::string& reason) noexcept {
    if (!rowId_ || issued_) return;
    try {
      register_->MarkFailed(*rowId_, reason);
    } catch (...) {
    }
  }

 private:
  reg::Entry EntryOf(const DocumentRequest& request, const std::optional<BarcodeRecord>& barcode) const {
    reg::Entry e;
    e.profile = profile_;
    e.agencyCode = cp936::ToUtf8(request.agencyCode);
    e.year = cp936::ToUtf8(request.numberYear);
    e.serial = cp936::ToUtf8(request.serialNumber);
    e.documentNumber =
        cp936::ToUtf8(gen::DocumentNumber(request.agencyCode, request.numberYear, request.serialNumber));
    e.title = cp936::ToUtf8(request.title);
    e.secrecy = cp936::ToUtf8(request.secrecyLevel);
    e.urgency = cp936::ToUtf8(request.urgency);
    e.mainRecipients = cp936::ToUtf8(request.mainRecipients);
    e.copyRecipients = cp936::ToUtf8(request.copyRecipients);
    e.copies = cp936::ToUtf8(request.copies);
    if (request.barcode && barcode) e.barcodeNumber = cp936::ToUtf8(barcode->number);
    e.requestJson = RequestFileJson(request, request.barcode && barcode ? &*barcode : nullptr);
    return e;
  }

  reg::Register* register_;
  std::string profile_;
  std::string settingsPath_;
  std::optional<long long> rowId_;
  bool issued_ = false;
  std::optional<long long> revisionOf_;
  std::optional<reg::Entry> revision_;  // the revision's particulars, until recorded
};

// The document made, steps 10-19, bottom-up. Returns the attachments that
// could not be read.
std::vector<UnreadAttachment> MakeDocument(wp::Application& app, std::optional<wp::Document>& document,
                                           const Session& session, const DocumentRequest& request,
                                           const RunProfile& profile, GenerationHost& host, const std::string& body,
                                           const std::string& secrecy, const std::string& urgency,
                                           const std::string& copyNumber, const gen::RunSeals& seals) {
  const std::string title = gen::TitleText(request.title);
  const std::string recipients = gen::MainRecipientsLine(request.mainRecipients);
  const std::string printingLine = gen::PrintingLine(profile.printingAuthority, request.printingDate);
  const KindSteps& steps = StepsOfKind(request.kind);
  const gen::PageLayout& layout = steps.layout ? steps.layout() : gen::LayoutForProfile(profile.bs);
  OpenNewDocument(app, session.templateFolder, profile, layout, document);
  const int markShape = PlaceBarcodePicture(app, *document, request.barcode, host, layout);
  WriteColophon(*document, request, printingLine, layout);
  // The note first, so that the attachments inserted below it pass none
  // of their formatting on to it.
  if (!request.note.empty()) Para(*document, kNoteParagraph).InsertBefore(gen::NoteParagraph(request.note));
  std::vector<UnreadAttachment> unread = WriteAttachmentPages(*document, request, profile, layout, session.fontNames.heiti,
                                                              kNoteParagraph + (request.note.empty() ? 0 : 1));
  steps.closing(*document, request, profile, seals);
  WriteAttachmentNote(*document, request);
  WriteBodyRecipientsTitle(*document, body, recipients, title, profile, layout);
  steps.head(*document, request, profile, layout,
             HeadTexts{secrecy, urgency, copyNumber, session.fontNames.heiti, markShape});
  if (profile.tyzd) LeaveOutPrintedHead(*document);
  if (!layout.colophonAtBottom && layout.colophonPrintingLine) LetColophonEmptyLinesGiveWay(*document, request);
  if (ColophonIsEmpty(request, layout)) LetEmptyColophonTakeNoRoom(*document);
  return unread;
}

// The reason a failed row keeps: the error's own message.
std::string FailureReason() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return OutOfMemoryMessage();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

GenerationOutcome RunGeneration(const Session& session, const DocumentRequest& original, GenerationHost& host,
                                const gen::CalendarDate& today, reg::Register* documentRegister,
                                DocumentRequest* finished) {
  DocumentRequest request = original;
  // A copy number that is not one to six digits stops the run before
  // anything is done.
  const std::string copyNumber = gen::CopyNumberText(request.copyNumber);
  // The preview's placeholder for a number not typed yet passes: the
  // window's field and request files hold digits only.
  if (request.kind == gen::Kind::Order && !gen::IsOrderNumber(request.orderNumber) &&
      request.orderNumber != cp936::FromUtf8(kPreviewSerialPlaceholderUtf8))
    throw VmError("令号应为1至6位数字，“" + cp936::ToUtf8(request.orderNumber) + "”不是。");
  // 1-3: secrecy marking, profile and serial number, no profile.
  const std::string secrecy = gen::SecrecyMarking(request.secrecyLevel, request.secrecyPeriod);
  if (const std::string unreadable = UnreadableSettingsMessage(session.settingsPath); !unreadable.empty())
    throw VmError(unreadable + "文档未生成。");
  IniFile settings(session.settingsPath);
  const RunProfile profile = ReadRunProfile(settings, session.fontNames);
  if (profile.IsUnset()) {
    host.ReportNoProfile();
    return GenerationOutcome::NoProfile;
  }
  if (const bool layout2012 = &gen::LayoutForProfile(profile.bs) == &gen::Gb2012Layout();
      !gen::IsLayoutUrgency(request.urgency, layout2012))
    throw VmError(gen::UrgencyRefusal(request.urgency, layout2012));
  const std::string urgency = gen::UrgencyMarking(request.urgency, request.secrecyPeriod);

  // Step 1: nothing is taken or written before everything is checked, the
  // barcode record's characters included, as the hand-off will start from it.
  std::optional<BarcodeRecord> barcodeToCheck;
  if (request.barcode) {
    barcodeToCheck = InitialBarcodeRecord(
        gen::MakeBarcodePrefill(request, profile.name, profile.printingAuthority, profile.tmbh, today),
        session.settingsPath);
    host.ApplyRequestBarcodeFields(*barcodeToCheck);
  }
  PreflightFindings preflight =
      PreflightRun(session, request, host, documentRegister, barcodeToCheck ? &*barcodeToCheck : nullptr);
  const gen::RunSeals seals = gen::ReadRunSeals(session, request, profile, preflight.errors);
  if (!preflight.errors.empty()) throw VmError(preflight.ErrorMessage());
  if (!preflight.warnings.empty() && !host.ConfirmWarnings(preflight.warnings)) return GenerationOutcome::Cancelled;

  // A registered number with its document's title makes that document
  // again, once the host confirms; with another title it is refused.
  RunRegister runRegister(documentRegister, profile.name, session.settingsPath);
  if (!runRegister.ClaimSerial(request, host)) return GenerationOutcome::Cancelled;

  // Step 2: the barcode hand-off, 4-6.
  if (request.barcode) {
    gen::BarcodePrefill prefill = gen::MakeBarcodePrefill(request, profile.name, profile.printingAuthority,
                                                          runRegister.LastBarcodeNumber(profile.tmbh), today);
    // The preflight warned about these texts' characters outside GBK and
    // the host went on: the clerk is not asked about them a second time.
    prefill.outsideGbkAccepted = true;
    if (!host.ConfirmBarcode(prefill)) return GenerationOutcome::BarcodeNotConfirmed;
  }

  // Step 3: the numbers taken, the pending row written.
  StopPoint("before-number");
  std::string numberNotice;
  runRegister.Reserve(request, host.ConfirmedBarcode(), numberNotice);
  if (!numberNotice.empty()) host.Warn(numberNotice);
  StopPoint("after-pending-row");

  // Step 4: 7-19, the document made and written.
  std::vector<UnreadAttachment> unread;
  bool written = false;
  try {
    // The trimmed lines live only until they are joined: a long body is not
    // held a further time while its pages are made.
    std::string body;
    {
      std::vector<std::string> bodyLines = request.bodyLines;
      host.TrimBody(bodyLines);
      body = gen::BodyText(bodyLines);
    }
    wp::Application app(session.opener);
    std::optional<wp::Document> document;
    try {
      unread = MakeDocument(app, document, session, request, profile, host, body, secrecy, urgency, copyNumber, seals);
    } catch (...) {
      // The error that stopped the run is the one reported.
      try {
        host.RunStopped(app, document ? &*document : nullptr);
      } catch (...) {
      }
      throw;
    }
    // 20: the document is written (shown, or saved beside its target).
    const std::string path = host.ShowDocument(app, *document);
    written = true;
    // Let go once written: the register needs it no more.
    document.reset();
    StopPoint("after-file");

    // Step 5: into place, then issued. Until the row is issued the file
    // that stood at the target can be put back.
    StopPoint("before-rename");
    host.PlaceDocument();
    StopPoint("before-issued");
    runRegister.MarkIssued(path);
    host.KeepDocument();
  } catch (...) {
    const std::string reason = FailureReason();
    if (written) host.DiscardDocument();
    runRegister.MarkFailed(reason);
    throw;
  }

  // Step 6: the numbers stored as the last ones. The document stands and is
  // registered: a settings file that cannot be written now is a warning.
  StopPoint("before-settings");
  // A revision keeps its old number: the settings' last number stays.
  if (host.StoresNumbers() && !runRegister.IsRevision()) {
    try {
      StoreSerialNumber(settings, request);
    } catch (const VmError& error) {
      host.Warn(std::string("公文已生成，但发文序号未能存入设置文件：") + error.what());
    }
  }
  std::erase_if(unread, [&](const UnreadAttachment& item) {
    return std::ranges::find(preflight.unopenedAttachmentSlots, item.slot) != preflight.unopenedAttachmentSlots.end();
  });
  if (!unread.empty()) host.Warn(UnreadAttachmentsWarning(unread));
  if (finished) *finished = request;
  return GenerationOutcome::Completed;
}

std::string UnreadAttachmentsWarning(const std::vector<UnreadAttachment>& unread) {
  if (unread.empty()) return "";
  std::string text = "以下附件未能读取，其附件页只有标题：";
  for (const auto& item : unread) {
    text += "\n附件" + std::to_string(item.slot) + "：" + cp936::ToUtf8(item.name) + "（" + item.path + "）：" +
            item.reason;
  }
  return text;
}
