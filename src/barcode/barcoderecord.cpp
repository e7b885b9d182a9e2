/*
 * Holds the rules of a barcode record: the next number in a series, the length and separator
 * checks, the warning about characters beyond GBK, and the two texts made from a record, the
 * symbol payload and the preview's field table. kTypedFields lists the typed fields in window
 * order. The separator check and the character warning both walk that list, so the first field in
 * that order is the one reported. The box item lists are kept in UTF-8 and converted to code page
 * 936 only when compared.
 */
#include "barcode/barcoderecord.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "settings/inifile.h"
#include "settings/profile.h"

using namespace cp936::literals;

namespace {

const char* const kSecrecyItems[] = {"无", "秘密", "机密", "绝密"};
const char* const kUrgencyItems[] = {"无", "急件", "特急", "-------", "平急", "加急", "特急", "特提"};
const char* const kReleaseLevelItems[] = {"特定范围", "公开发布", "县团级", "市地师级", "省军级"};

template <size_t N>
bool IsItem(std::string_view text, const char* const (&items)[N]) {
  // Each UTF-8 item is converted before comparing, because the text tested is already code page
  // 936.
  for (const char* item : items)
    if (text == cp936::FromUtf8(item)) return true;
  return false;
}

// The fields the user can type into, in the window's order, with their
// controls and labels.
struct TypedField {
  std::string BarcodeRecord::*member;
  const char* control;
  const char* label;
};
// The secrecy and urgency boxes are not in this list, so neither the separator check nor the
// character warning looks at them.
const TypedField kTypedFields[] = {
    {&BarcodeRecord::number, "Edit1", "条码编号"},
    {&BarcodeRecord::issuer, "Edit2", "发文单位"},
    {&BarcodeRecord::kind, "Edit3", "文种或刊名"},
    {&BarcodeRecord::documentNumber, "Edit4", "文号或期号"},
    {&BarcodeRecord::recipients, "Edit5", "主送单位"},
    {&BarcodeRecord::title, "Memo1", "文件标题"},
    {&BarcodeRecord::period, "Edit6", "保密期限"},
    {&BarcodeRecord::date, "Edit7", "成文日期"},
    {&BarcodeRecord::releaseLevel, "ComboBox3", "发布层次"},
    {&BarcodeRecord::makeDate, "Edit9", "条码制作日期"},
    {&BarcodeRecord::maker, "Edit8", "条码制作单位"},
    {&BarcodeRecord::custom, "Memo2", "自定义字段"},
};

}  // namespace

std::string NextBarcodeNumber(std::string_view last) {
  if (last.empty()) return "";
  size_t start = last.size();
  while (start > 0 && last[start - 1] >= '0' && last[start - 1] <= '9') --start;
  const std::string_view prefix = last.substr(0, start);
  const std::string_view digits = last.substr(start);
  // A text with no trailing digit, such as "ABC", fails with an empty digit run in the message.
  if (digits.empty()) throw VmError(NotValidIntegerMessage(digits));
  const long long value = StrToInt64(digits);  // fails past the signed 64-bit range
  // The sum must fit as well: a run at the largest number cannot grow.
  if (value == LLONG_MAX) throw VmError(NotValidIntegerMessage(digits));
  std::string sum = std::to_string(value + 1);
  // Padding keeps the run's width. For example, "AB0099" gives 99 + 1 = 100, padded to "0100", so
  // "AB0100"; "AB99" grows to "AB100".
  if (sum.size() < digits.size()) sum.insert(0, digits.size() - sum.size(), '0');
  return std::string(prefix) + sum;
}

std::optional<BarcodeCheckFailure> CheckBarcodeRecord(const BarcodeRecord& r) {
  struct Check {
    bool failed;
    const char* control;
    const char* message;
  };
  // All conditions are evaluated here, but the loop returns only the first failing one in this
  // order. Sizes are bytes of code page 936 text, so a Chinese character counts as two: a 保密期限 of
  // two characters is 4 bytes and passes.
  const Check checks[] = {
      {r.number.size() < 8, "Edit1", "注意：条码编号不能少于8个字符！"},
      {r.number.size() > 20, "Edit1", "注意：条码编号不能大于20个字符！"},
      {r.date.size() != 8, "Edit7", "注意：成文日期字段长度有误！"},
      {r.period.size() > 4, "Edit6", "注意：保密期限不能超过2个汉字长度！"},
      {r.documentNumber.empty(), "Edit4", "注意：发文字号或期号不能为空！"},
      {r.documentNumber.size() > 30, "Edit4", "注意：发文字号或期号超过规定长度！"},
      {r.makeDate.size() != 8, "Edit9", "注意：条码制作日期字段长度有误！"},
      {r.releaseLevel.size() > 8, "ComboBox3", "注意：发布层次不能超过4个汉字！"},
      {r.maker.size() > 20, "Edit8", "注意：条码制作单位不能大于10个汉字长度！"},
  };
  for (const auto& check : checks)
    if (check.failed) return BarcodeCheckFailure{check.control, check.message};
  for (const TypedField& field : kTypedFields) {
    // Reached only after every length check has passed; the message names the field by its label.
    if (cp936::ContainsAsciiOf(r.*field.member, "^|"))
      return BarcodeCheckFailure{field.control, std::string("注意：") + field.label + "不能含有“^”或“|”！"};
  }
  return std::nullopt;
}

std::optional<BarcodeCharacterWarning> CharactersOutsideGbkWarning(const BarcodeRecord& r,
                                                                   const BarcodeRecord* accepted) {
  std::optional<BarcodeCharacterWarning> warning;
  std::string lines;
  for (const TypedField& field : kTypedFields) {
    std::vector<std::string> characters = cp936::CharactersOutsideGbk(r.*field.member);
    if (accepted) {
      const std::vector<std::string> known = cp936::CharactersOutsideGbk(accepted->*field.member);
      // Characters the clerk already accepted in this same field are dropped. A character first
      // seen in a different field is still reported.
      std::erase_if(characters, [&](const std::string& c) { return std::ranges::find(known, c) != known.end(); });
    }
    if (characters.empty()) continue;
    // The first field with a remaining character supplies the control to focus.
    if (!warning) warning = BarcodeCharacterWarning{field.control, ""};
    lines += std::string("\n") + field.label + "：";
    // Characters are quoted and joined with "、", giving a line such as "文件标题：“X”、“Y”".
    for (size_t i = 0; i < characters.size(); ++i) lines += (i ? "、“" : "“") + characters[i] + "”";
  }
  if (warning) {
    warning->message = "注意：以下字段含有GBK字符集以外的字符，按GBK读取条码的设备无法识别这些字符：" + lines;
  }
  return warning;
}

std::string BarcodePayload(const BarcodeRecord& r) {
  std::string payload = "GB0626-2005^";
  // The order here, not the struct's, fixes the payload; for example, maker comes before makeDate.
  for (const std::string* field : {&r.number, &r.issuer, &r.kind, &r.documentNumber, &r.recipients, &r.title}) {
    payload += *field;
    payload += '^';
  }
  // For example, secrecy "秘密" and period "10年" give "秘密10年^", one payload field for two controls.
  payload += r.secrecy + r.period + '^';
  for (const std::string* field : {&r.urgency, &r.date, &r.releaseLevel, &r.maker, &r.makeDate, &r.custom}) {
    payload += *field;
    payload += '^';
  }
  payload += '|';
  return payload;
}

std::string BarcodeFieldTable(const BarcodeRecord& r) {
  const std::pair<const char*, std::string> lines[] = {
      {"条码版本标识：", "GB0626-2005"},
      {"条码编号：", r.number},
      {"发文单位：", r.issuer},
      {"文种或刊名：", r.kind},
      {"文号或期号：", r.documentNumber},
      {"主送单位：", r.recipients},
      {"文件标题：", r.title},
      {"秘密等级：", r.secrecy + r.period},
      {"紧急程度：", r.urgency},
      {"成文日期：", r.date},
      {"发布层次：", r.releaseLevel},
      {"条码制作单位：", r.maker},
      {"条码制作日期：", r.makeDate},
      {"自定义字段：", r.custom},
  };
  std::string table = "公文二维条码信息字段表"_cp936 + "\n";
  // Each line starts with CR. Labels are converted from UTF-8, while record texts are appended as
  // stored.
  for (const auto& [label, text] : lines) table += "\r" + cp936::FromUtf8(label) + text;
  table += "\n\r";
  return table;
}

const char* const* SecrecyItemsUtf8(int* count) {
  *count = static_cast<int>(std::size(kSecrecyItems));
  return kSecrecyItems;
}
const char* const* UrgencyItemsUtf8(int* count) {
  *count = static_cast<int>(std::size(kUrgencyItems));
  return kUrgencyItems;
}
const char* const* ReleaseLevelItemsUtf8(int* count) {
  *count = static_cast<int>(std::size(kReleaseLevelItems));
  return kReleaseLevelItems;
}
bool IsSecrecyItem(std::string_view text) { return IsItem(text, kSecrecyItems); }
bool IsUrgencyItem(std::string_view text) { return IsItem(text, kUrgencyItems); }

BarcodeRecord InitialBarcodeRecord(const BarcodePrefill& prefill, const std::string& settingsPath) {
  const IniFile settings(settingsPath);
  const std::string storedMaker = settings.ReadString(profile::ActiveProfileName(settings), "zzdw", "");
  BarcodeRecord record;
  record.number = prefill.number;
  record.issuer = prefill.issuer;
  record.kind = prefill.kind;
  record.documentNumber = prefill.documentNumber;
  record.recipients = prefill.recipients;
  record.title = prefill.title;
  record.secrecy = prefill.secrecy;
  record.period = prefill.period;
  record.urgency = prefill.urgency;
  record.date = prefill.date;
  // A non-empty stored maker wins over the profile's printing authority; release level and custom
  // stay empty.
  record.maker = storedMaker.empty() ? prefill.printingAuthority : storedMaker;
  record.makeDate = prefill.today;
  return record;
}
