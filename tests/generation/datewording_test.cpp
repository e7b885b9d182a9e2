#include "generation/datewording.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {
std::string G(const char* utf8) { return cp936::FromUtf8(utf8); }
std::string SignatureDate(const char* y, const char* m, const char* d) {
  return cp936::ToUtf8(YearWording(G(y)) + MonthWording(G(m)) + DayWording(G(d)));
}
}  // namespace

TEST(DateWording, JoinsTheThreeBoxes) {
  struct Case { const char *year, *month, *day, *expected; };
  const Case cases[] = {
      {"二○一三年", "十一月", "二十一日", "2013年11月21日"},
      {"二○一三年", "三月", "五日", "2013年3月5日"},
      {"二○二六年", "十二月", "三十一日", "2026年12月31日"},
      {"二〇一四年", "十月", "十日", "2014年10月10日"},
      {"二零零七年", "一月", "二十日", "2007年1月20日"},
      // Typed texts pass through.
      {"2014年", "3月", "5", "2014年3月5"},
      {"", "", "", ""},
      {"二○一三", "十三月", "三十二日", "二○一三十三月三十二日"},
      {"二○一三年年", "月", "日", "二○一三年年月日"},
  };
  for (const auto& c : cases) EXPECT_EQ(SignatureDate(c.year, c.month, c.day), c.expected) << c.year;
}

TEST(DateWording, OldYearTableRowsStillHold) {
  const char* rows[][2] = {{"二○○七年", "2007年"}, {"二○○八年", "2008年"}, {"二○○九年", "2009年"},
                           {"二○一○年", "2010年"}, {"二○一一年", "2011年"}, {"二○一二年", "2012年"},
                           {"二○一三年", "2013年"}};
  for (auto& row : rows) EXPECT_EQ(cp936::ToUtf8(YearWording(G(row[0]))), row[1]);
}

TEST(DateWording, ChineseTextsOfTheBoxesRoundTrip) {
  EXPECT_EQ(cp936::ToUtf8(ChineseYearText(2026)), "二○二六年");
  EXPECT_EQ(cp936::ToUtf8(ChineseMonthText(11)), "十一月");
  EXPECT_EQ(cp936::ToUtf8(ChineseDayText(30)), "三十日");
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(MonthWording(ChineseMonthText(m)), std::to_string(m) + G("月"));
  for (int d = 1; d <= 31; ++d) EXPECT_EQ(DayWording(ChineseDayText(d)), std::to_string(d) + G("日"));
}
