#include "generation/composition.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <map>

#include "generation/datewording.h"
#include "generation/documentrequest.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/linetext.h"

using namespace cp936::literals;

namespace gen {
namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string TwoDigits(int n) {
  std::string text = std::to_string(n);
  return n >= 0 && n < 10 ? "0" + text : text;
}

}  // namespace

bool IsWindowSecrecyLevel(std::string_view level) {
  return level.empty() || level == "秘密"_cp936 || level == "机密"_cp936 || level == "绝密"_cp936;
}

bool IsWindowUrgency(std::string_view urgency) {
  return IsLayoutUrgency(urgency, false) || IsLayoutUrgency(urgency, true);
}

const std::vector<std::string>& UrgencyItems(bool layout2012) {
  // Documents in the standard's layout are marked 特急 or 加急 (GB/T
  // 9704-2012 7.2.4; telegrams, which the program does not make, also 特提
  // and 平急).
  static const std::vector<std::string> standard = {"特急"_cp936, "加急"_cp936};
  static const std::vector<std::string> templateOwn = {"急件"_cp936, "特急"_cp936};
  return layout2012 ? standard : templateOwn;
}

bool IsLayoutUrgency(std::string_view urgency, bool layout2012) {
  const auto& items = UrgencyItems(layout2012);
  return urgency.empty() || std::find(items.begin(), items.end(), urgency) != items.end();
}

std::string UrgencyRefusal(std::string_view urgencyGbk, bool layout2012) {
  std::string offered;
  for (const std::string& item : UrgencyItems(layout2012))
    offered += (offered.empty() ? "" : "、") + cp936::ToUtf8(item);
  return std::string("紧急程度“") + cp936::ToUtf8(urgencyGbk) + "”不能用于" +
         (layout2012 ? "GB/T 9704-2012版式" : "模板版式") + "，可选：" + offered + "。文档未生成。";
}

std::string SecrecyMarking(std::string_view level, std::string_view period) {
  if (!period.empty()) return std::string(level) + "★"_cp936 + std::string(period);
  if (level == "秘密"_cp936) return "秘  密"_cp936;
  if (level == "机密"_cp936) return "机  密"_cp936;
  if (level == "绝密"_cp936) return "绝  密"_cp936;
  return "";
}

std::string UrgencyMarking(std::string_view urgency, std::string_view period) {
  const bool spaced = period.empty();
  if (urgency == "急件"_cp936) return spaced ? "急  件"_cp936 : "急件"_cp936;
  if (urgency == "特急"_cp936) return spaced ? "特  急"_cp936 : "特急"_cp936;
  if (urgency == "加急"_cp936) return spaced ? "加  急"_cp936 : "加急"_cp936;
  return "";
}

std::string DocumentNumber(std::string_view agencyCode, std::string_view year, std::string_view serial) {
  return std::string(agencyCode) + "〔"_cp936 + std::string(year) + "〕"_cp936 + std::string(serial) + "号"_cp936;
}

std::string ShownDocumentName(std::string_view title, std::string_view agencyCode, std::string_view year,
                              std::string_view serial) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!title.empty() && blank(title.front())) title.remove_prefix(1);
  while (!title.empty() && blank(title.back())) title.remove_suffix(1);
  const std::string number =
      agencyCode.empty() && serial.empty() ? std::string() : DocumentNumber(agencyCode, year, serial);
  if (title.empty()) return number.empty() ? "公文"_cp936 : number;
  return number.empty() ? std::string(title) : number + " " + std::string(title);
}

bool IsDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsCopyNumber(std::string_view typed) {
  return !typed.empty() && typed.size() <= kCopyNumberDigits && IsDigits(typed);
}

std::string CopyNumberRefusal(std::string_view typedGbk) {
  return "份号应为1至6位数字，“" + cp936::ToUtf8(typedGbk) + "”不是。";
}

std::string CopyNumberText(std::string_view typed) {
  if (typed.empty()) return "";
  if (!IsCopyNumber(typed)) throw VmError(CopyNumberRefusal(typed));
  return std::string(kCopyNumberDigits - typed.size(), '0') + std::string(typed);
}

namespace {
// The byte length of the code-page character at `at` (GB18030 has four-byte
// characters beside GBK's two-byte ones).
size_t CharacterBytes(std::string_view gbk, size_t at) {
  const unsigned char c = static_cast<unsigned char>(gbk[at]);
  if (c < 0x81 || at + 1 >= gbk.size()) return 1;
  const unsigned char next = static_cast<unsigned char>(gbk[at + 1]);
  return next >= 0x30 && next <= 0x39 && at + 3 < gbk.size() ? 4 : 2;
}

// The first place from `start` where `what` begins on a character boundary.
size_t FindCharacters(std::string_view gbk, std::string_view what, size_t start) {
  for (size_t i = start; i < gbk.size(); i += CharacterBytes(gbk, i))
    if (gbk.substr(i, what.size()) == what) return i;
  return std::string_view::npos;
}
}  // namespace

std::string TrimmedName(std::string_view name) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const std::string& wide = "　"_cp936;
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    while (!name.empty() && blank(name.front())) name.remove_prefix(1), trimmed = true;
    while (!name.empty() && blank(name.back())) name.remove_suffix(1), trimmed = true;
    if (name.size() >= 2 && name.substr(0, 2) == wide) name.remove_prefix(2), trimmed = true;
    size_t last = 0;
    for (size_t i = 0; i < name.size(); i += CharacterBytes(name, i)) last = i;
    if (!name.empty() && name.substr(last) == wide) name.remove_suffix(2), trimmed = true;
  }
  return std::string(name);
}

std::vector<std::string> SignerNames(std::string_view typed) {
  std::vector<std::string> names;
  const std::string& separator = "、"_cp936;
  for (size_t start = 0;;) {
    size_t end = FindCharacters(typed, separator, start);
    const std::string name =
        TrimmedName(typed.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!name.empty()) names.push_back(name);
    if (end == std::string_view::npos) break;
    start = end + separator.size();
  }
  return names;
}

double TextWidthCharacters(std::string_view gbk) { return static_cast<double>(gbk.size()) / 2; }

double PrintedWidthCharacters(std::string_view gbk) {
  constexpr double kAsianLatinSpace = 0.2;
  double width = 0;
  bool previousAscii = false;
  for (size_t i = 0; i < gbk.size();) {
    const bool ascii = static_cast<unsigned char>(gbk[i]) < 0x80;
    if (i > 0 && ascii != previousAscii) width += kAsianLatinSpace;
    width += ascii ? 0.5 : 1;
    previousAscii = ascii;
    i += ascii ? 1 : 2;
  }
  return width;
}

namespace {
// Characters as the word processor counts them (a Chinese character is one).
size_t CharacterCountOf(std::string_view gbk) {
  size_t n = 0;
  for (char c : cp936::ToUtf8(gbk)) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}
}  // namespace

SignerBlock SignerLines(const std::vector<std::string>& signers, std::string_view documentNumber,
                        double lineCharacters) {
  SignerBlock block;
  if (signers.empty()) return block;
  // Two columns of names, one character apart, the second ending one
  // character from the right edge.
  double firstWidth = 0, secondWidth = 0;
  for (size_t i = 0; i < signers.size(); ++i)
    (i % 2 ? secondWidth : firstWidth) = std::max(i % 2 ? secondWidth : firstWidth, TextWidthCharacters(signers[i]));
  const double end = lineCharacters - 1;
  block.secondNameAt = signers.size() > 1 ? end - secondWidth : 0;
  block.firstNameAt = signers.size() > 1 ? block.secondNameAt - 1 - firstWidth : end - firstWidth;
  const std::string& label = "签发人："_cp936;
  block.labelAt = block.firstNameAt - TextWidthCharacters(label);

  const size_t lines = (signers.size() + 1) / 2;
  for (size_t l = 0; l < lines; ++l) {
    SignerLine line;
    if (l + 1 == lines) line.text = std::string(documentNumber);
    line.text += "\t";
    if (l == 0) line.text += label;
    for (size_t i = 2 * l; i < signers.size() && i < 2 * l + 2; ++i) {
      if (i % 2) line.text += "\t";
      const size_t first = CharacterCountOf(line.text);
      line.text += signers[i];
      line.names.emplace_back(first, CharacterCountOf(signers[i]));
    }
    block.lines.push_back(std::move(line));
  }
  return block;
}

namespace {
// The names' lines stand 1.2 times the mark's size apart.
constexpr double kJointLinePitch = 1.2;
}  // namespace

double JointMarkGrowth(int fontSize, size_t others) { return static_cast<double>(others) * kJointLinePitch * fontSize; }

JointMark JointMarkPlaces(double markWidth, int fontSize, int scalingPercent, size_t authorities,
                          double typeAreaWidth) {
  JointMark m;
  m.linePitch = kJointLinePitch * fontSize;
  const double character = fontSize * scalingPercent / 100.0;
  // "文件" with half a character to spare, so that it never breaks.
  m.wenjianWidth = 2.5 * character;
  m.namesWidth = markWidth - 3 * character;
  // The mark as a whole centred in the type area, as a single one is.
  m.namesLeft = (typeAreaWidth - markWidth) / 2;
  m.wenjianLeft = m.namesLeft + markWidth - m.wenjianWidth;
  m.wenjianBelowTop = JointMarkGrowth(fontSize, authorities - 1) / 2;
  return m;
}

int JointNameScaling(std::string_view nameGbk, double namesWidth, int fontSize, int scalingPercent) {
  const double characters = TextWidthCharacters(nameGbk);
  const double character = fontSize * scalingPercent / 100.0;
  // Half a character to spare, as for "文件", so that it never breaks.
  const double room = namesWidth - 0.5 * character;
  if (characters <= 0 || fontSize <= 0 || characters * character <= room) return scalingPercent;
  return std::max(1, static_cast<int>(std::floor(100 * room / (characters * fontSize))));
}

std::string IssuingAuthorityMark(std::string_view profileName) { return std::string(profileName) + "文件"_cp936; }

double MarkWidthPoints(int millimetres) { return millimetres * 10000.0 / 3527.0; }

double SeparatorWeightPoints(int index) { return (12 - index) * 0.25; }

std::string TitleText(std::string_view title) {
  return title.empty() ? "[此处输入文件标题]"_cp936 : std::string(title);
}

namespace {
// A title cut into the pieces a line break may stand between: a Chinese
// character each, a run of ASCII characters (digits, Latin) whole.
std::vector<std::string_view> TitlePieces(std::string_view gbk) {
  std::vector<std::string_view> pieces;
  for (size_t i = 0; i < gbk.size();) {
    size_t end = i;
    if (static_cast<unsigned char>(gbk[i]) < 0x80) {
      while (end < gbk.size() && static_cast<unsigned char>(gbk[end]) < 0x80) ++end;
    } else {
      end = std::min(gbk.size(), i + 2);
    }
    pieces.push_back(gbk.substr(i, end - i));
    i = end;
  }
  return pieces;
}

bool IsOneOf(std::string_view piece, std::initializer_list<const char*> utf8) {
  for (const char* u : utf8)
    if (piece == cp936::FromUtf8(u)) return true;
  return false;
}

bool IsAscii(std::string_view piece) { return !piece.empty() && static_cast<unsigned char>(piece[0]) < 0x80; }

// What a break between pieces `before` and `after` (the title's rest from
// there on `rest`) costs, in squared characters of imbalance; -1 where no
// break may stand.
double TitleBreakCost(std::string_view before2, std::string_view before, std::string_view after,
                      std::string_view after2, std::string_view rest, std::string_view kindEnding,
                      size_t wordOffset) {
  constexpr double kKeepsWordsWhole = 0, kAfterParticle = 1, kBetweenWords = 2, kInsideAWord = 8;
  // Marks that never open a line, and those that never end one.
  if (IsOneOf(after, {"、", "，", "。", "；", "：", "？", "！", "）", "》", "」", "』", "”", "’", "〕", "】", "…", "—",
                      "·"}))
    return -1;
  if (IsOneOf(before, {"（", "《", "「", "『", "“", "‘", "〔", "【"})) return -1;
  // A number keeps its unit: 2027年, 5号.
  if (IsAscii(before) && IsOneOf(after, {"年", "月", "日", "号", "时", "点", "个", "万", "亿", "余"})) return -1;
  if (!kindEnding.empty() && rest == cp936::FromUtf8("的") + std::string(kindEnding)) return kKeepsWordsWhole;
  if (std::string(before2) + std::string(before) == cp936::FromUtf8("关于")) return kKeepsWordsWhole;
  if (IsOneOf(before, {"、"})) return kKeepsWordsWhole;
  // The joining words, except where they are part of a word:
  // 共和国, 和谐, 和平, 及时, 及格, 参与, 给与.
  if (IsOneOf(before, {"和"}) && !IsOneOf(after, {"国", "谐", "平"}) && !IsOneOf(before2, {"共", "温", "平"}))
    return kKeepsWordsWhole;
  if (IsOneOf(before, {"及"}) && !IsOneOf(after, {"时", "格", "早"}) && !IsOneOf(before2, {"涉", "普", "危", "波"}))
    return kKeepsWordsWhole;
  if (IsOneOf(before, {"与"}) && !IsOneOf(before2, {"参", "给", "授", "赠"})) return kKeepsWordsWhole;
  if (IsOneOf(before, {"的"}) && !IsOneOf(after, {"确"})) return kAfterParticle;
  if (std::string(after) + std::string(after2) == cp936::FromUtf8("关于")) return kAfterParticle;
  // Words of a title are mostly of two characters (元旦春节期间有关工作):
  // a break an even number of characters past the last sure boundary
  // likely falls between words.
  return wordOffset % 2 == 0 ? kBetweenWords : kInsideAWord;
}

// For each boundary between pieces, the Chinese characters since the last
// sure word boundary: after a run of ASCII and a 年/月/日/号 that follows
// it (not the 年 of 年度), after a mark, around 的/和/及/与, after 关于.
std::vector<size_t> WordOffsets(const std::vector<std::string_view>& pieces) {
  std::vector<size_t> offsets(pieces.size() + 1, 0);
  size_t count = 0;
  for (size_t p = 0; p < pieces.size(); ++p) {
    const std::string_view piece = pieces[p];
    const bool mark = !IsAscii(piece) && static_cast<unsigned char>(piece[0]) >= 0xA1 &&
                      static_cast<unsigned char>(piece[0]) <= 0xA9;
    const bool joining = IsOneOf(piece, {"的", "和", "及", "与"});
    if (joining) count = 0, offsets[p] = 0;
    ++count;
    const bool restart = IsAscii(piece) || mark || joining ||
                         (p > 0 && IsOneOf(pieces[p - 1], {"关"}) && IsOneOf(piece, {"于"})) ||
                         (p > 0 && IsAscii(pieces[p - 1]) && IsOneOf(piece, {"年", "月", "日", "号"}) &&
                          !(p + 1 < pieces.size() && IsOneOf(pieces[p + 1], {"度"})));
    if (restart) count = 0;
    offsets[p + 1] = count;
  }
  return offsets;
}
}  // namespace

std::vector<std::string> TitleLines(std::string_view titleGbk, double lineCharacters) {
  const std::vector<std::string> whole = {std::string(titleGbk)};
  const double width = PrintedWidthCharacters(titleGbk);
  if (width <= lineCharacters || lineCharacters <= 0) return whole;
  const std::vector<std::string_view> pieces = TitlePieces(titleGbk);
  const size_t n = pieces.size();
  // Byte offsets of the piece boundaries, 0 to the title's end.
  std::vector<size_t> at(n + 1, 0);
  for (size_t i = 0; i < n; ++i) at[i + 1] = at[i] + pieces[i].size();
  std::string kindEnding = DocumentKind(titleGbk);
  for (const char* kind : {"方案", "办法", "细则", "规划", "要点", "工作要点", "实施方案", "管理办法"}) {
    const std::string k = cp936::FromUtf8(kind);
    if (EndsWith(titleGbk, k) && k.size() > kindEnding.size()) kindEnding = k;
  }
  // cost[b]: what a break before piece b costs; -1 where none may stand.
  std::vector<double> cost(n + 1, -1);
  const std::vector<size_t> wordOffsets = WordOffsets(pieces);
  const std::string_view none;
  for (size_t b = 1; b < n; ++b)
    cost[b] = TitleBreakCost(b >= 2 ? pieces[b - 2] : none, pieces[b - 1], pieces[b], b + 1 < n ? pieces[b + 1] : none,
                             titleGbk.substr(at[b]), kindEnding, wordOffsets[b]);
  auto lineWidth = [&](size_t from, size_t to) { return PrintedWidthCharacters(titleGbk.substr(at[from], at[to] - at[from])); };
  constexpr double kShortestLine = 3;  // characters: no line of one or two
  constexpr double kTolerance = 1e-9;

  // Lines ending at piece j that start at piece i: the least cost of the
  // lines above with the trapezoid kept (each line no longer than the one
  // above). best[k][j][i - ...] kept sparse by line start.
  struct Choice { double cost = -1; size_t previousStart = 0; };
  const double kMaxLines = std::ceil(width / std::max(lineCharacters, 1.0)) + 3;
  for (size_t lines = static_cast<size_t>(std::ceil(width / lineCharacters - kTolerance)); lines <= kMaxLines && lines <= n;
       ++lines) {
    const double mean = width / static_cast<double>(lines);
    // best[k] maps (start, end) of the k-th line to its best choice.
    std::vector<std::map<std::pair<size_t, size_t>, Choice>> best(lines);
    auto fits = [&](double w) { return w <= lineCharacters + kTolerance && w >= kShortestLine - kTolerance; };
    for (size_t j = 1; j <= n; ++j) {
      if (j < n && cost[j] < 0) continue;
      const double w = lineWidth(0, j);
      if (w > lineCharacters + kTolerance) break;
      if (!fits(w)) continue;
      best[0][{0, j}] = {(w - mean) * (w - mean) + (j < n ? cost[j] : 0), 0};
    }
    for (size_t k = 1; k < lines; ++k) {
      for (const auto& [line, choice] : best[k - 1]) {
        const auto [i, j] = line;
        if (j >= n) continue;
        const double above = lineWidth(i, j);
        for (size_t m = j + 1; m <= n; ++m) {
          if (m < n && cost[m] < 0) continue;
          if (k + 1 == lines && m != n) continue;
          const double w = lineWidth(j, m);
          if (w > above + kTolerance || w > lineCharacters + kTolerance) break;
          if (!fits(w)) continue;
          const double total = choice.cost + (w - mean) * (w - mean) + (m < n ? cost[m] : 0);
          Choice& slot = best[k][{j, m}];
          if (slot.cost < 0 || total < slot.cost) slot = {total, i};
        }
      }
    }
    // The cheapest last line ending at the title's end, traced back.
    const std::pair<size_t, size_t>* last = nullptr;
    double lowest = -1;
    for (const auto& [line, choice] : best[lines - 1])
      if (line.second == n && (lowest < 0 || choice.cost < lowest)) lowest = choice.cost, last = &line;
    if (!last) continue;
    std::vector<std::string> out(lines);
    std::pair<size_t, size_t> line = *last;
    for (size_t k = lines; k-- > 0;) {
      out[k] = std::string(titleGbk.substr(at[line.first], at[line.second] - at[line.first]));
      if (k > 0) line = {best[k][line].previousStart, line.first};
    }
    return out;
  }
  return whole;
}

namespace {
// Clerks often type the punctuation that the document adds itself (the
// recipients' colon, the copy-to line's full stop); one such mark at the end,
// full- or half-width, gives way to the document's own. A half-width mark
// byte never trails a double-byte character in code page 936.
std::string_view WithoutTypedEnding(std::string_view text, const std::string& full, char half) {
  if (text.ends_with(full)) text.remove_suffix(full.size());
  else if (text.ends_with(half)) text.remove_suffix(1);
  return text;
}
}  // namespace

std::string MainRecipientsLine(std::string_view recipients) {
  const std::string_view typed = WithoutTypedEnding(recipients, "："_cp936, ':');
  return (typed.empty() ? "[此处输入主送机关]"_cp936 : std::string(typed)) + "："_cp936;
}

std::string BodyText(const std::vector<std::string>& lines) {
  std::string text;
  size_t total = 0;
  for (const auto& line : lines) total += line.size() + 2;
  text.reserve(total);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text.empty() ? "[此处输入正文内容]"_cp936 : text;
}

void TrimBodyLines(std::vector<std::string>& lines) {
  for (auto& line : lines) line = TrimControlChars(line);
}

std::string SignatureDate(std::string_view year, std::string_view month, std::string_view day) {
  return YearWording(year) + MonthWording(month) + DayWording(day);
}

SignatureLayout SignatureBlock(const std::vector<std::string>& authorities, std::string_view date) {
  SignatureLayout layout;
  size_t longest = 0;
  for (const std::string& a : authorities) longest = std::max(longest, a.size());
  layout.rightAligned = longest < date.size();
  if (layout.rightAligned) {
    layout.date.rightIndent = 2;
    layout.authorities.assign(authorities.size(), SignatureLine{2, 100});
    return layout;
  }
  layout.date.rightIndent = 4;
  constexpr double kHalfCharactersToAxisLine = 46;
  constexpr double kSpareAtRight = 1;  // characters, as the line's right indent at least
  for (const std::string& a : authorities) {
    const double width = TextWidthCharacters(a);
    const double start = (kHalfCharactersToAxisLine - static_cast<double>(date.size() / 2) -
                          static_cast<double>(a.size() / 2)) / 2;
    SignatureLine line{kSignatureLineCharacters - start - width, 100};
    if (line.rightIndent < kSpareAtRight && width > 0) {
      const double axis = start + width / 2;
      // Half a character to spare, so that the condensed line never breaks.
      const double room = 2 * (kSignatureLineCharacters - kSpareAtRight - axis) - 0.5;
      line.scalingPercent = std::max(1, static_cast<int>(std::floor(100 * room / width)));
      line.rightIndent = kSignatureLineCharacters - axis - width * line.scalingPercent / 100 / 2;
    }
    layout.authorities.push_back(line);
  }
  return layout;
}

std::vector<AttachmentNoteLine> AttachmentNoteFor(const std::vector<std::string>& names) {
  std::vector<AttachmentNoteLine> lines;
  const std::string lead = "附件："_cp936;
  constexpr double kLeadAt = 2, kLeadWidth = 3, kNumberWidth = 1;
  if (names.size() == 1) {
    lines.push_back({lead + names[0], kLeadAt + kLeadWidth, -kLeadWidth, 0, 0});
    return lines;
  }
  const double namesAt = kLeadAt + kLeadWidth + kNumberWidth;
  for (size_t c = 1; c <= names.size(); ++c) {
    const std::string number = std::to_string(c) + ".";
    AttachmentNoteLine line{number + names[c - 1], namesAt, -kNumberWidth, 0, number.size()};
    if (c == 1) line.text = lead + line.text, line.firstLineIndent = -(kLeadWidth + kNumberWidth), line.numberAt = 3;
    lines.push_back(line);
  }
  return lines;
}

std::string_view NoteWithoutBrackets(std::string_view note) {
  // Clerks often type the brackets themselves; one surrounding pair, full-
  // or half-width (mixed too), gives way to the paragraph's own.
  const std::string open = "（"_cp936, close = "）"_cp936;
  auto strip = [&](std::string_view& text, const std::string& full, char half, bool front) {
    if (front && text.starts_with(full)) return text.remove_prefix(full.size()), true;
    if (!front && text.ends_with(full)) return text.remove_suffix(full.size()), true;
    // An ASCII bracket byte never trails a double-byte character in code page 936.
    if (front && text.starts_with(half)) return text.remove_prefix(1), true;
    if (!front && text.ends_with(half)) return text.remove_suffix(1), true;
    return false;
  };
  // The pair must enclose the whole note: "（甲）乙（丙）" keeps its brackets.
  auto balanced = [&](std::string_view text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const bool doubleByte = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size();
      const std::string_view c = text.substr(i, doubleByte ? 2 : 1);
      if (c == open || c == "(") ++depth;
      if (c == close || c == ")") --depth;
      if (depth < 0) return false;
      if (doubleByte) ++i;
    }
    return depth == 0;
  };
  std::string_view inner = note;
  if (strip(inner, open, '(', true) && strip(inner, close, ')', false) && balanced(inner)) return inner;
  return note;
}

std::string NoteParagraph(std::string_view note) {
  if (note.empty()) return "";
  return "    " + "（"_cp936 + std::string(NoteWithoutBrackets(note)) + "）"_cp936 + "\r";
}

std::string PrintingLine(std::string_view authority, std::string_view printingDate) {
  return std::string(authority) + "\t" + std::string(printingDate);
}

std::string CopiesLine(std::string_view copies) {
  if (copies.empty()) return "";
  return "\r" + "（共印"_cp936 + std::string(copies) + "份）"_cp936;
}

std::string CopyToLine(std::string_view recipients) {
  if (recipients.empty()) return "";
  return "抄送："_cp936 + std::string(WithoutTypedEnding(recipients, "。"_cp936, '.')) + "。"_cp936;
}

std::string AttachmentHeading(int slot, std::string_view name) {
  return "附件"_cp936 + std::to_string(slot) + "："_cp936 + std::string(name) + "\r";
}

std::string OwnPageAttachmentHeading(int slot, size_t attachmentCount) {
  return "附件"_cp936 + (attachmentCount > 1 ? std::to_string(slot) : "") + "\r";
}

std::string DocumentKind(std::string_view title) {
  static const std::string kFourByteKinds[] = {
      "决定"_cp936, "公告"_cp936, "通告"_cp936, "通知"_cp936, "通报"_cp936, "议案"_cp936,
      "报告"_cp936, "请示"_cp936, "批复"_cp936, "意见"_cp936, "决议"_cp936, "指示"_cp936,
      "公报"_cp936, "条例"_cp936, "规定"_cp936, "命令"_cp936, "纪要"_cp936};
  std::string_view last4 = title.size() > 4 ? title.substr(title.size() - 4) : title;
  for (const std::string& kind : kFourByteKinds)
    if (last4 == kind) return std::string(last4);
  std::string_view last2 = title.size() > 2 ? title.substr(title.size() - 2) : title;
  if (last2 == "函"_cp936 || last2 == "令"_cp936) return std::string(last2);
  return "";
}

std::string BarcodeDateDigits(std::string_view yearText, int monthIndex, int dayIndex) {
  std::string year = YearWording(yearText);
  std::string digits = "0000";
  if (year.size() == 4 + "年"_cp936.size() && EndsWith(year, "年"_cp936)) {
    bool allDigits = true;
    for (int i = 0; i < 4; ++i) allDigits = allDigits && year[i] >= '0' && year[i] <= '9';
    if (allDigits) digits = year.substr(0, 4);
  }
  return digits + TwoDigits(monthIndex + 1) + TwoDigits(dayIndex + 1);
}

CalendarDate LocalToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string EightDigitDate(const CalendarDate& date) {
  std::string year = std::to_string(date.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return year + TwoDigits(date.month) + TwoDigits(date.day);
}

BarcodePrefill MakeBarcodePrefill(const DocumentRequest& request, std::string_view profileName,
                                  std::string_view printingAuthority, std::string_view lastBarcodeNumber,
                                  const CalendarDate& today) {
  BarcodePrefill prefill;
  prefill.number = NextBarcodeNumber(lastBarcodeNumber);
  prefill.issuer = std::string(profileName);
  prefill.kind = DocumentKind(request.title);
  prefill.documentNumber = DocumentNumber(request.agencyCode, request.numberYear, request.serialNumber);
  prefill.recipients = request.mainRecipients.size() <= 40 ? request.mainRecipients : "见报头"_cp936;
  prefill.title = request.title;
  const bool levelTaken = request.secrecyLevel.size() == 4;
  prefill.secrecy = levelTaken ? request.secrecyLevel : "无"_cp936;
  prefill.period = levelTaken ? request.secrecyPeriod : "";
  prefill.urgency = request.urgency.empty() ? "无"_cp936 : request.urgency;
  prefill.date = BarcodeDateDigits(request.dateYear, request.dateMonthIndex, request.dateDayIndex);
  prefill.printingAuthority = std::string(printingAuthority);
  prefill.today = EightDigitDate(today);
  return prefill;
}

DateDefaults MakeDateDefaults(const CalendarDate& today) {
  DateDefaults d;
  const std::string year = std::to_string(today.year);
  d.numberYear = year;
  if (today.month < 10) d.printingDate += ' ';
  if (today.day < 10) d.printingDate += ' ';
  d.printingDate += year + "年"_cp936 + std::to_string(today.month) + "月"_cp936 + std::to_string(today.day) +
                    "日印发"_cp936;
  d.yearText = ChineseYearText(today.year);
  d.monthText = ChineseMonthText(today.month);
  d.dayText = ChineseDayText(today.day);
  const int first = FirstYearItem(today.year);
  for (int y = first; y <= today.year + 1; ++y) d.yearItems.push_back(ChineseYearText(y));
  d.yearIndex = today.year - first;
  d.monthIndex = today.month - 1;
  d.dayIndex = today.day - 1;
  return d;
}

int FirstYearItem(int currentYear) { return std::min(kFirstYearItem, currentYear); }

int YearBoxPosition(std::string_view text, int currentYear) {
  const int first = FirstYearItem(currentYear);
  for (int year = first; year <= currentYear + 1; ++year)
    if (text == ChineseYearText(year)) return year - first;
  return -1;
}

int MonthBoxPosition(std::string_view text) {
  for (int m = 1; m <= 12; ++m)
    if (text == ChineseMonthText(m)) return m - 1;
  return -1;
}

int DayBoxPosition(std::string_view text) {
  for (int d = 1; d <= 31; ++d)
    if (text == ChineseDayText(d)) return d - 1;
  return -1;
}

}  // namespace gen
