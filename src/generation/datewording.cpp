#include "generation/datewording.h"

#include <array>

#include "platform/codepage.h"

using namespace cp936::literals;

namespace {

// The Chinese digits "○" "一" … "九".
const std::array<std::string, 10>& Digits() {
  static const std::array<std::string, 10> digits = {"○"_cp936, "一"_cp936, "二"_cp936, "三"_cp936, "四"_cp936,
                                                     "五"_cp936, "六"_cp936, "七"_cp936, "八"_cp936, "九"_cp936};
  return digits;
}

// Chinese numeral for 1..31 in the usual form: 十, 十一, 二十, 二十一, 三十一.
std::string SmallNumber(int n) {
  const auto& digits = Digits();
  if (n < 10) return digits[n];
  std::string text = n / 10 == 1 ? "十"_cp936 : digits[n / 10] + "十"_cp936;
  if (n % 10) text += digits[n % 10];
  return text;
}

// Digit of one two-byte Chinese numeral, or -1.
int DigitOf(std::string_view two) {
  if (two == "〇"_cp936 || two == "零"_cp936) return 0;
  for (int i = 0; i < 10; ++i)
    if (two == Digits()[i]) return i;
  return -1;
}

// Looks the whole text up among the wordings of 1..count followed by suffix.
std::string SmallWording(std::string_view text, int count, const std::string& suffix) {
  if (text.size() <= suffix.size() || text.substr(text.size() - suffix.size()) != suffix)
    return std::string(text);
  std::string_view numeral = text.substr(0, text.size() - suffix.size());
  for (int n = 1; n <= count; ++n)
    if (numeral == SmallNumber(n)) return std::to_string(n) + suffix;
  return std::string(text);
}

}  // namespace

std::string YearWording(std::string_view text) {
  const std::string& year = "年"_cp936;
  if (text.size() != 4 * 2 + year.size() || text.substr(8) != year) return std::string(text);
  std::string digits;
  for (int i = 0; i < 4; ++i) {
    int d = DigitOf(text.substr(i * 2, 2));
    if (d < 0) return std::string(text);
    digits += static_cast<char>('0' + d);
  }
  return digits + year;
}

std::string MonthWording(std::string_view text) { return SmallWording(text, 12, "月"_cp936); }

std::string DayWording(std::string_view text) { return SmallWording(text, 31, "日"_cp936); }

std::string ChineseYearText(int year) {
  std::string text;
  for (char c : std::to_string(year)) text += Digits()[c - '0'];
  return text + "年"_cp936;
}

std::string ChineseMonthText(int month) { return SmallNumber(month) + "月"_cp936; }

std::string ChineseDayText(int day) { return SmallNumber(day) + "日"_cp936; }
