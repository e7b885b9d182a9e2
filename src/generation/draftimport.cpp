#include "generation/draftimport.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "generation/datewording.h"
#include "generation/filelines.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/linetext.h"
#include "wordprocessor/wordprocessor.h"

namespace draft {
namespace {

// --- Reading ----------------------------------------------------------------

Alignment AlignmentOf(int wordAlignment) {
  switch (wordAlignment) {
    case wp::wdAlignParagraphLeft: return Alignment::Left;
    case wp::wdAlignParagraphCenter: return Alignment::Centre;
    case wp::wdAlignParagraphRight: return Alignment::Right;
    case wp::wdAlignParagraphJustify: return Alignment::Justified;
    case wp::wdAlignParagraphDistribute: return Alignment::Distributed;
    default: return Alignment::Unknown;
  }
}

Paragraph FormattedParagraph(const wp::Range& range) {
  Paragraph p;
  p.text = range.Text();
  if (!p.text.empty() && p.text.back() == '\r') p.text.pop_back();
  const wp::Font font = range.Font();
  const double size = font.Size();
  p.size = size == wp::wdUndefined ? 0 : size;
  p.bold = font.Bold();
  p.face = font.NameFarEast();
  const int colour = font.Color();
  p.colour = colour == wp::wdUndefined ? 0 : colour;
  const wp::ParagraphFormat format = range.ParagraphFormat();
  p.alignment = AlignmentOf(format.Alignment());
  const double indent = format.CharacterUnitFirstLineIndent();
  p.firstLineIndent = indent == wp::wdUndefined ? 0 : indent;
  return p;
}

// --- Characters -------------------------------------------------------------

using Text = std::u32string;

Text Decode(std::string_view gbk) { return cp936::DecodeUtf8(cp936::ToUtf8(gbk)); }
std::string Gbk(const Text& text) { return cp936::FromUtf8(cp936::EncodeUtf8(text)); }
std::string Utf8(const Text& text) { return cp936::EncodeUtf8(text); }

// Blanks: control characters, spaces of every width (a draft converted by
// LibreOffice from RTF can give its spaces as U+2006), the ideographic space.
bool IsBlank(char32_t c) {
  return c <= 32 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == U'　';
}
int DigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'０' && c <= U'９') return static_cast<int>(c - U'０');
  return -1;
}
int ChineseDigitValue(char32_t c) {
  static const Text kDigits = U"一二三四五六七八九";
  if (c == U'〇' || c == U'○' || c == U'零' || c == U'Ｏ') return 0;
  const size_t at = kDigits.find(c);
  return at == Text::npos ? -1 : static_cast<int>(at) + 1;
}

// Full-width digits as ASCII ones.
Text AsciiDigits(Text s) {
  for (char32_t& c : s)
    if (DigitValue(c) >= 0) c = U'0' + static_cast<char32_t>(DigitValue(c));
  return s;
}

// The placed lines that set a field of the request, not the ones skipped
// or only compared.
bool IsRequestField(const std::string& field) {
  return field != "mark" && field != "separator" && field != "authority";
}

Text Trim(const Text& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}
// Without any blank: the text as it reads, however it was spaced out.
Text Compact(const Text& s) {
  Text out;
  for (char32_t c : s)
    if (!IsBlank(c)) out.push_back(c);
  return out;
}
bool StartsWith(const Text& s, const Text& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool EndsWith(const Text& s, const Text& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
bool IsOneOf(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }
bool IsColon(char32_t c) { return c == U'：' || c == U':'; }

// The paragraph's lines joined: a soft line break and the blanks around it
// go, a space stays only between two Latin words.
Text JoinSoftBreaks(const Text& s) {
  Text out;
  size_t start = 0;
  for (;;) {
    const size_t brk = s.find(U'\v', start);
    Text part = s.substr(start, brk == Text::npos ? Text::npos : brk - start);
    if (start > 0) {
      while (!out.empty() && IsBlank(out.back())) out.pop_back();
      size_t lead = 0;
      while (lead < part.size() && IsBlank(part[lead])) ++lead;
      part.erase(0, lead);
      auto latin = [](char32_t c) { return c < 0x80 && std::isalnum(static_cast<int>(c)); };
      if (!out.empty() && !part.empty() && latin(out.back()) && latin(part.front())) out.push_back(U' ');
    }
    out += part;
    if (brk == Text::npos) break;
    start = brk + 1;
  }
  return out;
}

// Leading blanks in half characters: an ideographic space counts two, a tab four.
int LeadingBlanks(const Text& s) {
  int count = 0;
  for (char32_t c : s) {
    if (c == U'　') count += 2;
    else if (c == U'\t') count += 4;
    else if (IsBlank(c)) count += 1;
    else break;
  }
  return count;
}

// --- Recognisers on one line ------------------------------------------------

struct Date {
  int year = 0, month = 0, day = 0;
};

// A number of one or two Arabic digits, or 一 … 三十一 in Chinese numerals.
std::optional<int> SmallNumber(const Text& s) {
  if (s.empty() || s.size() > 3) return std::nullopt;
  if (std::all_of(s.begin(), s.end(), [](char32_t c) { return DigitValue(c) >= 0; })) {
    if (s.size() > 2) return std::nullopt;
    int n = 0;
    for (char32_t c : s) n = n * 10 + DigitValue(c);
    return n;
  }
  const size_t ten = s.find(U'十');
  if (ten == Text::npos) {
    if (s.size() != 1) return std::nullopt;
    const int d = ChineseDigitValue(s[0]);
    return d > 0 ? std::optional<int>(d) : std::nullopt;
  }
  int tens = 1, ones = 0;
  if (ten == 1) tens = ChineseDigitValue(s[0]);
  else if (ten != 0) return std::nullopt;
  if (ten + 1 < s.size()) {
    if (ten + 2 != s.size()) return std::nullopt;
    ones = ChineseDigitValue(s[ten + 1]);
  }
  if (tens <= 0 || ones < 0) return std::nullopt;
  return tens * 10 + ones;
}

// "2026年3月5日", "二〇二六年三月五日" (〇, ○ or 零 for zero) at `at` of a
// text without blanks; `end` is set after "日".
std::optional<Date> DateAt(const Text& s, size_t at, size_t* end = nullptr) {
  if (at + 4 >= s.size() || s[at + 4] != U'年') return std::nullopt;
  Date date;
  bool arabic = DigitValue(s[at]) >= 0;
  for (size_t i = at; i < at + 4; ++i) {
    const int d = arabic ? DigitValue(s[i]) : ChineseDigitValue(s[i]);
    if (d < 0) return std::nullopt;
    date.year = date.year * 10 + d;
  }
  const size_t month = s.find(U'月', at + 5);
  if (month == Text::npos) return std::nullopt;
  const size_t day = s.find(U'日', month + 1);
  if (day == Text::npos) return std::nullopt;
  const std::optional<int> m = SmallNumber(s.substr(at + 5, month - at - 5));
  const std::optional<int> d = SmallNumber(s.substr(month + 1, day - month - 1));
  if (!m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
  date.month = *m;
  date.day = *d;
  if (end) *end = day + 1;
  return date;
}

// The whole line a date.
std::optional<Date> DateLine(const Text& compact) {
  size_t end = 0;
  std::optional<Date> date = DateAt(compact, 0, &end);
  if (!date || end != compact.size()) return std::nullopt;
  return date;
}

// A date anywhere in the line, the first one.
std::optional<Date> FindDate(const Text& compact, size_t* start = nullptr) {
  for (size_t at = 0; at < compact.size(); ++at)
    if (std::optional<Date> date = DateAt(compact, at)) {
      if (start) *start = at;
      return date;
    }
  return std::nullopt;
}

struct DocumentNumber {
  Text agencyCode, year, serial;
  size_t start = 0, end = 0;  // in the spaced text
};

// "代字〔2026〕12号", also with [ ], ［ ], ( ) or （ ）, in a text whose blanks
// are single spaces: the agency code is the word in front of the bracket.
std::optional<DocumentNumber> FindDocumentNumber(const Text& s) {
  static const Text kOpen = U"〔[［(（", kClose = U"〕]］)）";
  for (size_t open = 0; open < s.size(); ++open) {
    const size_t kind = kOpen.find(s[open]);
    if (kind == Text::npos) continue;
    size_t i = open + 1;
    while (i < s.size() && s[i] == U' ') ++i;
    DocumentNumber n;
    while (i < s.size() && DigitValue(s[i]) >= 0) n.year.push_back(s[i++]);
    while (i < s.size() && s[i] == U' ') ++i;
    if (n.year.size() != 4 || i >= s.size() || s[i] != kClose[kind]) continue;
    ++i;
    while (i < s.size() && s[i] == U' ') ++i;
    while (i < s.size() && DigitValue(s[i]) >= 0) n.serial.push_back(s[i++]);
    while (i < s.size() && s[i] == U' ') ++i;
    if (n.serial.empty() || i >= s.size() || s[i] != U'号') continue;
    n.end = i + 1;
    size_t codeEnd = open;
    while (codeEnd > 0 && s[codeEnd - 1] == U' ') --codeEnd;
    size_t codeStart = codeEnd;
    while (codeStart > 0 && s[codeStart - 1] != U' ' && !IsColon(s[codeStart - 1])) --codeStart;
    n.agencyCode = s.substr(codeStart, codeEnd - codeStart);
    n.year = AsciiDigits(n.year);
    n.serial = AsciiDigits(n.serial);
    n.start = codeStart;
    if (n.agencyCode.empty()) continue;
    return n;
  }
  return std::nullopt;
}

// The text with each run of blanks as one space, trimmed.
Text Spaced(const Text& s) {
  Text out;
  for (char32_t c : Trim(s)) {
    if (IsBlank(c)) {
      if (out.empty() || out.back() != U' ') out.push_back(U' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Names separated by blanks, "、" or "，".
std::vector<Text> NameTokens(const Text& spaced) {
  std::vector<Text> names;
  Text name;
  for (char32_t c : spaced + U" ") {
    if (c == U' ' || c == U'、' || c == U'，' || c == U',') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name.push_back(c);
    }
  }
  return names;
}

const Text kSecrecyLevels[] = {U"绝密", U"机密", U"秘密"};
// The urgency markings of both layouts (the template's 急件 and 特急, the
// standard's 特急 and 加急), the ones the window offers.
const Text kUrgencies[] = {U"特急", U"加急", U"急件"};

bool IsUrgency(const Text& compact) {
  return std::find(std::begin(kUrgencies), std::end(kUrgencies), compact) != std::end(kUrgencies);
}

struct Secrecy {
  Text level, period, urgency;
};
// "秘密", "秘  密", "机密★5年", "绝密★长期", with an urgency after it on the same line.
std::optional<Secrecy> SecrecyLine(const Text& compact) {
  for (const Text& level : kSecrecyLevels) {
    if (!StartsWith(compact, level)) continue;
    Secrecy s{level, {}, {}};
    Text rest = compact.substr(level.size());
    for (const Text& urgency : kUrgencies)
      if (EndsWith(rest, urgency)) {
        s.urgency = urgency;
        rest.resize(rest.size() - urgency.size());
        break;
      }
    if (!rest.empty()) {
      if (!IsOneOf(rest[0], U"★☆*＊")) return std::nullopt;
      s.period = rest.substr(1);
      if (s.period.empty() || s.period.size() > 8) return std::nullopt;
    }
    return s;
  }
  return std::nullopt;
}

bool IsSeparatorLine(const Text& compact) {
  return compact.size() >= 3 && std::all_of(compact.begin(), compact.end(), [](char32_t c) {
           return IsOneOf(c, U"—－-─━_＿=＝═～~");
         });
}

bool IsColoured(int bgr) {
  const int r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return std::max({r, g, b}) >= 0x80 && std::max({r, g, b}) - std::min({r, g, b}) >= 0x60;
}

// Ends with a mark of a sentence or a clause: no title, name or heading of a
// list item does.
bool EndsSentence(const Text& compact) {
  return !compact.empty() && IsOneOf(compact.back(), U"。，；：:！？!?;,、");
}

// "1." "1．" "1、" "(1)" and the like in front of an attachment name.
size_t ItemNumberLength(const Text& s) {
  size_t i = 0;
  while (i < s.size() && DigitValue(s[i]) >= 0) ++i;
  if (i == 0 || i > 2 || i >= s.size() || !IsOneOf(s[i], U".．、")) return 0;
  return i + 1;
}

// --- The draft as lines -----------------------------------------------------

struct Line {
  int number = 0;   // from 1
  Text text;        // soft breaks joined, trimmed
  Text compact;     // without blanks
  int lead = 0;     // leading blanks, half characters
  const Paragraph* paragraph = nullptr;
  bool Blank() const { return compact.empty(); }
};

class Recogniser {
 public:
  Recogniser(const Draft& draft, const DocumentRequest& form, const ProfileNames& profile,
             const gen::CalendarDate& today)
      : draft_(draft), profile_(profile), today_(today) {
    result_.request = form;
    for (size_t i = 0; i < draft.paragraphs.size(); ++i) {
      Line line;
      line.number = static_cast<int>(i) + 1;
      line.paragraph = &draft.paragraphs[i];
      const Text joined = JoinSoftBreaks(Decode(draft.paragraphs[i].text));
      line.lead = LeadingBlanks(joined);
      line.text = Trim(joined);
      line.compact = Compact(line.text);
      lines_.push_back(std::move(line));
    }
    bodySize_ = CommonSize();
  }

  DraftImport Run() {
    const size_t bodyStart = RecogniseHeadTitleRecipients();
    const size_t colophonStart = RecogniseColophon(bodyStart);
    size_t bodyEnd = colophonStart;
    RecogniseSignature(bodyStart, colophonStart, &bodyEnd);
    bodyEnd = RecogniseAttachmentNote(bodyStart, bodyEnd);
    for (size_t i = bodyStart; i < bodyEnd; ++i)
      if (!lines_[i].Blank()) body_.push_back(i);
    // Whatever was not placed goes to the body where it stood: before it
    // when it came before it, after it when after.
    std::vector<size_t> before, after;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].Blank() || used_.count(i) || std::find(body_.begin(), body_.end(), i) != body_.end()) continue;
      (i < bodyStart ? before : after).push_back(i);
    }
    WarnUnplaced(before, "已放在正文开头");
    WarnUnplaced(after, "已放在正文末尾");
    std::vector<size_t> bodyLines = before;
    bodyLines.insert(bodyLines.end(), body_.begin(), body_.end());
    bodyLines.insert(bodyLines.end(), after.begin(), after.end());
    if (!bodyLines.empty()) {
      result_.request.bodyLines.clear();
      for (size_t i : bodyLines) {
        result_.request.bodyLines.push_back(Gbk(lines_[i].text));
        Place("body", lines_[i].text, i);
      }
    }
    std::stable_sort(result_.placed.begin(), result_.placed.end(),
                     [](const PlacedLine& a, const PlacedLine& b) { return a.line < b.line; });
    for (const PlacedLine& p : result_.placed)
      if (IsRequestField(p.field) &&
          std::find(result_.fields.begin(), result_.fields.end(), p.field) == result_.fields.end())
        result_.fields.push_back(p.field);
    std::stable_sort(warnings_.begin(), warnings_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [line, text] : warnings_) result_.warnings.push_back(std::move(text));
    return std::move(result_);
  }

 private:
  // --- Head, title, main recipients ---

  size_t RecogniseHeadTitleRecipients() {
    size_t i = NextText(0);
    bool secrecySeen = false, urgencySeen = false, numberSeen = false;
    for (; i < lines_.size(); i = NextText(i + 1)) {
      const Line& line = lines_[i];
      if (result_.request.copyNumber.empty() && !secrecySeen && !numberSeen && IsCopyNumberLine(line.compact)) {
        SetText("copyNumber", &DocumentRequest::copyNumber, AsciiDigits(line.compact), i);
      } else if (std::optional<Secrecy> s = secrecySeen ? std::nullopt : SecrecyLine(line.compact)) {
        secrecySeen = true;
        SetText("secrecyLevel", &DocumentRequest::secrecyLevel, s->level, i);
        SetText("secrecyPeriod", &DocumentRequest::secrecyPeriod, s->period, i);
        if (!s->urgency.empty()) {
          urgencySeen = true;
          SetText("urgency", &DocumentRequest::urgency, s->urgency, i);
        }
      } else if (!urgencySeen && IsUrgency(line.compact)) {
        urgencySeen = true;
        SetText("urgency", &DocumentRequest::urgency, line.compact, i);
      } else if (!numberSeen && IsMarkLine(i)) {
        Skip("mark", i);
      } else if (IsSeparatorLine(line.compact)) {
        Skip("separator", i);
      } else if (!numberSeen && RecogniseNumberAndSigners(&i)) {
        numberSeen = true;
      } else {
        break;
      }
    }
    if (i >= lines_.size()) return lines_.size();
    const size_t headEnd = i;

    std::optional<size_t> title = FindTitle(headEnd);
    if (!title) return headEnd;
    size_t last = *title;
    Text titleText = lines_[*title].text;
    if (*title + 1 < lines_.size() && IsSecondTitleLine(*title, *title + 1)) {
      last = *title + 1;
      titleText += lines_[last].text;
    }
    result_.request.title = Gbk(titleText);
    Place("title", lines_[*title].text, *title);
    if (last != *title) Place("title", lines_[last].text, last);

    const size_t next = NextText(last + 1);
    if (next < lines_.size() && IsRecipientsLine(next)) {
      Text recipients = lines_[next].text;
      recipients.pop_back();
      SetText("mainRecipients", &DocumentRequest::mainRecipients, Trim(recipients), next);
      return next + 1;
    }
    return last + 1;
  }

  static bool IsCopyNumberLine(const Text& compact) {
    return compact.size() == gen::kCopyNumberDigits &&
           std::all_of(compact.begin(), compact.end(), [](char32_t c) { return DigitValue(c) >= 0; });
  }

  // The mark: "…文件" (or any line) in red or in type larger than a title's;
  // in a draft without formatting, a "…文件" line that is no title.
  bool IsMarkLine(size_t i) const {
    const Line& line = lines_[i];
    const Paragraph& p = *line.paragraph;
    const bool striking = IsColoured(p.colour) || p.size > 24;
    if (EndsWith(line.compact, U"文件")) return striking || !StartsWith(line.compact, U"关于");
    return striking && line.compact.size() <= 30 && !EndsSentence(line.compact);
  }

  // The document number, alone or on the lines of the signers: "签发人："
  // and names, the names of the next lines, the number opening the last.
  bool RecogniseNumberAndSigners(size_t* at) {
    const size_t first = *at;
    const Text spaced = Spaced(lines_[first].text);
    const size_t label = spaced.find(U"签发人");
    std::optional<DocumentNumber> number = FindDocumentNumber(spaced);
    if (label == Text::npos) {
      if (!number || number->start != 0 || !Trim(spaced.substr(number->end)).empty()) return false;
      SetNumber(*number, first);
      return true;
    }
    std::vector<Text> names;
    size_t afterLabel = label + 3;
    if (afterLabel < spaced.size() && IsColon(spaced[afterLabel])) ++afterLabel;
    auto take = [&](const Text& part) {
      for (const Text& name : NameTokens(part)) names.push_back(name);
    };
    size_t i = first;
    if (number && number->end <= label) {
      take(spaced.substr(afterLabel));
    } else {
      take(spaced.substr(afterLabel));
      number.reset();
      // The names go on over the next lines until the one the number opens.
      for (size_t next = first + 1; next < lines_.size() && next <= first + 4; ++next) {
        const Text s = Spaced(lines_[next].text);
        if (s.empty()) break;
        if (std::optional<DocumentNumber> n = FindDocumentNumber(s)) {
          number = n;
          take(s.substr(n->end));
          i = next;
          break;
        }
        std::vector<Text> more = NameTokens(s);
        if (more.empty() || std::any_of(more.begin(), more.end(), [](const Text& t) { return t.size() > 6; })) break;
        names.insert(names.end(), more.begin(), more.end());
        i = next;
      }
    }
    if (names.empty() && !number) return false;
    if (number) SetNumber(*number, i);
    result_.request.signers.clear();
    for (const Text& name : names) result_.request.signers.push_back(Gbk(name));
    Text shown;
    for (const Text& name : names) shown += (shown.empty() ? U"" : U"、") + name;
    Place("signers", shown, first);
    for (size_t k = first + 1; k <= i; ++k) Used(k);
    *at = i;
    return true;
  }

  void SetNumber(const DocumentNumber& n, size_t i) {
    SetText("agencyCode", &DocumentRequest::agencyCode, n.agencyCode, i);
    SetText("numberYear", &DocumentRequest::numberYear, n.year, i);
    SetText("serialNumber", &DocumentRequest::serialNumber, n.serial, i);
  }

  bool Prominent(size_t i) const {
    if (!draft_.formatted) return false;
    const Paragraph& p = *lines_[i].paragraph;
    return p.alignment == Alignment::Centre || p.bold || (bodySize_ > 0 && p.size >= bodySize_ + 2);
  }

  bool TitleLike(size_t i) const {
    const Text& c = lines_[i].compact;
    return !c.empty() && c.size() <= 60 && !EndsSentence(c) && !DateLine(c);
  }

  // The centred or first prominent line; without formatting, the first line.
  std::optional<size_t> FindTitle(size_t from) const {
    if (draft_.formatted) {
      size_t i = from;
      for (int seen = 0; seen < 3 && i < lines_.size() && !IsRecipientsLine(i); ++seen, i = NextText(i + 1))
        if (Prominent(i) && TitleLike(i)) return i;
    }
    if (TitleLike(from) && !IsRecipientsLine(from)) return from;
    return std::nullopt;
  }

  bool IsSecondTitleLine(size_t first, size_t second) const {
    const Line& line = lines_[second];
    if (line.Blank() || !TitleLike(second) || IsRecipientsLine(second)) return false;
    if (draft_.formatted && Prominent(first)) {
      const Paragraph &a = *lines_[first].paragraph, &b = *line.paragraph;
      return Prominent(second) && a.alignment == b.alignment && a.size == b.size && a.bold == b.bold;
    }
    // Without formatting: only when the main recipients follow it.
    const size_t next = NextText(second + 1);
    return next < lines_.size() && IsRecipientsLine(next);
  }

  bool IsRecipientsLine(size_t i) const {
    const Line& line = lines_[i];
    if (line.compact.size() < 2 || !IsColon(line.compact.back()) || line.compact.size() > 100) return false;
    if (line.compact.find(U'。') != Text::npos || line.lead >= 4) return false;
    return !(draft_.formatted && line.paragraph->firstLineIndent >= 1.5);
  }

  // --- Colophon, signature, note ---

  // From the end: the copies line, the printing line, "抄送：" and rules.
  size_t RecogniseColophon(size_t bodyStart) {
    size_t end = lines_.size();
    while (end > bodyStart) {
      const size_t i = end - 1;
      const Line& line = lines_[i];
      if (line.Blank()) {
        --end;
        continue;
      }
      const Text& c = line.compact;
      if (IsSeparatorLine(c)) {
        Skip("separator", i);
      } else if (c.size() > 5 && IsOneOf(c.front(), U"（(") && IsOneOf(c.back(), U"）)") &&
                 c.compare(1, 2, U"共印") == 0 && c[c.size() - 2] == U'份' &&
                 std::all_of(c.begin() + 3, c.end() - 2, [](char32_t d) { return DigitValue(d) >= 0; })) {
        SetText("copies", &DocumentRequest::copies, AsciiDigits(c.substr(3, c.size() - 5)), i);
      } else if (EndsWith(c, U"印发") && FindDate(c)) {
        size_t at = 0;
        const Date date = *FindDate(c, &at);
        const std::string printing =
            gen::MakeDateDefaults(gen::CalendarDate{date.year, date.month, date.day}).printingDate;
        result_.request.printingDate = printing;
        Place("printingDate", Decode(printing), i);
        const Text authority = c.substr(0, at);
        if (!profile_.printingAuthority.empty() && !authority.empty() &&
            authority != Compact(Decode(profile_.printingAuthority)))
          Warn(i, "印发机关“" + Utf8(authority) + "”与当前发文机关设置的印发机关“" +
               cp936::ToUtf8(profile_.printingAuthority) + "”不同，生成时印为后者。");
      } else if (c.size() > 3 && StartsWith(c, U"抄送") && IsColon(c[2])) {
        Text text = line.text.substr(line.text.find_first_of(U"：:") + 1);
        text = Trim(text);
        while (!text.empty() && IsOneOf(text.back(), U"。.")) text.pop_back();
        SetText("copyRecipients", &DocumentRequest::copyRecipients, Trim(text), i);
      } else {
        break;
      }
      --end;
    }
    return end;
  }

  bool AuthorityLike(size_t i) const {
    const Line& line = lines_[i];
    const Text& c = line.compact;
    if (c.size() < 2 || c.size() > 40 || EndsSentence(c) || DateLine(c)) return false;
    if (StartsWith(c, U"附件") || ItemNumberLength(c) || c.find_first_of(U"。；：:") != Text::npos) return false;
    return !IsOneOf(c.front(), U"（(一二三四五六七八九十");
  }
  // Set towards the right: aligned right, or pushed there by blanks.
  bool PlacedRight(size_t i) const {
    const Alignment a = lines_[i].paragraph->alignment;
    return a == Alignment::Right || a == Alignment::Centre || a == Alignment::Distributed || lines_[i].lead >= 8;
  }

  // The date of writing with the authority (or authorities) right above it,
  // the note "（…）" under it. What stands between them and the colophon
  // (attachment pages) is left to the body's end.
  void RecogniseSignature(size_t bodyStart, size_t colophonStart, size_t* bodyEnd) {
    for (size_t d = bodyStart; d < colophonStart; ++d) {
      const std::optional<Date> date = DateLine(lines_[d].compact);
      if (!date) continue;
      const bool byAuthority = d > bodyStart && AuthorityLike(d - 1);
      if (!byAuthority && !PlacedRight(d)) continue;
      SetDate(*date, d);
      size_t top = d;
      if (byAuthority) {
        top = d - 1;
        while (top > bodyStart && AuthorityLike(top - 1) && PlacedRight(top - 1) && PlacedRight(top)) --top;
        std::vector<Text> authorities;
        for (size_t k = top; k < d; ++k) authorities.push_back(lines_[k].text);
        Place("authority", authorities.front(), top);
        result_.request.jointAuthorities.clear();
        for (size_t k = 1; k < authorities.size(); ++k) {
          result_.request.jointAuthorities.push_back(Gbk(authorities[k]));
          Place("jointAuthorities", authorities[k], top + k);
        }
        if (!profile_.authority.empty() && Compact(authorities.front()) != Compact(Decode(profile_.authority)))
          Warn(top, "落款“" + Utf8(authorities.front()) + "”与当前发文机关“" + cp936::ToUtf8(profile_.authority) +
               "”不同，生成时落款为后者；如需改为前者，请在系统设置中选择该发文机关。");
      }
      *bodyEnd = top;
      const size_t next = NextText(d + 1);
      if (next < colophonStart) {
        const Text& c = lines_[next].compact;
        if (c.size() >= 3 && IsOneOf(c.front(), U"（(") && IsOneOf(c.back(), U"）)")) {
          const Text& t = lines_[next].text;
          SetText("note", &DocumentRequest::note, Trim(t.substr(1, t.size() - 2)), next);
        }
      }
      return;
    }
  }

  void SetDate(const Date& date, size_t i) {
    DocumentRequest& r = result_.request;
    r.dateYear = ChineseYearText(date.year);
    r.dateMonth = ChineseMonthText(date.month);
    r.dateDay = ChineseDayText(date.day);
    r.dateYearIndex = gen::YearBoxPosition(r.dateYear, today_.year);
    r.dateMonthIndex = gen::MonthBoxPosition(r.dateMonth);
    r.dateDayIndex = gen::DayBoxPosition(r.dateDay);
    Place("dateYear", Decode(r.dateYear), i);
    Place("dateMonth", Decode(r.dateMonth), i);
    Place("dateDay", Decode(r.dateDay), i);
  }

  // "附件：1.名称" and the next numbers, each name with its wrapped lines,
  // right before the signature. Returns where the body ends.
  size_t RecogniseAttachmentNote(size_t bodyStart, size_t end) {
    size_t note = end;
    for (size_t i = end; i > bodyStart; --i) {
      const Text& c = lines_[i - 1].compact;
      if (c.size() >= 3 && StartsWith(c, U"附件") && IsColon(c[2])) {
        note = i - 1;
        break;
      }
    }
    if (note == end) return end;
    for (size_t i = note + 1; i < end; ++i) {
      const Text& c = lines_[i].compact;
      if (!c.empty() && !ItemNumberLength(c) && EndsSentence(c)) return end;
    }
    std::vector<Text> names;
    std::vector<size_t> from;
    for (size_t i = note; i < end; ++i) {
      Text t = lines_[i].text;
      if (i == note) t = Trim(t.substr(t.find_first_of(U"：:") + 1));
      if (t.empty()) continue;
      if (const size_t n = ItemNumberLength(t)) {
        names.push_back(Trim(t.substr(n)));
        from.push_back(i);
      } else if (names.empty()) {
        names.push_back(t);
        from.push_back(i);
      } else {
        names.back() += t;
        Used(i);
      }
    }
    if (names.empty()) return end;
    DocumentRequest& r = result_.request;
    r.attachmentNames.clear();
    for (size_t k = 0; k < names.size(); ++k) {
      r.attachmentNames.push_back(Gbk(names[k]));
      Place("attachmentNames", names[k], from[k]);
    }
    Used(note);
    // Files chosen for slots that the draft does not list would stand
    // without a name.
    bool cleared = false;
    for (size_t k = names.size(); k < r.attachmentPaths.size(); ++k) {
      cleared = cleared || !r.attachmentPaths[k].empty();
      r.attachmentPaths[k].clear();
    }
    if (cleared) Warn(note, "草稿列出的附件少于表单中选好文件的附件，多出的附件文件已去掉。");
    return note;
  }

  // --- Bookkeeping ---

  size_t NextText(size_t from) const {
    while (from < lines_.size() && lines_[from].Blank()) ++from;
    return from;
  }

  double CommonSize() const {
    std::map<double, size_t> counts;
    for (const Line& line : lines_)
      if (!line.Blank() && line.paragraph->size > 0) counts[line.paragraph->size] += line.compact.size();
    double best = 0;
    size_t most = 0;
    for (const auto& [size, count] : counts)
      if (count > most) best = size, most = count;
    return best;
  }

  void SetText(const char* field, std::string DocumentRequest::*member, const Text& value, size_t i) {
    result_.request.*member = Gbk(value);
    Place(field, value, i);
  }
  void Place(const char* field, const Text& value, size_t i) {
    result_.placed.push_back(PlacedLine{field, Utf8(value), lines_[i].number, Utf8(lines_[i].text)});
    used_.insert(i);
  }
  void Skip(const char* what, size_t i) {
    result_.placed.push_back(PlacedLine{what, "", lines_[i].number, Utf8(lines_[i].text)});
    used_.insert(i);
  }
  void Used(size_t i) { used_.insert(i); }
  void Warn(size_t i, std::string text) { warnings_.emplace_back(i, std::move(text)); }

  void WarnUnplaced(const std::vector<size_t>& lines, const char* where) {
    if (lines.empty()) return;
    const Line& first = lines_[lines.front()];
    if (lines.size() == 1) {
      Warn(lines.front(), "第" + std::to_string(first.number) + "行“" + Utf8(first.text) + "”未能识别为公文的哪一部分，" + where + "。");
    } else {
      Warn(lines.front(), "第" + std::to_string(first.number) + "行起的" + std::to_string(lines.size()) + "段（“" +
           Utf8(first.text.substr(0, 20)) + "”…）未能识别为公文的哪一部分，" + where + "。");
    }
  }

  const Draft& draft_;
  ProfileNames profile_;
  gen::CalendarDate today_;
  std::vector<Line> lines_;
  double bodySize_ = 0;
  std::vector<size_t> body_;
  std::vector<std::pair<size_t, std::string>> warnings_;  // by the line they are about
  std::set<size_t> used_;
  DraftImport result_;
};

}  // namespace

Draft ReadDraft(const std::string& path) {
  Draft draft;
  if (IsTextFileName(path)) {
    for (std::string& line : ReadTextFileLines(path)) draft.paragraphs.push_back(Paragraph{std::move(line)});
  } else {
    draft.formatted = true;
    ReadDocument(path, [&](const wp::Document& document) {
      const wp::Paragraphs all = document.Paragraphs();
      const int count = all.Count();
      draft.paragraphs.reserve(static_cast<size_t>(count));
      for (int i = 1; i <= count; ++i) draft.paragraphs.push_back(FormattedParagraph(all.Item(i).Range()));
    });
  }
  const bool hasText = std::any_of(draft.paragraphs.begin(), draft.paragraphs.end(),
                                   [](const Paragraph& p) { return !TrimControlChars(p.text).empty(); });
  if (!hasText) throw VmError(CannotOpenFileMessage(path, "The file holds no text to import."));
  return draft;
}

DraftImport RecogniseDraft(const Draft& draft, const DocumentRequest& form, const ProfileNames& profile,
                           const gen::CalendarDate& today) {
  return Recogniser(draft, form, profile, today).Run();
}

std::string FieldLabel(const std::string& field) {
  static const std::map<std::string, std::string> kLabels = {
      {"copyNumber", "份号"},
      {"secrecyLevel", "密级"},
      {"secrecyPeriod", "保密期限"},
      {"urgency", "紧急程度"},
      {"mark", "发文机关标志（不导入）"},
      {"separator", "分隔线（不导入）"},
      {"agencyCode", "机关代字"},
      {"numberYear", "发文年份"},
      {"serialNumber", "发文序号"},
      {"signers", "签发人"},
      {"title", "公文标题"},
      {"mainRecipients", "主送单位"},
      {"body", "正文"},
      {"attachmentNames", "附件"},
      {"authority", "落款（发文机关）"},
      {"jointAuthorities", "联合发文机关"},
      {"dateYear", "成文日期：年"},
      {"dateMonth", "成文日期：月"},
      {"dateDay", "成文日期：日"},
      {"note", "附注"},
      {"copyRecipients", "抄送单位"},
      {"printingDate", "印发日期"},
      {"copies", "印发份数"},
  };
  const auto found = kLabels.find(field);
  return found == kLabels.end() ? field : found->second;
}

}  // namespace draft
