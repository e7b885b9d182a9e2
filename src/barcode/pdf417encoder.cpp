/*
 * Resets and frees requests and runs encoding as a chain on one request: segments, codewords, grid
 * and level, error correction, then the bit matrix, each stage using the previous stage's outputs.
 */
#include "barcode/pdf417encoder.h"

#include <cstring>

#include "barcode/pdf417encoderimpl.h"

void TPDF417Request::Reset() {
  Release();
  Flags = 0;
  MatrixSize = 0;
  ErrorCode = Success;
  DataLength = -1;
  Data = reinterpret_cast<const uint8_t*>("");
  AspectRatio = 0.5;
  RowHeightRatio = 3.0;
}

void TPDF417Request::Release() {
  delete[] BitMatrix;
  BitMatrix = nullptr;
}

void EncodeSymbol(TPDF417Request& request) {
  request.Release();
  request.ErrorCode = TPDF417Request::Success;
  if (request.DataLength < 0) {
    request.DataLength = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(request.Data)));
  }
  if (request.DataLength > TPDF417Request::MaxDataLength) {
    request.ErrorCode = TPDF417Request::TextTooBig;
    return;
  }
  int32_t used = 0;
  {
    pdf417::TSegmentList segments;
    pdf417::SplitSegments(request.Data, request.DataLength, segments);
    used = pdf417::EmitCodewords(request, segments);
  }
  // A failed compaction stops here, leaving BitMatrix null from the Release above.
  if (request.ErrorCode != TPDF417Request::Success) return;
  request.CodewordCount = used;
  // Provisional length descriptor, counting itself; ChooseGrid replaces it once the padding is
  // known.
  request.Codewords[0] = used;
  pdf417::ChooseGrid(request);
  pdf417::AddErrorCorrection(request);
  pdf417::DrawMatrix(request);
}
