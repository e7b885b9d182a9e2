#include "barcode/pdf417encoderimpl.h"

#include <cmath>

namespace pdf417 {
namespace {

// ---------------------------------------------------------------------------
// Constant tables

constexpr uint32_t kPatterns[3][929] = {
#include "barcode/pdf417patterns.inc"
};

constexpr uint32_t kStartPattern = 0b11111111010101000;   // 17 modules
constexpr uint32_t kStopPattern = 0b111111101000101001;    // 18 modules

// Codewords of the mode switches.
constexpr int32_t kLatchText = 900;
constexpr int32_t kLatchByte = 901;
constexpr int32_t kLatchByteSix = 924;
constexpr int32_t kLatchNumeric = 902;
constexpr int32_t kShiftByte = 913;
constexpr int32_t kPad = 900;

// Text compaction sub-modes and their control values.
enum TSubMode { Alpha = 0, Lower = 1, Mixed = 2, Punctuation = 3 };
constexpr uint16_t kMixedToPunctuation = 25;  // Mixed: latch to Punctuation
constexpr uint16_t kToLower = 27;             // Alpha, Mixed: latch to Lower; Lower: shift to Alpha
constexpr uint16_t kToMixed = 28;             // Alpha, Lower: latch to Mixed; Mixed: latch to Alpha
constexpr uint16_t kPunctuationShift = 29;    // Alpha, Lower, Mixed: shift to Punctuation; Punctuation: latch to Alpha

// For each byte its value in each sub-mode, or -1 when it is not in it.
struct TTextTable {
  int8_t Value[256][4];
};

constexpr TTextTable MakeTextTable() {
  TTextTable table{};
  for (auto& row : table.Value)
    for (auto& v : row) v = -1;
  for (int i = 0; i < 26; ++i) {
    table.Value['A' + i][Alpha] = static_cast<int8_t>(i);
    table.Value['a' + i][Lower] = static_cast<int8_t>(i);
  }
  table.Value[' '][Alpha] = 26;
  table.Value[' '][Lower] = 26;
  table.Value[' '][Mixed] = 26;
  constexpr uint8_t mixed[25] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '&', 13, 9,
                                 ',', ':', '#', '-', '.', '$', '/', '+', '%', '*', '=', '^'};
  for (int i = 0; i < 25; ++i) table.Value[mixed[i]][Mixed] = static_cast<int8_t>(i);
  constexpr uint8_t punctuation[29] = {';', '<', '>', '@', '[', '\\', ']', '_', '`', '~', '!', 13, 9, ',', ':',
                                       10,  '-', '.', '$', '/', '"', '|', '*', '(', ')', '?', '{', '}', '\''};
  for (int i = 0; i < 29; ++i) table.Value[punctuation[i]][Punctuation] = static_cast<int8_t>(i);
  return table;
}

constexpr TTextTable kText = MakeTextTable();

constexpr bool IsTextByte(uint8_t b) { return b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 126); }
constexpr bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// Reed-Solomon generators of every level, lowest degree first without the
// leading 1, one after the other: level L starts at 2^(L+1) - 2.
constexpr int kModulus = 929;

struct TGeneratorTable {
  uint16_t Coefficients[1022];
};

constexpr TGeneratorTable MakeGeneratorTable() {
  // The roots 3^1..3^k of a level include those of every lower level, so
  // one running product yields all nine generators.
  TGeneratorTable table{};
  int poly[513] = {};  // lowest degree first, poly[degree] = 1
  poly[0] = 1;
  int degree = 0;
  int root = 1;
  int offset = 0;
  for (int k = 2; k <= 512; k *= 2) {
    while (degree < k) {
      root = root * 3 % kModulus;
      const int negRoot = kModulus - root;
      // poly := poly * (x - root)
      poly[degree + 1] = poly[degree];
      for (int j = degree; j >= 1; --j) poly[j] = (poly[j - 1] + poly[j] * negRoot) % kModulus;
      poly[0] = poly[0] * negRoot % kModulus;
      ++degree;
    }
    for (int j = 0; j < k; ++j) table.Coefficients[offset + j] = static_cast<uint16_t>(poly[j]);
    offset += k;
  }
  return table;
}

constexpr TGeneratorTable kGenerators = MakeGeneratorTable();

// ---------------------------------------------------------------------------
// Segments

void AddStretch(const uint8_t* data, int32_t start, int32_t end, TSegmentList& segments) {
  int32_t i = start;
  while (i < end) {
    const bool text = IsTextByte(data[i]);
    int32_t j = i + 1;
    while (j < end && IsTextByte(data[j]) == text) ++j;
    segments.push_back(TSegment{text ? 'T' : 'B', i, j});
    i = j;
  }
}

// One merge pass: `tryMerge(segments, i)` merges at index i when its rule
// applies and answers the index of the merged segment, else -1. A scan that
// merges starts again; segments left of the merged one's left neighbour
// have not changed and still do not merge, so the scan resumes there.
template <typename TryMerge>
void MergePass(TSegmentList& segments, TryMerge tryMerge) {
  size_t i = 0;
  while (i < segments.size()) {
    const int merged = tryMerge(segments, i);
    if (merged < 0) {
      ++i;
    } else {
      i = merged > 0 ? static_cast<size_t>(merged - 1) : 0;
    }
  }
}

// Segment `i` takes over [first, last] (first <= i <= last) and the others
// leave the list. Answers the new index of segment i.
int AbsorbRange(TSegmentList& segments, size_t i, size_t first, size_t last) {
  TSegment merged = segments[i];
  merged.Start = segments[first].Start;
  merged.End = segments[last].End;
  segments[first] = merged;
  segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                 segments.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  return static_cast<int>(first);
}

// ---------------------------------------------------------------------------
// Numeric compaction helpers

// Writes the decimal number "1" followed by `count` digits as count/3 + 1
// base-900 codewords, most significant first.
void WriteNumberGroup(const uint8_t* digits, int count, int32_t* out) {
  uint8_t number[45];
  int length = count + 1;
  number[0] = 1;
  for (int i = 0; i < count; ++i) number[i + 1] = static_cast<uint8_t>(digits[i] - '0');
  const int codewords = count / 3 + 1;
  int first = 0;  // first non-zero decimal digit
  for (int c = codewords - 1; c >= 0; --c) {
    // number := number div 900, remainder into out[c].
    int remainder = 0;
    for (int i = first; i < length; ++i) {
      const int value = remainder * 10 + number[i];
      number[i] = static_cast<uint8_t>(value / 900);
      remainder = value % 900;
    }
    while (first < length && number[first] == 0) ++first;
    out[c] = remainder;
  }
}

}  // namespace

int MaxLevel(int freeCells) {
  int level = 8;
  while (level > 0 && freeCells < (2 << level)) --level;
  return level;
}

uint32_t CodewordPattern(int cluster, int codeword) { return kPatterns[cluster / 3][codeword]; }

const uint16_t* GeneratorCoefficients(int level) { return kGenerators.Coefficients + ((2 << level) - 2); }

void SplitSegments(const uint8_t* data, int32_t length, TSegmentList& segments) {
  segments.clear();
  segments.reserve(20);

  // 1, 2: numeric runs of 13 digits or more; text and byte runs between them.
  int32_t stretchStart = 0;
  int32_t runStart = 0;
  for (int32_t i = 0; i <= length; ++i) {
    if (i < length && IsDigit(data[i])) continue;
    if (i - runStart >= 13) {
      AddStretch(data, stretchStart, runStart, segments);
      segments.push_back(TSegment{'N', runStart, i});
      stretchStart = i;
    }
    runStart = i + 1;
  }
  AddStretch(data, stretchStart, length, segments);

  // 3.1: a single non-text byte between two text segments of 3 bytes or
  // more together is taken into the text.
  MergePass(segments, [](TSegmentList& s, size_t i) {
    if (s[i].Kind != 'B' || s[i].Length() != 1 || i == 0 || i + 1 >= s.size()) return -1;
    const TSegment& left = s[i - 1];
    const TSegment& right = s[i + 1];
    if (left.Kind != 'T' || right.Kind != 'T' || left.Length() + right.Length() < 3) return -1;
    return AbsorbRange(s, i - 1, i - 1, i + 1);
  });

  // 3.2: a text segment of 5 bytes or more takes a text or single-byte
  // neighbour on each side.
  MergePass(segments, [](TSegmentList& s, size_t i) {
    if (s[i].Kind != 'T' || s[i].Length() < 5) return -1;
    auto absorbable = [](const TSegment& n) { return n.Kind == 'T' || (n.Kind == 'B' && n.Length() == 1); };
    const bool left = i > 0 && absorbable(s[i - 1]);
    const bool right = i + 1 < s.size() && absorbable(s[i + 1]);
    if (!left && !right) return -1;
    return AbsorbRange(s, i, left ? i - 1 : i, right ? i + 1 : i);
  });

  // 3.3: a byte segment takes a byte or short text neighbour on each side.
  MergePass(segments, [](TSegmentList& s, size_t i) {
    if (s[i].Kind != 'B') return -1;
    auto absorbable = [](const TSegment& n) { return n.Kind == 'B' || (n.Kind == 'T' && n.Length() < 5); };
    const bool left = i > 0 && absorbable(s[i - 1]);
    const bool right = i + 1 < s.size() && absorbable(s[i + 1]);
    if (!left && !right) return -1;
    return AbsorbRange(s, i, left ? i - 1 : i, right ? i + 1 : i);
  });

  // 4: a lone text segment of 8 digits or more is numeric.
  if (segments.size() == 1 && segments[0].Kind == 'T' && segments[0].Length() >= 8) {
    bool digits = true;
    for (int32_t i = segments[0].Start; i < segments[0].End && digits; ++i) digits = IsDigit(data[i]);
    if (digits) segments[0].Kind = 'N';
  }
}

int32_t EmitCodewords(TPDF417Request& request, const TSegmentList& segments) {
  int32_t position = 1;
  uint16_t values[MaxTextValues];
  for (size_t i = 0; i < segments.size() && request.ErrorCode == TPDF417Request::Success; ++i) {
    const TSegment& segment = segments[i];
    // Each latch goes in only with the segment's codewords: when these do
    // not fit, the Compact* call fails and the symbol is refused anyway.
    switch (segment.Kind) {
      case 'T':
        if (i == 0) {
          position = CompactText(request, segment, position, values);
        } else {
          request.Codewords[position] = kLatchText;
          position = CompactText(request, segment, position + 1, values);
        }
        break;
      case 'N':
        request.Codewords[position] = kLatchNumeric;
        position = CompactNumber(request, segment, position + 1);
        break;
      default:
        request.Codewords[position] = segment.Length() % 6 == 0 ? kLatchByteSix : kLatchByte;
        position = CompactBytes(request, segment, position + 1);
        break;
    }
  }
  return position;
}

int32_t CompactText(TPDF417Request& request, const TSegment& segment, int32_t position, uint16_t* values) {
  const uint8_t* data = request.Data;
  const int32_t end = segment.End;
  int count = 0;
  int shifts = 0;  // entries of byte shifts, counted twice towards the capacity
  int mode = Alpha;
  // The list only grows, so once it cannot fit it never will.
  const int limit = 2 * (TPDF417Request::MaxUsedEntries - position) + 1;
  auto fail = [&] {
    request.ErrorCode = TPDF417Request::TextTooBig;
    return position;
  };
  auto inMode = [&](int32_t at, int m) { return at < end && kText.Value[data[at]][m] >= 0; };

  for (int32_t i = segment.Start; i < end; ++i) {
    if (count + shifts > limit || count + 3 > MaxTextValues) return fail();
    const uint8_t byte = data[i];
    const int8_t* v = kText.Value[byte];
    for (;;) {
      if (v[mode] >= 0) {
        values[count++] = static_cast<uint16_t>(v[mode]);
        break;
      }
      if (!IsTextByte(byte)) {
        if (count % 2 != 0) {
          values[count++] = kPunctuationShift;
          if (mode == Punctuation) mode = Alpha;
        }
        values[count++] = kShiftByte;
        values[count++] = byte;
        shifts += 2;
        break;
      }
      const bool nextTwoPunctuation = inMode(i + 1, Punctuation) && inMode(i + 2, Punctuation);
      // From Alpha or Lower to a character they do not hold: latch to Mixed,
      // on through Mixed to Punctuation when the next two characters are
      // punctuation too, else shift to Punctuation for this one.
      auto throughMixed = [&] {
        if (v[Mixed] >= 0) {
          values[count++] = kToMixed;
          values[count++] = static_cast<uint16_t>(v[Mixed]);
          mode = Mixed;
        } else if (nextTwoPunctuation) {
          values[count++] = kToMixed;
          values[count++] = kMixedToPunctuation;
          values[count++] = static_cast<uint16_t>(v[Punctuation]);
          mode = Punctuation;
        } else {
          values[count++] = kPunctuationShift;
          values[count++] = static_cast<uint16_t>(v[Punctuation]);
        }
      };
      if (mode == Alpha) {
        if (v[Lower] >= 0) {
          values[count++] = kToLower;
          values[count++] = static_cast<uint16_t>(v[Lower]);
          mode = Lower;
        } else {
          throughMixed();
        }
      } else if (mode == Lower) {
        if (v[Alpha] >= 0) {
          if (inMode(i + 1, Alpha) && inMode(i + 2, Alpha)) {
            values[count++] = kToMixed;
            values[count++] = kToMixed;
            mode = Alpha;
          } else {
            values[count++] = kToLower;
          }
          values[count++] = static_cast<uint16_t>(v[Alpha]);
        } else {
          throughMixed();
        }
      } else if (mode == Mixed) {
        if (v[Lower] >= 0) {
          values[count++] = kToLower;
          values[count++] = static_cast<uint16_t>(v[Lower]);
          mode = Lower;
        } else if (v[Alpha] >= 0) {
          values[count++] = kToMixed;
          values[count++] = static_cast<uint16_t>(v[Alpha]);
          mode = Alpha;
        } else if (nextTwoPunctuation) {
          values[count++] = kMixedToPunctuation;
          values[count++] = static_cast<uint16_t>(v[Punctuation]);
          mode = Punctuation;
        } else {
          values[count++] = kPunctuationShift;
          values[count++] = static_cast<uint16_t>(v[Punctuation]);
        }
      } else {  // Punctuation: back to Alpha, then the same byte again
        values[count++] = kPunctuationShift;
        mode = Alpha;
        continue;
      }
      break;
    }
  }
  if (count % 2 != 0) values[count++] = kPunctuationShift;
  if ((count + shifts) / 2 + position > TPDF417Request::MaxUsedEntries) return fail();

  int32_t* out = request.Codewords + position;
  for (int i = 0; i < count;) {
    if (values[i] >= 30) {
      *out++ = values[i];
      *out++ = values[i + 1];
    } else {
      *out++ = values[i] * 30 + values[i + 1];
    }
    i += 2;
  }
  return static_cast<int32_t>(out - request.Codewords);
}

int32_t CompactNumber(TPDF417Request& request, const TSegment& segment, int32_t position) {
  const int32_t n = segment.Length();
  const int32_t rest = n % 44;
  const int32_t needed = 15 * (n / 44) + (rest != 0 ? rest / 3 + 1 : 0);
  if (needed + position > TPDF417Request::MaxUsedEntries) {
    request.ErrorCode = TPDF417Request::TextTooBig;
    return position;
  }
  const uint8_t* digits = request.Data + segment.Start;
  for (int32_t done = 0; done < n;) {
    const int count = n - done >= 44 ? 44 : n - done;
    WriteNumberGroup(digits + done, count, request.Codewords + position);
    position += count / 3 + 1;
    done += count;
  }
  return position;
}

int32_t CompactBytes(TPDF417Request& request, const TSegment& segment, int32_t position) {
  const int32_t n = segment.Length();
  const int32_t needed = 5 * (n / 6) + n % 6;
  if (needed + position > TPDF417Request::MaxUsedEntries) {
    request.ErrorCode = TPDF417Request::TextTooBig;
    return position;
  }
  const uint8_t* bytes = request.Data + segment.Start;
  int32_t* out = request.Codewords + position;
  int32_t i = 0;
  for (; i + 6 <= n; i += 6) {
    uint64_t value = 0;
    for (int k = 0; k < 6; ++k) value = (value << 8) | bytes[i + k];
    for (int k = 4; k >= 0; --k) {
      out[k] = static_cast<int32_t>(value % 900);
      value /= 900;
    }
    out += 5;
  }
  for (; i < n; ++i) *out++ = bytes[i];
  return static_cast<int32_t>(out - request.Codewords);
}

void ChooseGrid(TPDF417Request& request) {
  auto clamp = [](int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; };
  auto largestGrid = [&request] {
    if (request.Columns > 21) {
      request.Columns = 29;
      request.Rows = 32;
    } else {
      request.Columns = 16;
      request.Rows = 58;
    }
    return TPDF417Request::MaxCells;
  };
  const int32_t n = request.CodewordCount;
  const int top = MaxLevel(TPDF417Request::MaxCells - n);

  int level;
  if ((request.Flags & TPDF417Request::GivenLevel) == 0) {
    level = n < 41 ? 2 : n < 161 ? 3 : n < 321 ? 4 : 5;
  } else {
    level = request.Level;
  }
  level = clamp(level, 0, top);

  request.Columns = clamp(request.Columns, 1, 30);
  request.Rows = clamp(request.Rows, 3, 90);
  const int32_t need = n + (2 << level);

  int32_t cells = need;
  bool derive = true;
  if (request.Flags & TPDF417Request::FixedGrid) {
    cells = request.Columns * request.Rows;
    if (cells > TPDF417Request::MaxCells) cells = largestGrid();
    if (cells < need) {
      cells = need;
    } else {
      derive = false;
    }
  } else if ((request.Flags & (TPDF417Request::FixedColumns | TPDF417Request::FixedRows)) == 0) {
    // The aspect rule: the columns that give the wanted height-to-width
    // ratio for `need` cells. Comparisons written so that NaN ends at the
    // lower bound.
    double a = request.AspectRatio;
    a = !(a >= 0.001) ? 0.001 : a > 1000 ? 1000 : a;
    request.AspectRatio = a;
    const double h = request.RowHeightRatio;
    const double b = 73 * a - 4;
    const double c = (std::sqrt(b * b + 68 * a * need * h) - b) / (34 * a);
    const double columns = std::floor(c + 0.5);
    request.Columns = !(columns >= 1) ? 1 : columns > 30 ? 30 : static_cast<int32_t>(columns);
  }

  if (derive) {
    if (request.Flags & TPDF417Request::FixedRows) {
      request.Columns = (cells - 1) / request.Rows + 1;
      if (request.Columns > 30) {
        request.Columns = 30;
        request.Rows = (cells - 1) / 30 + 1;
      }
    } else {
      request.Rows = (cells - 1) / request.Columns + 1;
      if (request.Rows < 3) {
        request.Rows = 3;
      } else if (request.Rows > 90) {
        request.Rows = 90;
        request.Columns = (cells - 1) / 90 + 1;
      }
    }
    cells = request.Rows * request.Columns;
  }
  if (cells > TPDF417Request::MaxCells) cells = largestGrid();

  level = MaxLevel(cells - n);
  request.Level = level;
  const int32_t data = cells - (2 << level);
  for (int32_t i = n; i < data; ++i) request.Codewords[i] = kPad;
  request.Codewords[0] = data;
  request.CodewordCount = data;
}

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
// The register update below is the encoder's hot loop; where the processor
// has AVX2 it runs eight lanes at a time.
__attribute__((target_clones("avx2", "default")))
#endif
void AddErrorCorrection(TPDF417Request& request) {
  const int k = 2 << request.Level;
  const int32_t n = request.CodewordCount;
  const uint16_t* g = GeneratorCoefficients(request.Level);
  // Division of data(x) * x^k by the generator, as a shift register that
  // slides down a buffer instead of moving its values: the register is
  // reg[0 .. k-1], lowest degree first, and each step moves `reg` one place
  // down. Sums stay unreduced (at most 928 products below 929^2 each, well
  // inside 32 bits); only the feedback value is reduced at each step. The
  // two highest cells live in `top` and `second`, so that the next feedback
  // does not wait for the whole register's update.
  uint32_t buffer[512 + TPDF417Request::MaxCells] = {};
  uint32_t* reg = buffer + n;
  uint32_t top = 0;
  uint32_t second = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t feedback = (static_cast<uint32_t>(request.Codewords[i]) + top) % kModulus;
    const uint32_t factor = feedback == 0 ? 0 : kModulus - feedback;
    --reg;
    top = second + factor * g[k - 1];
    second = reg[k - 2] + factor * g[k - 2];
    for (int j = 0; j < k - 2; ++j) reg[j] += factor * g[j];
  }
  reg[k - 1] = top;
  reg[k - 2] = second;
  int32_t* out = request.Codewords + n;
  for (int j = k - 1; j >= 0; --j) {
    const uint32_t r = reg[j] % kModulus;
    *out++ = static_cast<int32_t>((kModulus - r) % kModulus);
  }
  request.CodewordCount = n + k;
}

namespace {

// Appends modules to one matrix row, most significant bit first.
class TRowWriter {
 public:
  explicit TRowWriter(uint8_t* row) : out_(row) {}
  void Put(uint32_t pattern, int width) {
    bits_ = (bits_ << width) | pattern;
    pending_ += width;
    while (pending_ >= 8) {
      pending_ -= 8;
      *out_++ = static_cast<uint8_t>(bits_ >> pending_);
    }
  }
  void Finish() {
    if (pending_ > 0) *out_ = static_cast<uint8_t>(bits_ << (8 - pending_));
  }

 private:
  uint8_t* out_;
  uint64_t bits_ = 0;
  int pending_ = 0;
};

}  // namespace

void DrawMatrix(TPDF417Request& request) {
  const int32_t rows = request.Rows;
  const int32_t columns = request.Columns;
  const int32_t level = request.Level;
  request.RowBits = 17 * columns + 69;
  const int32_t rowBytes = (request.RowBits - 1) / 8 + 1;
  request.MatrixSize = rowBytes * rows;
  request.Release();
  request.BitMatrix = new uint8_t[static_cast<size_t>(request.MatrixSize)]();

  const int32_t* codeword = request.Codewords;
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t q = 30 * (r / 3);
    const uint32_t* patterns = kPatterns[r % 3];
    int32_t left;
    int32_t right;
    switch (r % 3) {
      case 0:
        left = q + (rows - 1) / 3;
        right = q + columns - 1;
        break;
      case 1:
        left = q + 3 * level + (rows - 1) % 3;
        right = q + (rows - 1) / 3;
        break;
      default:
        left = q + columns - 1;
        right = q + 3 * level + (rows - 1) % 3;
        break;
    }
    TRowWriter writer(request.BitMatrix + static_cast<size_t>(r) * rowBytes);
    writer.Put(kStartPattern, 17);
    writer.Put(patterns[left], 17);
    for (int32_t c = 0; c < columns; ++c) writer.Put(patterns[*codeword++], 17);
    writer.Put(patterns[right], 17);
    writer.Put(kStopPattern, 18);
    writer.Finish();
  }
}

}  // namespace pdf417
