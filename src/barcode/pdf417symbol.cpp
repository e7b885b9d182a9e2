#include "barcode/pdf417symbol.h"

#include "barcode/pdf417encoder.h"
#include "platform/errors.h"

void TPDF417Symbol::Encode(std::string_view data, const TPDF417Shape& shape, TPDF417SymbolInfo* info) {
  if (data.size() > static_cast<size_t>(TPDF417Request::MaxDataLength)) throw VmError("The text is too big");
  TPDF417Request request;
  request.Data = reinterpret_cast<const uint8_t*>(data.data());
  request.DataLength = static_cast<int32_t>(data.size());
  if (!shape.AutoErrorLevel) {
    request.Flags |= TPDF417Request::GivenLevel;
    request.Level = shape.ErrorLevel;
  }
  request.Columns = shape.Columns;
  request.Rows = shape.Rows;
  if (shape.FixedColumn && shape.FixedRow) {
    request.Flags |= TPDF417Request::FixedGrid;
  } else if (shape.FixedColumn) {
    request.Flags |= TPDF417Request::FixedColumns;
  } else if (shape.FixedRow) {
    request.Flags |= TPDF417Request::FixedRows;
  }
  EncodeSymbol(request);
  if (request.ErrorCode != TPDF417Request::Success) throw VmError("The text is too big");

  // The matrix rows have the bitmap's layout already.
  width_ = request.RowBits;
  height_ = request.Rows;
  stride_ = (request.RowBits - 1) / 8 + 1;
  bits_.assign(request.BitMatrix, request.BitMatrix + request.MatrixSize);
  if (info != nullptr) {
    info->Columns = request.Columns;
    info->Rows = request.Rows;
    info->Level = request.Level;
    info->Codewords.assign(request.Codewords, request.Codewords + request.CodewordCount);
  }
}

void TPDF417Symbol::Clear() {
  width_ = 0;
  height_ = 0;
  stride_ = 0;
  bits_.clear();
}
