#pragma once
// The steps of EncodeSymbol, one function each, so that each can be checked
// on its own. Callers outside the encoder use pdf417encoder.h.
#include <cstdint>
#include <vector>

#include "barcode/pdf417encoder.h"

namespace pdf417 {

// One stretch of the data that one compaction mode encodes.
struct TSegment {
  char Kind;      // 'T' text, 'N' numeric, 'B' byte
  int32_t Start;  // index of its first byte in the data
  int32_t End;    // index one past its last byte
  int32_t Length() const { return End - Start; }
};

using TSegmentList = std::vector<TSegment>;

// Text compaction works on sub-mode values, two per data byte at most.
inline constexpr int32_t MaxTextValues = 2 * TPDF417Request::MaxDataLength;

// Cuts the data into numeric, text and byte segments and merges them.
void SplitSegments(const uint8_t* data, int32_t length, TSegmentList& segments);

// Writes the data codewords of every segment from Codewords[1] on and
// returns the write position after the last one (the number of used
// entries). Sets ErrorCode and stops when they would pass 926 entries.
int32_t EmitCodewords(TPDF417Request& request, const TSegmentList& segments);

// Each writes one segment's codewords at `position` and returns the new
// write position; when they would not fit they set ErrorCode and write
// nothing. `values` is working storage of MaxTextValues entries.
int32_t CompactText(TPDF417Request& request, const TSegment& segment, int32_t position, uint16_t* values);
int32_t CompactNumber(TPDF417Request& request, const TSegment& segment, int32_t position);
int32_t CompactBytes(TPDF417Request& request, const TSegment& segment, int32_t position);

// Level, grid and pads, from the CodewordCount used entries; afterwards
// Codewords holds every cell but the error-correction codewords.
void ChooseGrid(TPDF417Request& request);

// Appends the Reed-Solomon codewords of Level; CodewordCount becomes the
// number of cells.
void AddErrorCorrection(TPDF417Request& request);

// Allocates BitMatrix and draws the rows.
void DrawMatrix(TPDF417Request& request);

// Largest level whose error-correction codewords fit into `freeCells`.
int MaxLevel(int freeCells);

// The 17-module pattern of a codeword in cluster 0, 3 or 6, leftmost module
// in bit 16.
uint32_t CodewordPattern(int cluster, int codeword);

// Coefficients of the level's Reed-Solomon generator, lowest degree first,
// without the leading 1: 2^(level+1) values.
const uint16_t* GeneratorCoefficients(int level);

}  // namespace pdf417
