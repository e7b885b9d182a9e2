#include "generation/datewording.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/gbk.h"

namespace {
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

// The month and day tables, written out word by word: each box text, its
// wording, and the box item for that number.
TEST(DateWording, MonthAndDayTablesWordByWord) {
  const char* const months[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                "七月", "八月", "九月", "十月", "十一月", "十二月"};
  const char* const days[] = {"一日",     "二日",     "三日",     "四日",     "五日",     "六日",   "七日",
                              "八日",     "九日",     "十日",     "十一日",   "十二日",   "十三日", "十四日",
                              "十五日",   "十六日",   "十七日",   "十八日",   "十九日",   "二十日", "二十一日",
                              "二十二日", "二十三日", "二十四日", "二十五日", "二十六日", "二十七日", "二十八日",
                              "二十九日", "三十日",   "三十一日"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(cp936::ToUtf8(MonthWording(G(months[m - 1]))), std::to_string(m) + "月") << months[m - 1];
    EXPECT_EQ(cp936::ToUtf8(ChineseMonthText(m)), months[m - 1]);
  }
  for (int d = 1; d <= 31; ++d) {
    EXPECT_EQ(cp936::ToUtf8(DayWording(G(days[d - 1]))), std::to_string(d) + "日") << days[d - 1];
    EXPECT_EQ(cp936::ToUtf8(ChineseDayText(d)), days[d - 1]);
  }
  EXPECT_EQ(cp936::ToUtf8(ChineseYearText(2026)), "二○二六年");
}
