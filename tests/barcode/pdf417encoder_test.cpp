// The encoder against its worked examples, its limits and a real decoder.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "barcode/pdf417encoder.h"
#include "barcode/pdf417encoderimpl.h"
#include "platform/codepage.h"
#include "support/pdf417_decode.h"

namespace {

using Codewords = std::vector<int>;

// The example payload of the barcode window (139 bytes).
std::string ExamplePayload() {
  // Converted to code page 936 the text is 139 bytes.
  return cp936::FromUtf8(
      "GB0626-2005^ZX000124^示例市人民政府^通知^示政〔2013〕5号^各区人民政府^关于示例工作的通知^无^特急^"
      "20130305^^示例市人民政府办公厅^20130306^^|");
}

// Only the pointer is stored, so the string must outlive every use of the request.
void SetData(TPDF417Request& request, const std::string& data) {
  request.Data = reinterpret_cast<const uint8_t*>(data.data());
  request.DataLength = static_cast<int32_t>(data.size());
}

// The length descriptor and data codewords of `data`, before the grid is
// chosen; empty when the data is too big.
Codewords DataCodewords(const std::string& data) {
  TPDF417Request request;
  SetData(request, data);
  pdf417::TSegmentList segments;
  pdf417::SplitSegments(request.Data, request.DataLength, segments);
  // Only the splitting and compaction steps run, so no grid, level or matrix is chosen.
  const int used = pdf417::EmitCodewords(request, segments);
  if (request.ErrorCode != 0) return {};
  Codewords result(request.Codewords, request.Codewords + used);
  // Entry 0 is the length descriptor and counts itself: "abc" gives 3, the descriptor and two data
  // codewords.
  result[0] = used;
  return result;
}

// Each segment as its kind letter and byte length, space separated, such as "T2 N13 T2".
std::string SegmentsOf(const std::string& data) {
  pdf417::TSegmentList segments;
  pdf417::SplitSegments(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int32_t>(data.size()), segments);
  std::string text;
  for (const auto& s : segments) {
    if (!text.empty()) text += ' ';
    text += s.Kind + std::to_string(s.Length());
  }
  return text;
}

Codewords Range(const TPDF417Request& request, int from, int count) {
  return Codewords(request.Codewords + from, request.Codewords + from + count);
}

// Counts pad entries (value 900) from the end of the data to where error correction starts, since
// correction fills the last 2 << Level entries: 8 at level 2, 16 at level 3.
int CountPads(const TPDF417Request& request, int dataEnd) {
  int pads = 0;
  for (int i = dataEnd; i < request.CodewordCount - (2 << request.Level); ++i) pads += request.Codewords[i] == 900;
  return pads;
}

std::string RowBits(const TPDF417Request& request, int row) {
  // Rows are packed most significant bit first and padded to whole bytes: 86 modules take 11 bytes
  // with the last 2 bits unused.
  const int rowBytes = (request.RowBits - 1) / 8 + 1;
  std::string bits;
  for (int k = 0; k < request.RowBits; ++k)
    bits += ((request.BitMatrix[row * rowBytes + k / 8] >> (7 - k % 8)) & 1) ? '1' : '0';
  return bits;
}

// --- Data codewords ---------------------------------------------------------

struct CodewordCase {
  const char* name;
  std::string data;
  Codewords expected;
};

// Names the case in test output instead of printing its bytes.
void PrintTo(const CodewordCase& c, std::ostream* os) { *os << c.name; }

class DataCodewordsTest : public ::testing::TestWithParam<CodewordCase> {};

TEST_P(DataCodewordsTest, MatchesWorkedExampleAndDecodes) {
  const std::string& data = GetParam().data;
  EXPECT_EQ(DataCodewords(data), GetParam().expected);
  TPDF417Request request;
  SetData(request, data);
  EncodeSymbol(request);
  ASSERT_EQ(request.ErrorCode, 0);
  EXPECT_EQ(pdf417test::DecodeMatrix(request.BitMatrix, request.RowBits, request.Rows, 3, 2), data);
}

// Text codewords pack two sub-mode values as high × 30 + low: "abc" gives the lower latch 27 with
// a (0) as 810, then b and c as 1 × 30 + 2 = 32; "1234567" stays text, the mixed latch 28 with 1
// giving 841; "12345678" is numeric, the digits with a 1 in front read in base 900 as 138, 628,
// 478 after the 902 latch.
INSTANTIATE_TEST_SUITE_P(
    Examples, DataCodewordsTest,
    ::testing::Values(
        CodewordCase{"PdfBarcode", "PDF417 BARCODE", {9, 453, 178, 121, 236, 841, 17, 74, 94}},
        CodewordCase{"LowerLatch", "abc", {3, 810, 32}},
        CodewordCase{"OddCountPadded", "Ab", {3, 27, 59}},
        CodewordCase{"AlphaShiftFromLower", "AbC", {4, 27, 57, 89}},
        CodewordCase{"PunctuationLatchThroughMixed", "a;;;b", {6, 810, 865, 0, 29, 811}},
        CodewordCase{"TabTakenAsMixed", "A\tB", {4, 28, 388, 59}},
        CodewordCase{"EightDigitsAloneAreNumeric", "12345678", {5, 902, 138, 628, 478}},
        CodewordCase{"SevenDigitsStayText", "1234567", {5, 841, 63, 125, 187}},
        CodewordCase{"ThirteenDigitsBetweenText", "AB1234567890123CD", {10, 1, 902, 17, 110, 836, 811, 223, 900, 63}},
        CodewordCase{"SingleBytesAbsorbedByText", "\x81" "ABCDE\x82", {8, 913, 129, 1, 63, 149, 913, 130}},
        CodewordCase{"ChineseBetweenShortText", "x^\xD6\xD0^y", {7, 924, 201, 648, 289, 165, 341}},
        CodewordCase{"SixBytes", std::string(6, '\xFF'), {7, 924, 429, 11, 71, 222, 855}},
        CodewordCase{"SevenBytes", std::string(7, '\xFF'), {8, 901, 429, 11, 71, 222, 855, 255}},
        // Below: rules that the examples above do not reach.
        CodewordCase{"LowerToAlphaLatchBeforeTwoCapitals", "aBCD", {5, 810, 868, 32, 119}},
        CodewordCase{"MixedToAlphaAndLower", "1A1a", {5, 841, 840, 841, 810}},
        CodewordCase{"PunctuationShiftWhenNotFollowed", "A;B", {3, 29, 1}},
        CodewordCase{"ByteShiftInPunctuationLatchesBack", "ABCDE;;;\x80", {8, 1, 63, 148, 750, 0, 913, 128}},
        CodewordCase{"NumericSegmentAtStart", "1234567890123ab", {10, 902, 17, 110, 836, 811, 223, 900, 810, 59}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pdf417Segments, SplitAndMerge) {
  // Thirteen digits split off as a numeric segment.
  EXPECT_EQ(SegmentsOf("AB1234567890123CD"), "T2 N13 T2");
  // Twelve do not, and the letters and digits form one text run.
  EXPECT_EQ(SegmentsOf("AB123456789012CD"), "T16");
  // The five letters take the single bytes on both sides.
  EXPECT_EQ(SegmentsOf("\x81" "ABCDE\x82"), "T7");
  // Texts of 2 around a byte run of 2: no single-byte join, so the byte segment takes both short
  // texts.
  EXPECT_EQ(SegmentsOf("x^\xD6\xD0^y"), "B6");
  // A single byte between text runs of 3 or more together joins them.
  EXPECT_EQ(SegmentsOf("a\x80" "bc"), "T4");
  // Here the two texts total 2, so the byte segment takes both as B3.
  EXPECT_EQ(SegmentsOf("a\x80" "b"), "B3");
  // A numeric segment stops every merge across it.
  EXPECT_EQ(SegmentsOf("\x80" "1234567890123\x80"), "B1 N13 B1");
  // The 6-byte text cannot take a byte run of 2, and the numeric segment stays apart.
  EXPECT_EQ(SegmentsOf("abcdef\x80\x81" "1234567890123"), "T6 B2 N13");
  // Twelve digits stay inside their text.
  EXPECT_EQ(SegmentsOf("123456789012"), "N12");
  EXPECT_EQ(SegmentsOf("123456789012\x80"), "T13");
  EXPECT_EQ(SegmentsOf(""), "");
  // The example payload of the barcode window.
  EXPECT_EQ(SegmentsOf(ExamplePayload()), "T21 B75 T11 B20 T12");
}

TEST(Pdf417Segments, ExamplePayloadNeedsOneHundredTenEntries) {
  const std::string payload = ExamplePayload();
  ASSERT_EQ(payload.size(), 139u);
  // 110 entries, the descriptor included.
  EXPECT_EQ(DataCodewords(payload).size(), 110u);
}

// The merge rules followed word for word: every merge starts the pass again
// from the first segment. The encoder resumes next to the merge instead;
// both must give the same segments.
std::string ReferenceSegmentsOf(const std::string& data) {
  using pdf417::TSegment;
  const int n = static_cast<int>(data.size());
  // Text bytes are tab, LF, CR and 32 to 126; every other byte goes to a byte run.
  auto isText = [&](int i) {
    const uint8_t b = static_cast<uint8_t>(data[i]);
    return b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 126);
  };
  std::vector<TSegment> list;
  auto split = [&](int from, int to) {
    for (int i = from; i < to;) {
      int j = i + 1;
      while (j < to && isText(j) == isText(i)) ++j;
      list.push_back(TSegment{isText(i) ? 'T' : 'B', i, j});
      i = j;
    }
  };
  // Digit runs of 13 or more become numeric segments, and the stretch before each is split into
  // alternating text and byte runs.
  int stretch = 0;
  for (int i = 0; i < n;) {
    if (!std::isdigit(static_cast<unsigned char>(data[i]))) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && std::isdigit(static_cast<unsigned char>(data[j]))) ++j;
    if (j - i >= 13) {
      split(stretch, i);
      list.push_back(TSegment{'N', i, j});
      stretch = j;
    }
    i = j;
  }
  split(stretch, n);
  // Replaces segments first to last with one that spans them, of the kind of segment `into`.
  auto absorb = [&](size_t into, size_t first, size_t last) {
    TSegment merged{list[into].Kind, list[first].Start, list[last].End};
    list.erase(list.begin() + first, list.begin() + last + 1);
    list.insert(list.begin() + first, merged);
  };
  auto pass = [&](auto rule) {
    // Repeats the scan until one finds nothing to merge; each merge ends the scan so the next
    // starts at index 0.
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t i = 0; i < list.size() && !merged; ++i) merged = rule(i);
    }
  };
  // Rule 1: a single byte between two texts of 3 or more bytes together becomes one text with
  // them.
  pass([&](size_t i) {
    if (list[i].Kind != 'B' || list[i].Length() != 1 || i == 0 || i + 1 >= list.size()) return false;
    if (list[i - 1].Kind != 'T' || list[i + 1].Kind != 'T') return false;
    if (list[i - 1].Length() + list[i + 1].Length() < 3) return false;
    absorb(i - 1, i - 1, i + 1);
    return true;
  });
  // Merges segment i with whichever neighbours the predicate takes, keeping i's kind; neither rule
  // below takes a numeric neighbour.
  auto neighbours = [&](size_t i, auto takes) {
    const bool left = i > 0 && takes(list[i - 1]);
    const bool right = i + 1 < list.size() && takes(list[i + 1]);
    if (!left && !right) return false;
    absorb(i, left ? i - 1 : i, right ? i + 1 : i);
    return true;
  };
  // Rule 2: a text of 5 or more bytes takes neighbouring texts and single bytes.
  pass([&](size_t i) {
    if (list[i].Kind != 'T' || list[i].Length() < 5) return false;
    return neighbours(i, [](const TSegment& s) { return s.Kind == 'T' || (s.Kind == 'B' && s.Length() == 1); });
  });
  // Rule 3: a byte segment takes neighbouring byte segments and texts shorter than 5.
  pass([&](size_t i) {
    if (list[i].Kind != 'B') return false;
    return neighbours(i, [](const TSegment& s) { return s.Kind == 'B' || (s.Kind == 'T' && s.Length() < 5); });
  });
  // Data that is only digits, at least 8, and left as one text becomes numeric.
  if (list.size() == 1 && list[0].Kind == 'T' && list[0].Length() >= 8 &&
      data.find_first_not_of("0123456789") == std::string::npos) {
    list[0].Kind = 'N';
  }
  std::string text;
  for (const auto& s : list) {
    if (!text.empty()) text += ' ';
    text += s.Kind + std::to_string(s.Length());
  }
  return text;
}

TEST(Pdf417Segments, MergesAsTheRulesSayOnRandomRuns) {
  // Fixed seed so a failure repeats; each text is up to 12 runs of one of five byte kinds.
  std::mt19937 random(936);
  const char kinds[] = {'a', ';', '7', '\x80', '\xD6'};
  for (int t = 0; t < 3000; ++t) {
    std::string data;
    const int runs = 1 + static_cast<int>(random() % 12);
    for (int r = 0; r < runs; ++r) {
      const char c = kinds[random() % std::size(kinds)];
      // Digit runs reach 16 so some pass the 13 of a numeric segment; other runs are up to 2 or up
      // to 7 at random.
      const int length = 1 + static_cast<int>(random() % (c == '7' ? 16 : random() % 2 == 0 ? 2 : 7));
      data.append(static_cast<size_t>(length), c);
    }
    ASSERT_EQ(SegmentsOf(data), ReferenceSegmentsOf(data)) << testing::PrintToString(data);
  }
}

// --- Grid, level, pads, error correction ------------------------------------

struct GridCase {
  const char* name;
  uint32_t flags;
  int level;
  int columns;
  int rows;
  int expectedColumns;
  int expectedRows;
  int expectedLevel;
  // The pad entries between the 9 data entries and error correction.
  int expectedPads;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridTest, PdfBarcodeGrid) {
  const GridCase& c = GetParam();
  // This text takes 9 entries, and cells = data + pads + 2 << level: the automatic 1 × 17 is 9 + 0
  // + 8.
  const std::string text = "PDF417 BARCODE";
  TPDF417Request request;
  SetData(request, text);
  request.Flags = c.flags;
  request.Level = c.level;
  request.Columns = c.columns;
  request.Rows = c.rows;
  EncodeSymbol(request);
  ASSERT_EQ(request.ErrorCode, 0);
  EXPECT_EQ(request.Columns, c.expectedColumns);
  EXPECT_EQ(request.Rows, c.expectedRows);
  EXPECT_EQ(request.Level, c.expectedLevel);
  EXPECT_EQ(request.CodewordCount, c.expectedColumns * c.expectedRows);
  // The descriptor counts the pads as well as the data.
  EXPECT_EQ(request.Codewords[0], 9 + c.expectedPads);
  EXPECT_EQ(CountPads(request, 9), c.expectedPads);
  // Start 17, stop 18 and two indicators of 17 make the 69.
  EXPECT_EQ(request.RowBits, 17 * c.expectedColumns + 69);
    // Two pixels a module: the decoder does not find three-row symbols of
  // one-pixel modules (nine pixels high).
  EXPECT_EQ(pdf417test::DecodeMatrix(request.BitMatrix, request.RowBits, request.Rows, 3, 2), text);
}

using Req = TPDF417Request;
// Cells worked through: level 8 takes 512, so 12 × 44 = 528 = 9 + 7 + 512; 40 columns are cut to
// 30 and 3 rows give 90 = 9 + 17 + 64 at level 5; a 2 × 3 grid grows to 2 × 9 = 18 = 9 + 1 + 8; 30
// × 90 shrinks to 29 × 32 = 928 = 9 + 407 + 512.
INSTANTIATE_TEST_SUITE_P(
    Examples, GridTest,
    ::testing::Values(GridCase{"Automatic", 0, 0, 0, 0, 1, 17, 2, 0},
                      GridCase{"GivenLevel0", Req::GivenLevel, 0, 0, 0, 1, 11, 0, 0},
                      GridCase{"GivenLevel8", Req::GivenLevel, 8, 0, 0, 12, 44, 8, 7},
                      GridCase{"GivenLevelNegative", Req::GivenLevel, -3, 0, 0, 1, 11, 0, 0},
                      GridCase{"FixedColumns3", Req::FixedColumns, 0, 3, 0, 3, 6, 2, 1},
                      GridCase{"FixedColumns40", Req::FixedColumns, 0, 40, 0, 30, 3, 5, 17},
                      GridCase{"FixedRows5", Req::FixedRows, 0, 0, 5, 4, 5, 2, 3},
                      GridCase{"FixedRows2", Req::FixedRows, 0, 0, 2, 6, 3, 2, 1},
                      GridCase{"FixedGrid4x10", Req::FixedGrid, 0, 4, 10, 4, 10, 3, 15},
                      GridCase{"FixedGridTooSmall", Req::FixedGrid, 0, 2, 3, 2, 9, 2, 1},
                      GridCase{"FixedGridTooLarge", Req::FixedGrid, 0, 30, 90, 29, 32, 8, 407},
                      GridCase{"FixedGridTooLargeNarrow", Req::FixedGrid, 0, 20, 90, 16, 58, 8, 407}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pdf417Symbol, PdfBarcodeErrorCorrectionAndFirstRow) {
  TPDF417Request request;
  request.Data = reinterpret_cast<const uint8_t*>("PDF417 BARCODE");  // length up to the zero byte
  EncodeSymbol(request);
  ASSERT_EQ(request.ErrorCode, 0);
  EXPECT_EQ(request.DataLength, 14);
  // 9 data entries, then the 8 correction entries of level 2.
  EXPECT_EQ(Range(request, 0, 17),
            (Codewords{9, 453, 178, 121, 236, 841, 17, 74, 94, 888, 813, 313, 111, 452, 192, 10, 77}));
  EXPECT_EQ(request.RowBits, 86);
  // 17 rows of 11 bytes.
  EXPECT_EQ(request.MatrixSize, 187);
  // Row 0: start, left indicator, the one data codeword, right indicator, stop.
  EXPECT_EQ(RowBits(request, 0),
            "11111111010101000" "11111010100111110" "10101000001000000" "11101010111000000" "111111101000101001");
  // The bits after the last module of a row stay 0.
  EXPECT_EQ(request.BitMatrix[10] & 0x03, 0);

  // Reset clears the previous result before the request is used again.
  request.Reset();
  request.Data = reinterpret_cast<const uint8_t*>("PDF417 BARCODE");
  request.Flags = TPDF417Request::GivenLevel;
  request.Level = 0;
  EncodeSymbol(request);
  // At level 0 only 2 correction entries follow the 9 data entries.
  EXPECT_EQ(Range(request, 9, 2), (Codewords{87, 124}));
}

TEST(Pdf417Symbol, GeneratorOfLevelTwo) {
  // Level 2 has 2 << 2 = 8 coefficients.
  const uint16_t* g = pdf417::GeneratorCoefficients(2);
  EXPECT_EQ(Codewords(g, g + 8), (Codewords{237, 308, 436, 284, 646, 653, 428, 379}));
}

TEST(Pdf417Symbol, RowIndicatorsAndClusters) {
  // Every row: start, left indicator, data, right indicator, stop, with the
  // row's cluster (0, 3, 6 by row mod 3) and the indicators of the standard.
  const std::string text(200, 'x');
  TPDF417Request request;
  SetData(request, text);
  EncodeSymbol(request);
  ASSERT_EQ(request.ErrorCode, 0);
  const int rows = request.Rows, columns = request.Columns, level = request.Level;
  for (int r = 0; r < rows; ++r) {
    // The indicator base steps by 30 every three rows.
    const int q = 30 * (r / 3);
    const int cluster = 3 * (r % 3);
    // The three indicator values, (rows - 1) / 3, 3 × level + (rows - 1) % 3 and columns - 1,
    // rotate between left and right by row mod 3.
    const int left[3] = {q + (rows - 1) / 3, q + 3 * level + (rows - 1) % 3, q + columns - 1};
    const int right[3] = {q + columns - 1, q + (rows - 1) / 3, q + 3 * level + (rows - 1) % 3};
    auto pattern = [&](int codeword) {
      std::string bits;
      const uint32_t p = pdf417::CodewordPattern(cluster, codeword);
      // Bits from 16 down to 0, most significant first, as the matrix stores them.
      for (int b = 16; b >= 0; --b) bits += ((p >> b) & 1) ? '1' : '0';
      return bits;
    };
    std::string expected = "11111111010101000" + pattern(left[r % 3]);
    for (int c = 0; c < columns; ++c) expected += pattern(request.Codewords[r * columns + c]);
    expected += pattern(right[r % 3]) + "111111101000101001";
    ASSERT_EQ(RowBits(request, r), expected) << "row " << r;
  }
}

TEST(Pdf417Symbol, GridSidesStayInTheirLimits) {
  // 300 capitals: n = 151, automatic level 3, need 167.
  const std::string text(300, 'A');
  struct Case {
    uint32_t flags;
    int columns, rows;
    int expectedColumns, expectedRows;
  };
  const Case cases[] = {
      {TPDF417Request::FixedColumns, 1, 0, 2, 90},  // 167 rows would pass 90
      {TPDF417Request::FixedRows, 0, 3, 30, 6},     // 56 columns would pass 30
      {TPDF417Request::FixedRows, 0, 100, 2, 90},   // rows clamped to 90
  };
  for (const Case& c : cases) {
    TPDF417Request request;
    SetData(request, text);
    request.Flags = c.flags;
    request.Columns = c.columns;
    request.Rows = c.rows;
    EncodeSymbol(request);
    ASSERT_EQ(request.ErrorCode, 0);
    EXPECT_EQ(request.Columns, c.expectedColumns);
    EXPECT_EQ(request.Rows, c.expectedRows);
    EXPECT_EQ(request.Level, 3);  // 180 cells leave 29 free
    // 180 cells less 16 correction and 151 data entries leave 13 pads.
    EXPECT_EQ(CountPads(request, 151), 180 - 16 - 151);
    EXPECT_EQ(pdf417test::DecodeMatrix(request.BitMatrix, request.RowBits, request.Rows), text);
  }
}

TEST(Pdf417Symbol, AspectRatioIsClampedAndStored) {
  const std::string text = "PDF417 BARCODE";
  struct Case {
    double given, stored;
    int columns;
  };
  // Zero and negative ratios become 0.001 and give 30 columns; 5000 becomes 1000 and gives 1
  // column, as does 0.5 kept as is.
  const Case cases[] = {{0.0, 0.001, 30}, {-1.0, 0.001, 30}, {5000.0, 1000.0, 1}, {0.5, 0.5, 1}};
  for (const Case& c : cases) {
    TPDF417Request request;
    SetData(request, text);
    request.AspectRatio = c.given;
    EncodeSymbol(request);
    ASSERT_EQ(request.ErrorCode, 0);
    EXPECT_DOUBLE_EQ(request.AspectRatio, c.stored);
    EXPECT_EQ(request.Columns, c.columns) << c.given;
  }
}

struct ThresholdCase {
  int bytes;  // bytes of one value 80 hex or above: n = 2 + 5 * (bytes div 6) + bytes mod 6
  int n;
  int automaticLevel;
  int columns;
  int rows;
};

// Up to 40 entries stay at level 2, 41 to 160 take 3, 161 to 320 take 4, 321 takes 5; 926 entries
// is the largest and fills 16 × 58 = 928 cells at level 0; a column count of 0 leaves the grid
// unchecked.
TEST(Pdf417Symbol, AutomaticLevelThresholds) {
  const ThresholdCase cases[] = {{45, 40, 2, 3, 16},   {46, 41, 3, 3, 19},   {189, 160, 3, 0, 0},
                                 {190, 161, 4, 0, 0},  {381, 320, 4, 0, 0},  {382, 321, 5, 0, 0},
                                 {1108, 926, 0, 16, 58}};
  for (const ThresholdCase& c : cases) {
    SCOPED_TRACE(c.n);
    // One byte value repeated makes one byte segment, so n follows the formula: 45 bytes give 2 +
    // 35 + 3 = 40.
    const std::string data(c.bytes, '\xB0');
    TPDF417Request request;
    SetData(request, data);
    pdf417::TSegmentList segments;
    pdf417::SplitSegments(request.Data, request.DataLength, segments);
    // The steps before ChooseGrid run by hand, the descriptor filled in, so the grid choice is
    // tested alone.
    request.CodewordCount = pdf417::EmitCodewords(request, segments);
    request.Codewords[0] = request.CodewordCount;
    ASSERT_EQ(request.CodewordCount, c.n);
    // The level chosen before the grid is the one whose codewords "need"
    // counts; the final level is the largest that the cells leave room for.
    pdf417::ChooseGrid(request);
    const int cells = request.Columns * request.Rows;
    const int need = c.n + (2 << c.automaticLevel);
    if (c.columns != 0) {
      EXPECT_EQ(request.Columns, c.columns);
      EXPECT_EQ(request.Rows, c.rows);
    }
    // At 926 entries the grid is the largest, so the one-row-fewer check does not apply.
    if (c.n < 926) {
      EXPECT_GE(cells, need);
      EXPECT_LT(cells - request.Columns, need);  // one row fewer would not hold it
    }
    EXPECT_EQ(request.Level, pdf417::MaxLevel(cells - c.n));
    EXPECT_GE(request.Level, c.automaticLevel);
    // After ChooseGrid the count is the cells less correction, that is data and pads.
    EXPECT_EQ(request.CodewordCount, cells - (2 << request.Level));
  }
}

TEST(Pdf417Symbol, ExamplePayloadGrid) {
  const std::string payload = ExamplePayload();
  TPDF417Request request;
  SetData(request, payload);
  EncodeSymbol(request);
  ASSERT_EQ(request.ErrorCode, 0);
  // 110 entries at level 3 need 126 cells; 5 × 26 = 130 leaves 4 pads, and 154 = 17 × 5 + 69.
  EXPECT_EQ(request.Level, 3);
  EXPECT_EQ(request.Columns, 5);
  EXPECT_EQ(request.Rows, 26);
  // After a full encode the count is every cell, correction included.
  EXPECT_EQ(request.CodewordCount, 130);
  EXPECT_EQ(request.Codewords[0], 114);  // 110 used entries and four pads
  EXPECT_EQ(CountPads(request, 110), 4);
  EXPECT_EQ(request.RowBits, 154);
  EXPECT_EQ(pdf417test::DecodeMatrix(request.BitMatrix, request.RowBits, request.Rows), payload);
}

// --- Limits -----------------------------------------------------------------

TEST(Pdf417Limits, DataLength) {
  // 5420 bytes pass the length test and reach the compaction (which here
  // writes the numeric segment before the byte segment fails); 5421 bytes
  // fail before any segment is made.
  for (int length : {5420, 5421}) {
    SCOPED_TRACE(length);
    // Thirteen digits first so a numeric segment is written before the byte segment.
    const std::string data = "1234567890123" + std::string(length - 13, '\xFF');
    TPDF417Request request;
    SetData(request, data);
    // Entry 1 starts at -1 to show whether the compaction wrote anything; 902 there is the numeric
    // latch.
    request.Codewords[1] = -1;
    EncodeSymbol(request);
    EXPECT_EQ(request.ErrorCode, 1);
    EXPECT_EQ(request.BitMatrix, nullptr);
    EXPECT_EQ(request.Codewords[1], length == 5420 ? 902 : -1);
  }
}

struct CapacityCase {
  const char* name;
  std::string largest;  // the largest payload of its kind that fits in 926 entries
  char more;            // one byte more of the same kind
};

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.name; }

class CapacityTest : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(CapacityTest, LargestFitsAndOneMoreFails) {
  const CapacityCase& c = GetParam();
  {
    TPDF417Request request;
    SetData(request, c.largest);
    EncodeSymbol(request);
    ASSERT_EQ(request.ErrorCode, 0);
    // The descriptor at 926 and 928 cells leave only the 2 correction entries of level 0.
    EXPECT_EQ(request.Codewords[0], 926);
    EXPECT_EQ(request.Columns * request.Rows, 928);
    EXPECT_EQ(request.Level, 0);
    EXPECT_EQ(pdf417test::DecodeMatrix(request.BitMatrix, request.RowBits, request.Rows), c.largest);
  }
  const std::string bigger = c.largest + c.more;
  TPDF417Request request;
  SetData(request, bigger);
  EncodeSymbol(request);
  EXPECT_EQ(request.ErrorCode, 1);
  EXPECT_EQ(request.BitMatrix, nullptr);
}

// 1850 capitals are 925 pairs plus the descriptor; 1108 bytes give 2 + 5 × 184 + 4 = 926.
INSTANTIATE_TEST_SUITE_P(Limits, CapacityTest,
                         ::testing::Values(CapacityCase{"Text", std::string(1850, 'A'), 'A'},
                                           CapacityCase{"Numeric", std::string(2710, '7'), '7'},
                                           CapacityCase{"Bytes", std::string(1108, '\x80'), '\x80'},
                                           // A text and a byte segment: the last segment crosses
                                           CapacityCase{"TextThenBytes",
                                                        std::string(100, 'a') + std::string(1047, '\xC1'), '\xC1'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pdf417Limits, ByteShiftsCountTowardsTheCapacity) {
  // A long text run with single non-text bytes in it: each shift costs two
  // codewords and the whole stays one text segment.
  std::string data;
  while (data.size() < 2400) data += "ABCDEFGHIJ\x90";
  TPDF417Request request;
  SetData(request, data);
  EncodeSymbol(request);
  // One shift per 11 bytes pushes about 2400 bytes past the capacity; half of them fit.
  EXPECT_EQ(request.ErrorCode, 1);
  data.resize(1200);
  TPDF417Request smaller;
  SetData(smaller, data);
  EncodeSymbol(smaller);
  ASSERT_EQ(smaller.ErrorCode, 0);
  EXPECT_EQ(pdf417test::DecodeMatrix(smaller.BitMatrix, smaller.RowBits, smaller.Rows), data);
}

TEST(Pdf417Limits, EmptyDataGivesASymbolWithoutData) {
  TPDF417Request request;
  request.Data = reinterpret_cast<const uint8_t*>("");
  EncodeSymbol(request);
  ASSERT_EQ(request.ErrorCode, 0);
  EXPECT_EQ(request.DataLength, 0);
  // Empty data still gives a matrix, one column wide.
  EXPECT_EQ(request.Columns, 1);
  EXPECT_NE(request.BitMatrix, nullptr);
}

// --- Round trip through a real decoder --------------------------------------

// A corpus of the kinds of text the symbol carries, from a fixed seed.
class Corpus {
 public:
  explicit Corpus(uint32_t seed) : random_(seed) {}

  // Both ends inclusive.
  int Pick(int low, int high) { return low + static_cast<int>(random_() % static_cast<uint32_t>(high - low + 1)); }

  std::string Chinese(int chars) {
    std::string s;
    for (int i = 0; i < chars; ++i) {
      // Two bytes a character: lead byte B0 to D7 hex, trail byte A1 to FE hex.
      s += static_cast<char>(Pick(0xB0, 0xD7));
      s += static_cast<char>(Pick(0xA1, 0xFE));
    }
    return s;
  }
  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Pick(0, 9));
    return s;
  }
  std::string From(const std::string& alphabet, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += alphabet[Pick(0, static_cast<int>(alphabet.size()) - 1)];
    return s;
  }
  std::string HighBytes(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(Pick(0x80, 0xFF));
    return s;
  }
  // A mixture of every kind, about `length` bytes long.
  std::string Mixed(int length) {
    static const std::string kPunctuation = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'&#+%=^ ";
    static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ";
    std::string s;
    while (static_cast<int>(s.size()) < length) {
      switch (Pick(0, 7)) {
        case 0: s += Chinese(Pick(1, 12)); break;
        case 1: s += Digits(Pick(1, 30)); break;
        case 2: s += From(kPunctuation, Pick(1, 6)); break;
        case 3: s += "\r\n"; break;
        case 4: s += HighBytes(Pick(1, 8)); break;
        case 5: s += From(kLetters, Pick(1, 15)); break;
        case 6: s += "^"; break;
        default: s += static_cast<char>(Pick(1, 255)); break;
      }
    }
    // The last piece may overshoot, so the cut can split a two-byte pair; no piece holds a zero
    // byte, the random single byte starting at 1.
    s.resize(length);
    return s;
  }

 private:
  std::mt19937 random_;
};

TEST(Pdf417RoundTrip, CorpusDecodesToItsBytes) {
  Corpus corpus(20130305);
  std::vector<std::string> texts;
  static const std::string kPunctuation = ";<>@[\\]_`~!,:-.$/\"|*()?{}'";
  // 17 lengths × 4 = 68 mixed texts; with 7 digit, 4 Chinese, 5 punctuation, 7 byte and 3 line
  // texts, the payload and 120 more, 215 texts in all.
  for (int length : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 139, 233, 377, 610, 987, 1500, 2200})
    for (int i = 0; i < 4; ++i) texts.push_back(corpus.Mixed(length));
  for (int n : {1, 13, 44, 45, 100, 500, 1500}) texts.push_back(corpus.Digits(n));
  for (int n : {1, 10, 100, 600}) texts.push_back(corpus.Chinese(n));
  for (int n : {1, 3, 7, 50, 300}) texts.push_back(corpus.From(kPunctuation, n));
  for (int n : {1, 5, 6, 7, 12, 500, 1000}) texts.push_back(corpus.HighBytes(n));
  for (int n : {1, 20, 300}) {
    std::string crlf;
    for (int i = 0; i < n; ++i) crlf += corpus.From("abc XYZ", corpus.Pick(0, 5)) + "\r\n";
    texts.push_back(crlf);
  }
  texts.push_back(ExamplePayload());
  for (int i = 0; i < 120; ++i) texts.push_back(corpus.Mixed(corpus.Pick(1, 900)));

  int encoded = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    SCOPED_TRACE("text " + std::to_string(i) + ", " + std::to_string(text.size()) + " bytes");
    TPDF417Request request;
    SetData(request, text);
    EncodeSymbol(request);
    if (request.ErrorCode != 0) {
      // Only data that truly needs more than 926 entries may fail.
      EXPECT_GT(text.size(), 900u);
      continue;
    }
    ++encoded;
    EXPECT_LE(request.Codewords[0], 926);
    const auto decoded = pdf417test::DecodeMatrix(request.BitMatrix, request.RowBits, request.Rows);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, text);
  }
  // So at most 15 of the 215 may fail.
  EXPECT_GE(encoded, 200);
}

TEST(Pdf417RoundTrip, EveryGridShapeDecodes) {
  Corpus corpus(15438);
  // One 300-byte mixed text in every shape; each must keep within 3 to 90 rows and 30 columns and
  // decode.
  const std::string text = corpus.Mixed(300);
  struct Shape {
    uint32_t flags;
    int columns, rows, level;
  };
  const Shape shapes[] = {{TPDF417Request::FixedColumns, 1, 0, 0},  {TPDF417Request::FixedColumns, 30, 0, 0},
                          {TPDF417Request::FixedRows, 0, 90, 0},     {TPDF417Request::FixedRows, 0, 3, 0},
                          {TPDF417Request::FixedGrid, 7, 40, 0},     {TPDF417Request::GivenLevel, 0, 0, 8},
                          {TPDF417Request::GivenLevel, 0, 0, 0}};
  for (const Shape& shape : shapes) {
    TPDF417Request request;
    SetData(request, text);
    request.Flags = shape.flags;
    request.Columns = shape.columns;
    request.Rows = shape.rows;
    request.Level = shape.level;
    EncodeSymbol(request);
    ASSERT_EQ(request.ErrorCode, 0);
    SCOPED_TRACE(std::to_string(request.Columns) + " x " + std::to_string(request.Rows));
    EXPECT_GE(request.Rows, 3);
    EXPECT_LE(request.Rows, 90);
    EXPECT_LE(request.Columns, 30);
    EXPECT_EQ(pdf417test::DecodeMatrix(request.BitMatrix, request.RowBits, request.Rows, 3, 2), text);
  }
}

}  // namespace
