#pragma once
// PDF417 encoder (ISO/IEC 15438): turns a byte string into the symbol's bit
// matrix. Plain C++ without Qt and without state outside the request, so it
// can be called from anywhere.
//
// Use: reset a request (or construct one), set Data/DataLength and the
// wanted shape, call EncodeSymbol, read ErrorCode; on success read the
// finished symbol (BitMatrix, RowBits, Rows, Columns, Level, Codewords) and
// release the request (the destructor releases it too).
#include <cstdint>

struct TPDF417Request {
  // Flags.
  static constexpr uint32_t FixedGrid = 1;     // keep Columns x Rows when it holds the data
  static constexpr uint32_t FixedColumns = 2;  // keep Columns, derive Rows
  static constexpr uint32_t FixedRows = 4;     // keep Rows, derive Columns
  static constexpr uint32_t GivenLevel = 16;   // take Level instead of the automatic level

  static constexpr int32_t MaxDataLength = 5420;  // data bytes
  static constexpr int32_t MaxCells = 928;        // codewords of the largest symbol
  static constexpr int32_t MaxUsedEntries = 926;  // length descriptor + data codewords

  // ErrorCode values.
  static constexpr int32_t Success = 0;
  static constexpr int32_t TextTooBig = 1;

  uint8_t* BitMatrix = nullptr;  // out: the modules, rows of whole bytes, most significant bit first
  int32_t MatrixSize = 0;        // out: byte length of BitMatrix
  int32_t RowBits = 0;           // out: modules per row
  int32_t Rows = 0;              // in and out: wanted, then used, number of rows
  int32_t Columns = 0;           // in and out: wanted, then used, number of data columns
  int32_t Codewords[MaxCells] = {};  // out: [0] length descriptor, data, pads, error correction
  int32_t CodewordCount = 0;     // out: used entries of Codewords
  int32_t Level = 0;             // in and out: wanted, then used, error-correction level 0..8
  const uint8_t* Data = reinterpret_cast<const uint8_t*>("");  // in: not copied, not changed
  int32_t DataLength = -1;       // in: -1 = up to the first zero byte (then replaced by that count)
  uint32_t Flags = 0;            // in: FixedGrid, FixedColumns, FixedRows, GivenLevel
  double AspectRatio = 0.5;      // in: wanted height-to-width ratio
  double RowHeightRatio = 3.0;   // in: height of one row in module widths
  int32_t ErrorCode = Success;   // out

  TPDF417Request() = default;
  ~TPDF417Request() { Release(); }
  TPDF417Request(const TPDF417Request&) = delete;
  TPDF417Request& operator=(const TPDF417Request&) = delete;

  // Back to the defaults of a new request; Rows, Columns and Level stay as
  // they are, for the caller to set. A matrix still held is released first.
  void Reset();
  // Frees BitMatrix.
  void Release();
};

// Encodes request.Data. Success or failure is in request.ErrorCode; on
// failure (TextTooBig) BitMatrix stays null and the other outputs are not to
// be used.
void EncodeSymbol(TPDF417Request& request);
