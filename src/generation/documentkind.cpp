#include "generation/documentkind.h"

#include <algorithm>
#include <iterator>

#include "generation/composition.h"
#include "generation/documentrequest.h"
#include "platform/codepage.h"

using namespace cp936::literals;

namespace gen {
namespace {

enum : unsigned { kDocument = 1, kLetter = 2, kOrder = 4, kMinutes = 8 };

unsigned Bit(Kind kind) {
  switch (kind) {
    case Kind::Document: return kDocument;
    case Kind::Letter: return kLetter;
    case Kind::Order: return kOrder;
    case Kind::Minutes: return kMinutes;
  }
  return 0;
}

struct FieldUse {
  const char* field;
  unsigned kinds;
};
// An order and the minutes carry no document number (GB/T 9704-2012 10.2,
// 10.3), neither a title nor main recipients: an order's body follows its
// number, the minutes' body their mark. The minutes are not signed nor
// dated. A letter's colophon has no printing date (10.1). An order's mark
// stands 20 mm below the type area's top, room for two marking lines: it
// carries no copy number. Signers stand
// beside the 文件 format's number only, and authorities issue jointly in
// it only. The authority's seal presses on its signature, which the
// minutes have not; an order bears its signer's signature seal instead.
const FieldUse kFieldUses[] = {
    {"agencyCode", kDocument | kLetter},
    {"numberYear", kDocument | kLetter},
    {"serialNumber", kDocument | kLetter},
    {"dateYear", kDocument | kLetter | kOrder},
    {"dateMonth", kDocument | kLetter | kOrder},
    {"dateDay", kDocument | kLetter | kOrder},
    {"title", kDocument | kLetter},
    {"mainRecipients", kDocument | kLetter},
    {"printingDate", kDocument | kOrder | kMinutes},
    {"copyNumber", kDocument | kLetter | kMinutes},
    {"signers", kDocument},
    {"jointAuthorities", kDocument},
    {"orderNumber", kOrder},
    {"orderWord", kOrder},
    {"signerTitle", kOrder},
    {"signerName", kOrder},
    {"jointSigners", kOrder},
    {"meetingName", kMinutes},
    {"present", kMinutes},
    {"onLeave", kMinutes},
    {"attending", kMinutes},
    {"seal", kDocument | kLetter},
    {"jointSeals", kDocument},
    {"signatureSeal", kOrder},
};

}  // namespace

bool KindUsesField(Kind kind, std::string_view field) {
  for (const FieldUse& use : kFieldUses)
    if (field == use.field) return (use.kinds & Bit(kind)) != 0;
  return true;
}

const std::vector<const char*>& KindDependentFields() {
  static const std::vector<const char*> fields = [] {
    std::vector<const char*> list;
    for (const FieldUse& use : kFieldUses) list.push_back(use.field);
    return list;
  }();
  return fields;
}

void DropUnusedFields(DocumentRequest& r) {
  std::string* const texts[] = {&r.agencyCode,  &r.numberYear, &r.serialNumber, &r.dateYear,    &r.dateMonth,
                                &r.dateDay,     &r.title,      &r.mainRecipients, &r.printingDate, &r.copyNumber,
                                &r.orderNumber, &r.orderWord,  &r.signerTitle,  &r.signerName,  &r.meetingName,
                                &r.present,     &r.onLeave,    &r.attending};
  const char* const names[] = {"agencyCode", "numberYear", "serialNumber", "dateYear",    "dateMonth",
                               "dateDay",    "title",      "mainRecipients", "printingDate", "copyNumber",
                               "orderNumber", "orderWord", "signerTitle",  "signerName",  "meetingName",
                               "present",    "onLeave",    "attending"};
  for (size_t i = 0; i < std::size(texts); ++i)
    if (!KindUsesField(r.kind, names[i])) texts[i]->clear();
  if (!KindUsesField(r.kind, "dateYear")) r.dateYearIndex = r.dateMonthIndex = r.dateDayIndex = -1;
  if (!KindUsesField(r.kind, "signers")) r.signers.clear();
  if (!KindUsesField(r.kind, "jointAuthorities")) r.jointAuthorities.clear();
  if (!KindUsesField(r.kind, "seal")) r.seal = false;
  if (!KindUsesField(r.kind, "jointSeals")) r.jointSeals.clear();
  if (!KindUsesField(r.kind, "signatureSeal")) r.signatureSeal.clear();
  if (!KindUsesField(r.kind, "jointSigners")) r.jointSigners.clear();
}

std::vector<OrderSigner> OrderSigners(const DocumentRequest& request) {
  std::vector<OrderSigner> signers = {{request.signerTitle, request.signerName}};
  signers.insert(signers.end(), request.jointSigners.begin(), request.jointSigners.end());
  return signers;
}

double WidestSignerName(const std::vector<OrderSigner>& signers) {
  size_t bytes = 0;
  for (const OrderSigner& signer : signers) bytes = std::max(bytes, signer.name.size());
  return static_cast<double>(bytes) / 2;
}

std::string KindMarkText(const DocumentRequest& request, std::string_view authority) {
  switch (request.kind) {
    case Kind::Letter: return std::string(authority);
    case Kind::Order: return std::string(authority) + (request.orderWord.empty() ? "令"_cp936 : request.orderWord);
    case Kind::Minutes: return request.meetingName + "纪要"_cp936;
    case Kind::Document: break;
  }
  return IssuingAuthorityMark(authority);
}

bool IsOrderWord(std::string_view word) { return word == "令"_cp936 || word == "命令"_cp936; }

bool IsOrderNumber(std::string_view number) {
  return !number.empty() && number.size() <= 6 &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string OrderNumberLine(std::string_view number) { return "第"_cp936 + std::string(number) + "号"_cp936; }

std::vector<AttendanceLine> AttendanceLines(const DocumentRequest& request) {
  std::vector<AttendanceLine> lines;
  const std::pair<const std::string*, std::string> parts[] = {
      {&request.present, "出席："_cp936}, {&request.onLeave, "请假："_cp936}, {&request.attending, "列席："_cp936}};
  for (const auto& [names, label] : parts)
    if (!names->empty()) lines.push_back({label, *names});
  return lines;
}

}  // namespace gen
