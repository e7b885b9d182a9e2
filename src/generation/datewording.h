#pragma once
// The Chinese date wording: the main window's date boxes hold the date of
// writing in Chinese numerals ("二○二六年", "十一月", "二十一日"); the
// document's signature shows it in digits ("2026年11月21日"). Texts are code
// page 936 bytes.
#include <string>
#include <string_view>

// A year of four Chinese numerals ("○", "〇" or "零" for zero) followed by
// "年" becomes its digits and "年"; any other text passes through.
std::string YearWording(std::string_view text);
// "一月" … "十二月" become "1月" … "12月"; any other text passes through.
std::string MonthWording(std::string_view text);
// "一日" … "三十一日" become "1日" … "31日"; any other text passes through.
std::string DayWording(std::string_view text);

// The year in Chinese numerals with "○" for zero: 2026 gives "二○二六年".
std::string ChineseYearText(int year);
// The month and day texts that the main window's boxes offer.
std::string ChineseMonthText(int month);  // 1..12
std::string ChineseDayText(int day);      // 1..31
