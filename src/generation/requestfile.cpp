#include "generation/requestfile.h"

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linetext.h"
#include "register/documentregister.h"
#include "settings/sealpicture.h"
#include "wordprocessor/package.h"

namespace {

using nlohmann::json;

enum class Lines { One, Many };

class RequestParser {
 public:
  RequestParser(const std::string& shownPath) : path_(shownPath) {}

  [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
    throw VmError("Request file \"" + path_ + "\": field \"" + field + "\" " + what);
  }

  // A text field: UTF-8 in the file, code page 936 in the request. No
  // window can put a control character into a field, nor a line break into
  // a one-line field: such a value is refused rather than changed.
  void Text(const json& object, const char* key, std::string& out, const std::string& prefix = "",
            Lines lines = Lines::One) const {
    auto found = object.find(key);
    if (found == object.end()) return;
    if (!found->is_string()) Fail(prefix + key, "must be a text (in double quotes), not " + TypeName(*found) + ".");
    const std::string text = found->get<std::string>();
    CheckCharacters(prefix + key, text, lines);
    out = cp936::FromUtf8(text);
  }

  void CheckCharacters(const std::string& field, std::string_view text, Lines lines) const {
    if (!cp936::IsValidUtf8(text)) Fail(field, "is not valid UTF-8 text.");
    if (const std::optional<std::string> c = cp936::CharacterXmlCannotHold(text))
      Fail(field, "holds the character " + *c + ", which a document cannot hold.");
    for (char c : text) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u >= 0x20 && u != 0x7F) continue;
      if (lines == Lines::Many && (c == '\n' || c == '\r' || c == '\t')) continue;
      if (c == '\n' || c == '\r') Fail(field, "must be one line.");
      Fail(field, "holds a control character (code " + std::to_string(u) + "), which no window can take.");
    }
  }

  std::vector<std::string> TextList(const json& object, const char* key, size_t maxEntries) const {
    std::vector<std::string> list;
    auto found = object.find(key);
    if (found == object.end()) return list;
    if (!found->is_array()) Fail(key, "must be a list of texts, not " + TypeName(*found) + ".");
    if (found->size() > maxEntries)
      Fail(key, "has " + std::to_string(found->size()) + " entries; at most " + std::to_string(maxEntries) +
                    " are allowed.");
    for (size_t i = 0; i < found->size(); ++i) {
      const json& entry = (*found)[i];
      std::string where = std::string(key) + "[" + std::to_string(i) + "]";
      if (entry.is_null()) {
        list.emplace_back();
        continue;
      }
      if (!entry.is_string()) Fail(where, "must be a text, not " + RequestParser::TypeName(entry) + ".");
      std::string text = entry.get<std::string>();
      CheckCharacters(where, text, Lines::One);
      list.push_back(text);
    }
    return list;
  }

  static std::string TypeName(const json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "true/false";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a text";
    if (value.is_array()) return "a list";
    return "an object";
  }

 private:
  std::string path_;
};

struct RecordField {
  const char* key;
  std::string BarcodeRecord::*member;
};
const RecordField kRecordFields[] = {
    {"number", &BarcodeRecord::number},
    {"issuer", &BarcodeRecord::issuer},
    {"kind", &BarcodeRecord::kind},
    {"documentNumber", &BarcodeRecord::documentNumber},
    {"recipients", &BarcodeRecord::recipients},
    {"title", &BarcodeRecord::title},
    {"secrecy", &BarcodeRecord::secrecy},
    {"period", &BarcodeRecord::period},
    {"urgency", &BarcodeRecord::urgency},
    {"date", &BarcodeRecord::date},
    {"releaseLevel", &BarcodeRecord::releaseLevel},
    {"maker", &BarcodeRecord::maker},
    {"makeDate", &BarcodeRecord::makeDate},
    {"custom", &BarcodeRecord::custom},
};

const char* const kRequestFields[] = {
    "secrecyLevel", "secrecyPeriod", "urgency", "agencyCode", "numberYear", "serialNumber", "dateYear",
    "dateMonth", "dateDay", "title", "mainRecipients", "copyRecipients", "attachmentNames", "attachmentPaths",
    "note", "body", "printingDate", "copies", "barcode", "barcodeRecord", "copyNumber", "signers", "jointAuthorities",
    "kind", "orderNumber", "orderWord", "signerTitle", "signerName", "jointSigners", "meetingName", "present", "onLeave",
    "attending", "seal", "jointSeals", "signatureSeal"};

std::string ItemList(const char* const* items, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (text.find(std::string("\"") + items[i] + "\"") != std::string::npos) continue;
    if (!text.empty()) text += ", ";
    text += std::string("\"") + items[i] + "\"";
  }
  return text;
}

}  // namespace

DocumentRequest DefaultRequest(const gen::CalendarDate& today) {
  DocumentRequest r;
  const gen::DateDefaults dates = gen::MakeDateDefaults(today);
  r.numberYear = dates.numberYear;
  r.printingDate = dates.printingDate;
  r.dateYear = dates.yearText;
  r.dateMonth = dates.monthText;
  r.dateDay = dates.dayText;
  r.dateYearIndex = dates.yearIndex;
  r.dateMonthIndex = dates.monthIndex;
  r.dateDayIndex = dates.dayIndex;
  return r;
}

RequestFile ParseRequestFile(std::string_view jsonText, const std::string& shownPath, const gen::CalendarDate& today) {
  json root;
  try {
    root = json::parse(jsonText.begin(), jsonText.end());
  } catch (const json::parse_error& error) {
    throw VmError("Request file \"" + shownPath + "\" is not valid JSON: " + error.what());
  }
  if (!root.is_object()) throw VmError("Request file \"" + shownPath + "\" must hold one JSON object {…}.");
  for (const auto& item : root.items()) {
    bool known = false;
    for (const char* name : kRequestFields) known = known || item.key() == name;
    if (!known) throw VmError("Request file \"" + shownPath + "\": unknown field \"" + item.key() + "\".");
  }

  RequestParser p(shownPath);
  RequestFile file;
  file.request = DefaultRequest(today);
  DocumentRequest& r = file.request;
  // The kind first: it decides which fields the request may hold.
  if (auto found = root.find("kind"); found != root.end()) {
    std::string name;
    p.Text(root, "kind", name);
    const std::optional<gen::Kind> kind = gen::KindOfRequestName(name);
    if (!kind) p.Fail("kind", "must be one of \"document\", \"letter\", \"order\", \"minutes\".");
    r.kind = *kind;
  }
  for (const auto& item : root.items()) {
    if (!gen::KindUsesField(r.kind, item.key()))
      p.Fail(item.key(), std::string("is not used by the kind \"") + gen::RequestName(r.kind) + "\"; leave it out.");
  }

  p.Text(root, "secrecyLevel", r.secrecyLevel);
  p.Text(root, "secrecyPeriod", r.secrecyPeriod);
  p.Text(root, "urgency", r.urgency);
  // The markings know only the window's items; any other value would
  // vanish from the document.
  if (!gen::IsWindowSecrecyLevel(r.secrecyLevel)) p.Fail("secrecyLevel", "must be empty or one of \"秘密\", \"机密\", \"绝密\".");
  // Which of them the profile's layout offers, the run checks.
  if (!gen::IsWindowUrgency(r.urgency)) p.Fail("urgency", "must be empty or one of \"特急\", \"加急\", \"急件\".");
  p.Text(root, "agencyCode", r.agencyCode);
  p.Text(root, "numberYear", r.numberYear);
  p.Text(root, "serialNumber", r.serialNumber);
  p.Text(root, "dateYear", r.dateYear);
  p.Text(root, "dateMonth", r.dateMonth);
  p.Text(root, "dateDay", r.dateDay);
  p.Text(root, "title", r.title);
  p.Text(root, "mainRecipients", r.mainRecipients);
  p.Text(root, "copyRecipients", r.copyRecipients);
  p.Text(root, "note", r.note);
  p.Text(root, "printingDate", r.printingDate);
  p.Text(root, "copies", r.copies);
  // The window's number fields hold digits only; "三" as a serial number
  // would pass the register's check on repeated numbers. "auto" asks the
  // register for the next free serial number.
  for (auto [key, value] : {std::pair{"numberYear", &r.numberYear}, std::pair{"serialNumber", &r.serialNumber},
                            std::pair{"copies", &r.copies}})
    if (!gen::IsDigits(*value) && !(value == &r.serialNumber && *value == reg::kAutoSerial))
      p.Fail(key, std::string("must hold digits only (0-9)") + (value == &r.serialNumber ? " or be \"auto\"" : "") +
                      ", not \"" + cp936::ToUtf8(*value) + "\".");
  p.Text(root, "copyNumber", r.copyNumber);
  if (!r.copyNumber.empty() && !gen::IsCopyNumber(r.copyNumber))
    p.Fail("copyNumber", "is refused: " + gen::CopyNumberRefusal(r.copyNumber));
  // Names as the window's fields give them: not empty, without blanks
  // around them, and a signer's name without the separator "、".
  auto names = [&](const char* key, bool signer) {
    std::vector<std::string> list;
    const std::vector<std::string> entries = p.TextList(root, key, SIZE_MAX);
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string gbk = cp936::FromUtf8(entries[i]);
      const bool whole = signer ? gen::SignerNames(gbk) == std::vector<std::string>{gbk} : gen::TrimmedName(gbk) == gbk;
      if (gbk.empty() || !whole)
        p.Fail(std::string(key) + "[" + std::to_string(i) + "]",
               signer ? "must be one name, not empty, without blanks around it or \"、\" in it."
                      : "must be one name, not empty, without blanks around it.");
      list.push_back(gbk);
    }
    return list;
  };
  p.Text(root, "orderNumber", r.orderNumber);
  if (root.contains("orderNumber") && !gen::IsOrderNumber(r.orderNumber)) p.Fail("orderNumber", "must be one to six digits.");
  p.Text(root, "orderWord", r.orderWord);
  if (!r.orderWord.empty() && !gen::IsOrderWord(r.orderWord)) p.Fail("orderWord", "must be \"令\" or \"命令\" (empty: \"令\").");
  p.Text(root, "signerTitle", r.signerTitle);
  p.Text(root, "signerName", r.signerName);
  // A joint order's further signers: each an object with the signer's full
  // title and name, under a first signer who has both.
  if (const auto joint = root.find("jointSigners"); joint != root.end()) {
    if (!joint->is_array())
      p.Fail("jointSigners", "must be a list of signers ({\"title\": ..., \"name\": ...}), not " + RequestParser::TypeName(*joint) + ".");
    for (size_t i = 0; i < joint->size(); ++i) {
      const json& entry = (*joint)[i];
      const std::string where = "jointSigners[" + std::to_string(i) + "]";
      if (!entry.is_object()) p.Fail(where, "must be a signer ({\"title\": ..., \"name\": ...}), not " + RequestParser::TypeName(entry) + ".");
      for (const auto& item : entry.items())
        if (item.key() != "title" && item.key() != "name") p.Fail(where + "." + item.key(), "is not a signer's field (\"title\", \"name\").");
      OrderSigner signer;
      p.Text(entry, "title", signer.title, where + ".");
      p.Text(entry, "name", signer.name, where + ".");
      for (auto [key, value] : {std::pair{"title", &signer.title}, std::pair{"name", &signer.name}})
        if (value->empty() || gen::TrimmedName(*value) != *value)
          p.Fail(where + "." + key, key == std::string("title") ? "must be the signer's full title, not empty, without blanks around it."
                                                               : "must be the signer's name, not empty, without blanks around it.");
      r.jointSigners.push_back(signer);
    }
    if (!r.jointSigners.empty() && (r.signerTitle.empty() || r.signerName.empty()))
      p.Fail("jointSigners", "needs the first signer's \"signerTitle\" and \"signerName\".");
  }
  p.Text(root, "meetingName", r.meetingName);
  p.Text(root, "present", r.present);
  p.Text(root, "onLeave", r.onLeave);
  p.Text(root, "attending", r.attending);
  r.signers = names("signers", true);
  r.jointAuthorities = names("jointAuthorities", false);
  r.dateYearIndex = gen::YearBoxPosition(r.dateYear, today.year);
  r.dateMonthIndex = gen::MonthBoxPosition(r.dateMonth);
  r.dateDayIndex = gen::DayBoxPosition(r.dateDay);

  for (const std::string& name : p.TextList(root, "attachmentNames", SIZE_MAX))
    r.attachmentNames.push_back(cp936::FromUtf8(name));
  const std::vector<std::string> paths = p.TextList(root, "attachmentPaths", r.attachmentPaths.size());
  const std::filesystem::path base = std::filesystem::path(shownPath).parent_path();
  for (size_t k = 0; k < paths.size(); ++k) {
    if (paths[k].empty()) continue;
    std::filesystem::path path(paths[k]);
    r.attachmentPaths[k] = path.is_absolute() || base.empty() ? paths[k] : (base / path).string();
  }

  // Seal pictures are files beside the request, as attachments are; an
  // address stays as it is, for the run to refuse.
  auto besideRequest = [&](const std::string& path) {
    return path.empty() || seal::IsUrl(path) || std::filesystem::path(path).is_absolute() || base.empty()
               ? path
               : (base / path).string();
  };
  if (auto found = root.find("seal"); found != root.end()) {
    if (!found->is_boolean()) p.Fail("seal", "must be true or false, not " + RequestParser::TypeName(*found) + ".");
    r.seal = found->get<bool>();
  }
  const std::vector<std::string> jointSeals = p.TextList(root, "jointSeals", SIZE_MAX);
  for (size_t i = 0; i < jointSeals.size(); ++i) {
    if (jointSeals[i].empty()) p.Fail("jointSeals[" + std::to_string(i) + "]", "must name a picture file.");
    r.jointSeals.push_back(besideRequest(jointSeals[i]));
  }
  if (!r.jointSeals.empty() && r.jointSeals.size() != r.jointAuthorities.size())
    p.Fail("jointSeals", "must name one picture for each of the " + std::to_string(r.jointAuthorities.size()) +
                             " joint authorities, in their order; it names " + std::to_string(r.jointSeals.size()) + ".");
  if (!r.jointSeals.empty() && !r.seal)
    p.Fail("jointSeals", "needs \"seal\": true: the seals of joint issuing are the authority's own and one for each joint authority.");
  // A path is the file system's bytes (UTF-8), not a text of the document.
  if (auto found = root.find("signatureSeal"); found != root.end()) {
    if (!found->is_string())
      p.Fail("signatureSeal", "must be a picture's path (a text in double quotes), not " + RequestParser::TypeName(*found) + ".");
    p.CheckCharacters("signatureSeal", found->get<std::string>(), Lines::One);
    r.signatureSeal = besideRequest(found->get<std::string>());
  }
  // One seal picture stands for one signer: a joint order's signers stand
  // by name.
  if (!r.signatureSeal.empty() && !r.jointSigners.empty())
    p.Fail("jointSigners", "cannot be combined with \"signatureSeal\": a joint order's signers are printed by name.");

  std::string body;
  p.Text(root, "body", body, "", Lines::Many);
  // Each line (and each CR within one) becomes a paragraph of the document:
  // no more than the word processor opens, so that a small file of line
  // breaks cannot make a document beyond any memory.
  if (const size_t lines = CountLines(body), most = wp::PackageLimits().maxParagraphs; lines > most)
    p.Fail("body", "has " + std::to_string(lines) + " lines; at most " + std::to_string(most) + " are allowed.");
  if (!body.empty()) {
    size_t start = 0;
    for (;;) {
      size_t end = body.find('\n', start);
      r.bodyLines.push_back(body.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }

  if (auto found = root.find("barcode"); found != root.end()) {
    if (!found->is_boolean()) p.Fail("barcode", "must be true or false, not " + RequestParser::TypeName(*found) + ".");
    file.barcode = found->get<bool>();
  }
  if (auto found = root.find("barcodeRecord"); found != root.end()) {
    if (!found->is_object())
      p.Fail("barcodeRecord", "must be an object {…}, not " + RequestParser::TypeName(*found) + ".");
    for (const auto& item : found->items()) {
      const RecordField* field = nullptr;
      for (const auto& f : kRecordFields)
        if (item.key() == f.key) field = &f;
      if (!field)
        throw VmError("Request file \"" + shownPath + "\": unknown field \"barcodeRecord." + item.key() + "\".");
      std::string value;
      p.Text(*found, field->key, value, "barcodeRecord.",
             field->member == &BarcodeRecord::title || field->member == &BarcodeRecord::custom ? Lines::Many
                                                                                              : Lines::One);
      // The payload's field separator and closing mark.
      if (cp936::ContainsAsciiOf(value, "^|"))
        p.Fail("barcodeRecord." + std::string(field->key), "must not hold \"^\" or \"|\", which separate the barcode's fields.");
      // The two boxes of the barcode window that offer their items only.
      int count = 0;
      if (field->member == &BarcodeRecord::secrecy && !IsSecrecyItem(value)) {
        const char* const* items = SecrecyItemsUtf8(&count);
        p.Fail("barcodeRecord.secrecy", "must be one of " + ItemList(items, count) + ".");
      }
      if (field->member == &BarcodeRecord::urgency && !IsUrgencyItem(value)) {
        const char* const* items = UrgencyItemsUtf8(&count);
        p.Fail("barcodeRecord.urgency", "must be one of " + ItemList(items, count) + ".");
      }
      file.barcodeRecord.emplace_back(field->member, value);
    }
  }
  return file;
}

void RequestFile::RepeatBarcodeRecord(const BarcodeRecord& record) {
  barcodeRecord.clear();
  for (const RecordField& field : kRecordFields) barcodeRecord.emplace_back(field.member, record.*field.member);
}

RequestFile LoadRequestFile(const std::string& path, const gen::CalendarDate& today) {
  constexpr size_t kMaxRequestBytes = size_t{64} << 20;
  const std::string bytes =
      ReadInputFile(path, kMaxRequestBytes,
                    CannotOpenFileMessage(path, "The file is larger than a request file can be (64 MB)."));
  return ParseRequestFile(bytes, path, today);
}

std::string RequestFileJson(const DocumentRequest& r, const BarcodeRecord* confirmedBarcode, bool withBarcodeSwitch) {
  json root = json::object();
  auto text = [&](const char* key, const std::string& gbk) { root[key] = cp936::ToUtf8(gbk); };
  text("secrecyLevel", r.secrecyLevel);
  text("secrecyPeriod", r.secrecyPeriod);
  text("urgency", r.urgency);
  text("agencyCode", r.agencyCode);
  text("numberYear", r.numberYear);
  text("serialNumber", r.serialNumber);
  text("dateYear", r.dateYear);
  text("dateMonth", r.dateMonth);
  text("dateDay", r.dateDay);
  text("title", r.title);
  text("mainRecipients", r.mainRecipients);
  text("copyRecipients", r.copyRecipients);
  json names = json::array();
  for (const std::string& name : r.attachmentNames) names.push_back(cp936::ToUtf8(name));
  root["attachmentNames"] = names;
  size_t used = r.attachmentPaths.size();
  while (used > 0 && r.attachmentPaths[used - 1].empty()) --used;
  json paths = json::array();
  for (size_t k = 0; k < used; ++k) paths.push_back(r.attachmentPaths[k]);
  root["attachmentPaths"] = paths;
  text("note", r.note);
  std::string body;
  for (size_t i = 0; i < r.bodyLines.size(); ++i) body += (i ? "\n" : "") + r.bodyLines[i];
  text("body", body);
  text("printingDate", r.printingDate);
  text("copies", r.copies);
  text("copyNumber", r.copyNumber);
  for (auto [key, list] : {std::pair{"signers", &r.signers}, std::pair{"jointAuthorities", &r.jointAuthorities}}) {
    json entries = json::array();
    for (const std::string& name : *list) entries.push_back(cp936::ToUtf8(name));
    root[key] = entries;
  }
  root["kind"] = gen::RequestName(r.kind);
  text("orderNumber", r.orderNumber);
  text("orderWord", r.orderWord);
  text("signerTitle", r.signerTitle);
  text("signerName", r.signerName);
  json signers = json::array();
  for (const OrderSigner& signer : r.jointSigners)
    signers.push_back({{"title", cp936::ToUtf8(signer.title)}, {"name", cp936::ToUtf8(signer.name)}});
  root["jointSigners"] = signers;
  text("meetingName", r.meetingName);
  text("present", r.present);
  text("onLeave", r.onLeave);
  text("attending", r.attending);
  // The seals only when asked for: a request without them reads as before.
  if (r.seal) root["seal"] = true;
  if (!r.jointSeals.empty()) root["jointSeals"] = r.jointSeals;
  if (!r.signatureSeal.empty()) root["signatureSeal"] = r.signatureSeal;
  // Only the fields the kind uses, so that the file is read back.
  for (const char* field : gen::KindDependentFields())
    if (!gen::KindUsesField(r.kind, field)) root.erase(field);
  if (withBarcodeSwitch) root["barcode"] = r.barcode;
  if (withBarcodeSwitch && r.barcode && confirmedBarcode) {
    json record = json::object();
    for (const RecordField& field : kRecordFields) record[field.key] = cp936::ToUtf8(confirmedBarcode->*field.member);
    root["barcodeRecord"] = record;
  }
  return root.dump(2, ' ', false, json::error_handler_t::replace);
}
