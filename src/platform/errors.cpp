/*
 * Builds the system's UTF-8 error messages and converts text to integers. StrToInt, StrToInt64 and
 * StrToIntDef share ParseInteger. ParseInteger is given the target type's range and gives nothing
 * for malformed or out-of-range text. The throwing forms turn that result into a VmError that
 * carries NotValidIntegerMessage.
 */
#include "platform/errors.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/codepage.h"

std::string CannotOpenFileMessage(std::string_view path, std::string_view reason) {
  return "Cannot open file \"" + std::string(path) + "\". " + std::string(reason);
}

std::string CannotCreateFileMessage(std::string_view path, std::string_view reason) {
  return "Cannot create file \"" + std::string(path) + "\". " + std::string(reason);
}

std::string UnableToWriteMessage(std::string_view path) {
  return "Unable to write to " + std::string(path);
}

std::string UnableToWriteMessage(std::string_view path, std::string_view reason) {
  if (reason.empty()) return UnableToWriteMessage(path);
  return UnableToWriteMessage(path) + ". " + std::string(reason);
}

std::string NotValidIntegerMessage(std::string_view text) {
  // The text may be code page 936 bytes from a control or the settings file.
  std::string shown = cp936::IsValidUtf8(text) ? std::string(text) : cp936::ToUtf8(text);
  return "'" + shown + "' is not a valid integer value";
}

std::string OutOfMemoryMessage() {
  return "内存不足，操作已停止。请关闭其他程序后重试；若与某个附件或导入的文件有关，请检查该文件。";
}

std::string JoinedSentence(std::string_view text) {
  std::string s(text);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
  if (s.empty()) return s;
  // Endings are compared as UTF-8 bytes, e.g. "OK!" stays as it is while text ending in a Chinese
  // character gains "。".
  for (std::string_view end : {"。", "！", "？", ".", "!", "?"})
    if (s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0) return s;
  return s + "。";
}

std::string SystemReason(int errnoValue) {
  char buffer[256];
  // GNU strerror_r returns the message pointer.
  const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
  return text ? text : "Unknown error";
}

namespace {

std::optional<long long> ParseInteger(std::string_view s, long long lo, long long hi) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') { base = 16; ++i; }
  else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) { base = 16; i += 2; }
  // Empty text, or a sign or prefix with no digits after it, fails here.
  if (i >= s.size()) return std::nullopt;
  // The magnitude may reach one past `hi` for a negative number (the lowest
  // value has no positive counterpart). Each step is checked before it is
  // taken, so no digit string can wrap round.
  const unsigned long long limit = static_cast<unsigned long long>(hi) + (negative ? 1 : 0);
  unsigned long long value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    // The check comes before the multiply. value*base + digit <= limit holds exactly when value <=
    // (limit - digit) / base in integer division.
    if (value > (limit - digit) / static_cast<unsigned>(base)) return std::nullopt;
    value = value * static_cast<unsigned>(base) + digit;
  }
  // For "-2147483648" the magnitude 2147483648 becomes -(2147483647) - 1, so no step overflows
  // int.
  long long result;
  if (!negative) result = static_cast<long long>(value);
  else if (value == 0) result = 0;
  else result = -static_cast<long long>(value - 1) - 1;  // reaches the lowest value without overflow
  if (result < lo || result > hi) return std::nullopt;
  return result;
}

}  // namespace

int StrToInt(std::string_view text) {
  auto value = ParseInteger(text, INT_MIN, INT_MAX);
  // The message quotes the text as given; it is converted for display when it is code page 936.
  if (!value) throw VmError(NotValidIntegerMessage(text));
  return static_cast<int>(*value);
}

long long StrToInt64(std::string_view text) {
  auto value = ParseInteger(text, LLONG_MIN, LLONG_MAX);
  if (!value) throw VmError(NotValidIntegerMessage(text));
  return *value;
}

int StrToIntDef(std::string_view text, int fallback) {
  auto value = ParseInteger(text, INT_MIN, INT_MAX);
  // Any text that ParseInteger rejects, empty text included, gives `fallback`.
  return value ? static_cast<int>(*value) : fallback;
}
