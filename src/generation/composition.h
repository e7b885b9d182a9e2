#pragma once
// The texts that a generation run composes from the document request and
// the active profile before it writes them into the new document. Every
// text is code page 936 bytes, and every length counts bytes (a Chinese
// character is 2 bytes). CR is "\r"; CR LF is "\r\n".
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/barcoderecord.h"

struct DocumentRequest;

namespace gen {

// --- Head block ---------------------------------------------------------

// Whether a value is empty or one of the items of the main window's
// secrecy-level box (秘密, 机密, 绝密) or urgency box in any layout (急件,
// 特急, 加急): the markings know no other value.
bool IsWindowSecrecyLevel(std::string_view level);
bool IsWindowUrgency(std::string_view urgency);
// The urgency words a layout offers (code page 936): the GB/T 9704-2012
// layout the standard's 特急 and 加急, the template's own layout its 急件
// and 特急.
const std::vector<std::string>& UrgencyItems(bool layout2012);
// Whether the urgency is empty or one of the layout's words.
bool IsLayoutUrgency(std::string_view urgency, bool layout2012);
// The refusal of an urgency the layout does not offer (UTF-8).
std::string UrgencyRefusal(std::string_view urgencyGbk, bool layout2012);

// "秘密★1年" when a period is given; else "秘  密", "机  密", "绝  密" for
// the three levels and nothing for any other level.
std::string SecrecyMarking(std::string_view level, std::string_view period);
// "急件"/"特急"/"加急" when a period is given, "急  件"/"特  急"/"加  急"
// when not; nothing for any other urgency.
std::string UrgencyMarking(std::string_view urgency, std::string_view period);
// agency code, "〔", year, "〕", serial number, "号".
std::string DocumentNumber(std::string_view agencyCode, std::string_view year, std::string_view serial);
// The name a shown document goes by: its document number (when it has an
// agency code or serial number) and its title without surrounding blanks,
// either alone when the other is missing, else "公文". Never its first
// line, which may be the copy number or a marking. GBK.
std::string ShownDocumentName(std::string_view title, std::string_view agencyCode, std::string_view year,
                              std::string_view serial);
// The copy number as printed: six digits, a shorter number padded with
// leading zeros; nothing for an empty number. Fails with
// CopyNumberRefusal when the text is not one to six digits.
std::string CopyNumberText(std::string_view typed);
bool IsCopyNumber(std::string_view typed);
// Whether the text is digits 0-9 only (or empty): what the year, serial
// number and copies fields hold.
bool IsDigits(std::string_view text);
// "份号应为1至6位数字，“…”不是。" (UTF-8).
std::string CopyNumberRefusal(std::string_view typedGbk);
// The warning when a secret document carries no copy number (UTF-8).
inline constexpr const char* kCopyNumberMissingWarning = "涉密公文应当标注份号";
inline constexpr size_t kCopyNumberDigits = 6;

// A name without the blanks (spaces, tabs, ideographic spaces) around it.
std::string TrimmedName(std::string_view name);
// The signers as typed in one field: the names between the separators
// "、", without the blanks around them; empty names left out.
std::vector<std::string> SignerNames(std::string_view typed);
inline constexpr const char* kSignerSeparator = "、";

// The document-number line of a document with signers: "签发人：" and the
// names stand at the right, ending one character from the right edge, two
// names a line, the names of the following lines under those of the first;
// the document number opens the last of these lines, indented one
// character (GB/T 9704-2012 7.2.5, 7.2.6).
struct SignerLine {
  // [document number] TAB ["签发人："] name [TAB name].
  std::string text;
  // The names' places in the text: first character (from 0) and count, as
  // the word processor counts characters.
  std::vector<std::pair<size_t, size_t>> names;
};
struct SignerBlock {
  std::vector<SignerLine> lines;
  // Tab stops in characters from the line's left edge: the first line's
  // "签发人：", the first name of each following line, the second name of
  // every line (0 when every line has one name).
  double labelAt = 0, firstNameAt = 0, secondNameAt = 0;
};
// `lineCharacters`: the characters that fill a line of the type area.
SignerBlock SignerLines(const std::vector<std::string>& signers, std::string_view documentNumber,
                        double lineCharacters);
// A name's width in characters: a Chinese character 1, an ASCII one ½.
double TextWidthCharacters(std::string_view gbk);
// The printed width of a line of text in characters: a Chinese character
// takes one, an ASCII character (a date's digit, set half-width) a half,
// and the word processor sets a fifth of a character between Chinese text
// and a run of ASCII characters (2026年12月16日 prints 8 characters wide).
double PrintedWidthCharacters(std::string_view gbk);

// The mark of authorities issuing jointly (GB/T 9704-2012 7.2.4): their
// names stacked, each spread over the mark's width less "文件" and a
// character, "文件" once at their right, centred on the stack. Points;
// places from the type area's left edge, "文件"'s box top below the names'
// box top.
struct JointMark {
  double linePitch = 0;  // from one name's line to the next
  double namesWidth = 0, namesLeft = 0;
  double wenjianWidth = 0, wenjianLeft = 0, wenjianBelowTop = 0;
};
JointMark JointMarkPlaces(double markWidth, int fontSize, int scalingPercent, size_t authorities,
                          double typeAreaWidth);
// The character scaling (percent) of one authority's name in the stacked
// mark: the profile's, or less for a name too long for the names' width,
// so that it stays on one line, its characters narrower and as tall.
int JointNameScaling(std::string_view nameGbk, double namesWidth, int fontSize, int scalingPercent);
// How much taller the mark grows with `others` authorities beside the
// profile's: one line pitch for each.
double JointMarkGrowth(int fontSize, size_t others);

// The profile name followed by "文件".
std::string IssuingAuthorityMark(std::string_view profileName);
// The mark text box's width in points: millimetres × 10000 ÷ 3527.
double MarkWidthPoints(int millimetres);
// The separator line's weight for an index of the thickness list:
// (12 − index) × 0.25 points, passed as computed outside 0 to 12.
double SeparatorWeightPoints(int index);
// Colour of the mark and the line when the profile asks for blue.
inline constexpr int kBlueColour = 10040115;

// --- Main body ----------------------------------------------------------

// The texts with their placeholders: an empty text (and only an empty one)
// becomes "[此处输入文件标题]", "[此处输入主送机关]", "[此处输入正文内容]".
std::string TitleText(std::string_view title);
// The lines a title is printed in when it does not fit on one line of
// `lineCharacters` (printed widths, PrintedWidthCharacters) — GB/T
// 9704-2012 7.3.1: words whole, lines balanced, set as a trapezoid whose
// upper lines are not shorter than the lines below. As few lines as fit;
// among the ways to break, the one whose lines are most nearly equal,
// a break that keeps words whole (before "的" and the document kind at the
// end, after "关于", after "、" and the joining words 和/及/与, after "的")
// costing less than one between two other characters. Never inside a run
// of digits or Latin letters, never before a closing or after an opening
// mark, no line of one or two characters. The title alone when it fits or
// cannot be broken so (a run of Latin wider than the line).
std::vector<std::string> TitleLines(std::string_view titleGbk, double lineCharacters);
// The recipients' line ends in "：", one typed by the clerk included.
std::string MainRecipientsLine(std::string_view recipients);
// The body lines joined by CR LF (no break after the last line).
std::string BodyText(const std::vector<std::string>& lines);

// The body-line trimming: each line without the characters of code 32 or
// less at both ends (TrimControlChars).
void TrimBodyLines(std::vector<std::string>& lines);

// The date of the signature block: the date wording of the three boxes.
std::string SignatureDate(std::string_view year, std::string_view month, std::string_view day);

// The signature block set by paragraph rules, each line right-aligned
// with a right indent in characters of the body's line (28 to the line):
// - authorities shorter than the date: every line two characters in
//   from the right (右空二字);
// - otherwise the date four characters in (右空四字), and each authority
//   centred on one axis, a character left of the date's centre: its line
//   begins ⌊date ÷ 2⌋ + ⌊authority ÷ 2⌋ half characters left of the 46th
//   (lengths in bytes, so half characters). An authority too long to
//   stand on the axis with a character to spare at the right is
//   condensed (narrower characters, as tall) to fit there, rather than
//   broken at the left edge.
struct SignatureLine {
  double rightIndent = 0;    // characters
  int scalingPercent = 100;  // below 100: condensed
};
struct SignatureLayout {
  bool rightAligned = false;  // 右空二字 for every line
  std::vector<SignatureLine> authorities;
  SignatureLine date;
};
SignatureLayout SignatureBlock(const std::vector<std::string>& authorities, std::string_view date);
inline constexpr double kSignatureLineCharacters = 28;

// The attachment note (GB/T 9704-2012 7.3.4), one paragraph a line, set by
// hanging indents: "附件：" two characters in, a long name's next line
// under its first character, and with several attachments the numbers
// "2.", "3." under "1." (three characters further in). The numbers with
// their full stop are the characters to set half a character wide each.
struct AttachmentNoteLine {
  std::string text;
  double leftIndent = 0, firstLineIndent = 0;  // characters; the first line's relative to the left indent
  size_t numberAt = 0, numberLength = 0;       // characters of the line (a Chinese character is one)
};
std::vector<AttachmentNoteLine> AttachmentNoteFor(const std::vector<std::string>& names);

// The note without one pair of brackets around it, full- or half-width;
// the note as it is when it is not enclosed.
std::string_view NoteWithoutBrackets(std::string_view note);
// "    （", the note without its own brackets, "）" and CR; nothing for an
// empty note.
std::string NoteParagraph(std::string_view note);

// --- Colophon -----------------------------------------------------------

// The printing authority, a tab, and the printing-date text: the line's
// paragraph sets the date at a right tab stop on its right end.
std::string PrintingLine(std::string_view authority, std::string_view printingDate);
// CR, "（共印", the number, "份）"; nothing for an empty number.
std::string CopiesLine(std::string_view copies);
// "抄送：", the recipients, "。"; nothing for empty recipients.
// "抄送：…。", a full stop typed by the clerk included.
std::string CopyToLine(std::string_view recipients);

// --- Attachment pages ---------------------------------------------------

// "附件", the slot number, "：", the name and CR.
std::string AttachmentHeading(int slot, std::string_view name);
// The first line of an attachment on a page of its own: "附件" and, when
// the note lists more than one attachment, the slot number, then CR.
std::string OwnPageAttachmentHeading(int slot, size_t attachmentCount);

// --- Barcode ------------------------------------------------------------

// The kind of document named at the end of the title ("通知", "函", ...),
// or nothing.
std::string DocumentKind(std::string_view title);

// The date of writing as eight digits for the barcode: the year from the
// year wording when that gives four digits and "年" ("0000" otherwise), the
// month and day box positions plus one as two digits each ("00" for a typed
// month or day).
std::string BarcodeDateDigits(std::string_view yearText, int monthIndex, int dayIndex);

// A calendar day.
struct CalendarDate {
  int year = 0, month = 0, day = 0;
};
// Today's date on the local clock.
CalendarDate LocalToday();
// "yyyymmdd".
std::string EightDigitDate(const CalendarDate& date);

// The twelve texts the barcode window receives (barcode/barcoderecord.h).
using ::BarcodePrefill;
// `profileName`, `printingAuthority` and `lastBarcodeNumber` are the
// profile's `fwjg`, `name` and `tmbh`. Fails as NextBarcodeNumber does.
BarcodePrefill MakeBarcodePrefill(const DocumentRequest& request, std::string_view profileName,
                                  std::string_view printingAuthority, std::string_view lastBarcodeNumber,
                                  const CalendarDate& today);

// --- Date defaults of the main window ------------------------------------

// The values the main window's date boxes and hidden fields start with on a
// given day: the year of the document number, the printing-date text (one
// space for each of month and day that has one digit, then year, "年",
// month, "月", day, "日印发", 18 bytes), the year box's items, and the three
// date boxes' texts and item positions.
struct DateDefaults {
  std::string numberYear;                // "2026"
  std::string printingDate;              // " 2026年3月12日印发"
  std::vector<std::string> yearItems;    // "二○○七年" … next year
  std::string yearText, monthText, dayText;
  int yearIndex = -1, monthIndex = -1, dayIndex = -1;
};
DateDefaults MakeDateDefaults(const CalendarDate& today);
// The year box offers 2007 to the year after the current one; a clock set
// before 2007 starts the items at its own year, so that it finds it.
inline constexpr int kFirstYearItem = 2007;
int FirstYearItem(int currentYear);
// The position of a text among the date boxes' items, -1 when it is not one.
int YearBoxPosition(std::string_view text, int currentYear);
int MonthBoxPosition(std::string_view text);
int DayBoxPosition(std::string_view text);

}  // namespace gen
