#include "generation/datewording.h"

#include <array>

#include "platform/codepage.h"

namespace {

// The numerals are held as UTF-8 here and converted once; the wording works
// on code page 936 bytes.
struct Numerals {
  std::array<std::string, 10> digits;  // "○" "一" … "九"
  std::string zeroAlt1, zeroAlt2;      // "〇" "零"
  std::string ten, year, month, day;
  Numerals() {
    const char* utf8[] = {"○", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    for (int i = 0; i < 10; ++i) digits[i] = cp936::FromUtf8(utf8[i]);
    zeroAlt1 = cp936::FromUtf8("〇");
    zeroAlt2 = cp936::FromUtf8("零");
    ten = cp936::FromUtf8("十");
    year = cp936::FromUtf8("年");
    month = cp936::FromUtf8("月");
    day = cp936::FromUtf8("日");
  }
};

const Numerals& N() {
  static const Numerals numerals;
  return numerals;
}

// Chinese numeral for 1..31 in the usual form: 十, 十一, 二十, 二十一, 三十一.
std::string SmallNumber(int n) {
  const auto& k = N();
  if (n < 10) return k.digits[n];
  std::string text = n / 10 == 1 ? k.ten : k.digits[n / 10] + k.ten;
  if (n % 10) text += k.digits[n % 10];
  return text;
}

// Digit of one two-byte Chinese numeral, or -1.
int DigitOf(std::string_view two) {
  const auto& k = N();
  if (two == k.zeroAlt1 || two == k.zeroAlt2) return 0;
  for (int i = 0; i < 10; ++i)
    if (two == k.digits[i]) return i;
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
  const auto& k = N();
  if (text.size() != 4 * 2 + k.year.size() || text.substr(8) != k.year) return std::string(text);
  std::string digits;
  for (int i = 0; i < 4; ++i) {
    int d = DigitOf(text.substr(i * 2, 2));
    if (d < 0) return std::string(text);
    digits += static_cast<char>('0' + d);
  }
  return digits + k.year;
}

std::string MonthWording(std::string_view text) { return SmallWording(text, 12, N().month); }

std::string DayWording(std::string_view text) { return SmallWording(text, 31, N().day); }

std::string ChineseYearText(int year) {
  std::string text;
  for (char c : std::to_string(year)) text += N().digits[c - '0'];
  return text + N().year;
}

std::string ChineseMonthText(int month) { return SmallNumber(month) + N().month; }

std::string ChineseDayText(int day) { return SmallNumber(day) + N().day; }
