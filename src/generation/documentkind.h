#pragma once
// The kinds of document one generation run makes (their names are in
// generation/kindnames): which of the request's fields each kind uses, and
// the texts only a kind prints. Texts are code page 936 unless said.
#include <string>
#include <string_view>
#include <vector>

#include "generation/kindnames.h"

struct DocumentRequest;
struct OrderSigner;

namespace gen {

// Whether `kind` prints the request field named `field` (its name in a
// request file). Fields that every kind prints are not listed and answer
// true.
bool KindUsesField(Kind kind, std::string_view field);
// The request-file fields that only some kinds use, in the file's order.
const std::vector<const char*>& KindDependentFields();

// Empties the request's fields that its kind does not use, so that the
// run, the register and a request file written from it see none of them.
void DropUnusedFields(DocumentRequest& request);

// An order's signers, one a row: the first (signerTitle, signerName), then
// a joint order's further signers.
std::vector<OrderSigner> OrderSigners(const DocumentRequest& request);
// The widest of their names in characters (a code page 936 double-byte
// character is one, a single byte half of one).
double WidestSignerName(const std::vector<OrderSigner>& signers);

// The mark's text: the 文件 format's (the authority's mark), a letter's
// (the authority's full name), an order's (the name and "令" or "命令"),
// the minutes' (the meeting's name and "纪要").
std::string KindMarkText(const DocumentRequest& request, std::string_view authority);

// "令" and "命令", the words an order's mark may end in.
bool IsOrderWord(std::string_view word);
// An order's number: one to six digits.
bool IsOrderNumber(std::string_view number);
// "第N号".
std::string OrderNumberLine(std::string_view number);

// The minutes' attendance lines: "出席：", "请假：", "列席：" each with the
// text typed after it, for each text that is not empty, in that order.
struct AttendanceLine {
  std::string label;  // with its full-width colon
  std::string names;
};
std::vector<AttendanceLine> AttendanceLines(const DocumentRequest& request);

}  // namespace gen
