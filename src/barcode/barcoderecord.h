#pragma once
// The barcode record: the fourteen particulars that the barcode window
// (TForm2d) confirms and that the PDF417 symbol carries, its checks, and the
// payload text. Plain functions, shared by the barcode window and by the
// generation where no window is shown. Texts are code page 936 bytes.
#include <optional>
#include <string>
#include <string_view>

struct BarcodeRecord {
  std::string number;          // 条码编号 (Edit1)
  std::string issuer;          // 发文单位 (Edit2)
  std::string kind;            // 文种或刊名 (Edit3)
  std::string documentNumber;  // 文号或期号 (Edit4)
  std::string recipients;      // 主送单位 (Edit5)
  std::string title;           // 文件标题 (Memo1)
  std::string secrecy;         // 秘密等级 (ComboBox1)
  std::string period;          // 保密期限 (Edit6)
  std::string urgency;         // 紧急程度 (ComboBox2)
  std::string date;            // 成文日期 (Edit7)
  std::string releaseLevel;    // 发布层次 (ComboBox3)
  std::string maker;           // 条码制作单位 (Edit8)
  std::string makeDate;        // 条码制作日期 (Edit9)
  std::string custom;          // 自定义字段 (Memo2)
};

// The twelve texts the barcode window receives, in its order.
struct BarcodePrefill {
  std::string number;          // 1 next barcode number
  std::string issuer;          // 2 profile name
  std::string kind;            // 3 document kind
  std::string documentNumber;  // 4
  std::string recipients;      // 5 main recipients, or "见报头" past 40 bytes
  std::string title;           // 6 as typed
  std::string secrecy;         // 7 level when it has exactly 4 bytes, else "无"
  std::string period;          // 8 period when 7 took the level
  std::string urgency;         // 9 as typed, or "无"
  std::string date;            // 10 date digits
  std::string printingAuthority;  // 11 the profile's `name`
  std::string today;           // 12 today's date digits
  // The clerk already went on despite the characters outside GBK that these
  // texts hold (the run's warnings before it started): the barcode window
  // asks only about such characters typed into it since.
  bool outsideGbkAccepted = false;
};

// The barcode number after `last`: the trailing digits plus one, padded
// with "0" to the length of the digit run. Empty for an empty `last`.
// Fails with "'%s' is not a valid integer value" (the digit run in place of
// "%s") when there are no trailing digits or the run, or the sum, does not
// fit a signed 64-bit number.
std::string NextBarcodeNumber(std::string_view last);

// The record the barcode window starts with: the twelve texts in its
// fields, the maker from the active profile's `zzdw` in the settings file
// when that is not empty, an empty release level and custom field.
BarcodeRecord InitialBarcodeRecord(const BarcodePrefill& prefill, const std::string& settingsPath);

// A failed check: the control to mark and the message to show (UTF-8).
struct BarcodeCheckFailure {
  const char* control;  // "Edit1", "Edit7", "Edit6", "Edit4", "Edit9", "ComboBox3" or "Edit8"
  std::string message;
};

// The checks in their order; the first failure, or nothing when all pass.
// The lengths in bytes come first; last, no field may hold "^" or "|", the
// payload's field separator and closing mark, which would shift every later
// field ("注意：文件标题不能含有“^”或“|”！").
std::optional<BarcodeCheckFailure> CheckBarcodeRecord(const BarcodeRecord& record);

// The fields holding characters that GBK cannot hold (such as 𠀀 or emoji):
// the symbol carries them as four-byte GB18030 codes, which a reader
// expecting GBK cannot decode. Not a failed check: the user is warned and
// may go on.
struct BarcodeCharacterWarning {
  const char* control;  // the first such field's control
  std::string message;  // UTF-8: each field with its characters
};
// With `accepted`, a record the clerk already went on with, a field is named
// only for the characters it holds that the same field of `accepted` did not.
std::optional<BarcodeCharacterWarning> CharactersOutsideGbkWarning(const BarcodeRecord& record,
                                                                   const BarcodeRecord* accepted = nullptr);

// "GB0626-2005^" and the thirteen fields, each followed by "^", closed by
// "|". The secrecy level and period go together without a separator.
std::string BarcodePayload(const BarcodeRecord& record);

// The field table of the preview document: the heading "公文二维条码信息字段表"
// followed by LF and CR, then one line per particular (label and text, the
// secrecy level and period together), separated by CR; the last line is
// followed by LF and CR. Texts are copied byte for byte.
std::string BarcodeFieldTable(const BarcodeRecord& record);

// The items of the pick-only boxes: 秘密等级 and 紧急程度 (in their order,
// "特急" twice and "-------" included), and the offered 发布层次 items.
const char* const* SecrecyItemsUtf8(int* count);
const char* const* UrgencyItemsUtf8(int* count);
const char* const* ReleaseLevelItemsUtf8(int* count);
// True when `text` (code page 936) is one of the box's items.
bool IsSecrecyItem(std::string_view text);
bool IsUrgencyItem(std::string_view text);
