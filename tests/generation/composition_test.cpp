#include "generation/composition.h"

#include <gtest/gtest.h>

#include "generation/documentrequest.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "support/gbk.h"

namespace {
std::string U(const std::string& gbk) { return cp936::ToUtf8(gbk); }
}  // namespace

TEST(HeadBlock, SecrecyAndUrgencyMarkings) {
  struct Case { const char *level, *period, *urgency, *secrecy, *urgent; };
  const Case cases[] = {
      {"秘密", "", "特急", "秘  密", "特  急"},
      {"机密", "", "急件", "机  密", "急  件"},
      {"绝密", "", "", "绝  密", ""},
      {"秘密", "1年", "特急", "秘密★1年", "特急"},
      {"", "1年", "特急", "★1年", "特急"},
      {"", "", "急件", "", "急  件"},
      {"内部", "", "特急", "", "特  急"},
      {"秘密", "", "加急", "秘  密", "加  急"},
      {"秘密", "1年", "加急", "秘密★1年", "加急"},
      {"秘密", "", "平急", "秘  密", ""},
      {"秘密*", "", "", "", ""},
      {"秘 密", "", " 特急", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U(gen::SecrecyMarking(G(c.level), G(c.period))), c.secrecy) << c.level << "/" << c.period;
    EXPECT_EQ(U(gen::UrgencyMarking(G(c.urgency), G(c.period))), c.urgent) << c.urgency << "/" << c.period;
  }
  // The spaced forms hold exactly two ASCII spaces: 6 bytes.
  EXPECT_EQ(gen::SecrecyMarking(G("秘密"), "").size(), 6u);
}

TEST(HeadBlock, DocumentNumberMarkWidthAndLineWeight) {
  EXPECT_EQ(U(gen::DocumentNumber(G("示政"), "2013", "5")), "示政〔2013〕5号");
  EXPECT_EQ(U(gen::DocumentNumber("", "", "")), "〔〕号");
  EXPECT_EQ(U(gen::IssuingAuthorityMark(G("示例市人民政府"))), "示例市人民政府文件");
  EXPECT_NEAR(gen::MarkWidthPoints(150), 425.29, 0.005);
  EXPECT_DOUBLE_EQ(gen::SeparatorWeightPoints(0), 3.0);
  EXPECT_DOUBLE_EQ(gen::SeparatorWeightPoints(7), 1.25);
  EXPECT_DOUBLE_EQ(gen::SeparatorWeightPoints(12), 0.0);
  EXPECT_DOUBLE_EQ(gen::SeparatorWeightPoints(14), -0.5);
}

TEST(MainBody, PlaceholdersOnlyForEmptyTexts) {
  EXPECT_EQ(U(gen::TitleText("")), "[此处输入文件标题]");
  EXPECT_EQ(gen::TitleText("  "), "  ");
  EXPECT_EQ(U(gen::MainRecipientsLine("")), "[此处输入主送机关]：");
  EXPECT_EQ(U(gen::BodyText({})), "[此处输入正文内容]");
  EXPECT_EQ(U(gen::BodyText({""})), "[此处输入正文内容]");
  EXPECT_EQ(gen::BodyText({"a", "", "b"}), "a\r\n\r\nb");
  EXPECT_EQ(gen::BodyText({"", ""}), "\r\n");
}

// A title too long for one line, broken by hand (GB/T 9704-2012 7.3.1):
// words whole, numbers with their unit, lines balanced, each upper line
// not shorter than the one below, none wider than the line. 20.1 is the
// type area (156 mm) in characters of 二号 (22 pt).
TEST(MainBody, LongTitlesBreakIntoBalancedLinesOfWholeWords) {
  struct Case { const char* title; double lineCharacters; std::vector<std::string> lines; };
  const Case cases[] = {
      {"关于示例工作的通知", 20.1, {"关于示例工作的通知"}},
      // The printed fault: "…工作的通" and "知" alone.
      {"关于做好2027年元旦春节期间有关工作的通知", 20.1, {"关于做好2027年元旦春节", "期间有关工作的通知"}},
      // A number stays whole and with its unit.
      {"关于执行示政发20271234567号文件有关规定的通知", 20.1, {"关于执行示政发20271234567号", "文件有关规定的通知"}},
      {"关于加强春运、防汛、森林防火工作的通知", 12, {"关于加强春运、防汛、", "森林防火工作的通知"}},
      {"关于进一步做好全市安全生产和消防工作的通知", 10, {"关于进一步做好", "全市安全生产和", "消防工作的通知"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    for (const std::string& line : gen::TitleLines(G(c.title), c.lineCharacters)) lines.push_back(U(line));
    EXPECT_EQ(lines, c.lines) << c.title;
  }
}

// A title with no word boundary to go by is still broken into balanced
// lines that fit, the upper ones not shorter.
TEST(MainBody, TitleWithoutWordBoundariesBreaksBetweenCharacters) {
  for (int characters : {30, 41, 200}) {
    std::string title;
    for (int i = 0; i < characters; ++i) title += "关";
    const std::vector<std::string> lines = gen::TitleLines(G(title), 20.1);
    const size_t expectedLines = static_cast<size_t>((characters + 19) / 20);
    ASSERT_EQ(lines.size(), expectedLines) << characters;
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      const double width = gen::PrintedWidthCharacters(lines[i]);
      EXPECT_LE(width, 20.1) << characters << " line " << i;
      EXPECT_GE(width + 2, static_cast<double>(characters) / lines.size()) << characters << " line " << i;
      if (i > 0) EXPECT_LE(width, gen::PrintedWidthCharacters(lines[i - 1])) << characters << " line " << i;
      joined += lines[i];
    }
    EXPECT_EQ(U(joined), title);
  }
}

TEST(MainBody, BodyLineTrimmingKeepsIdeographicSpace) {
  std::vector<std::string> lines = {"  \tab c \x01", G("　首行"), G(" 　x"), "", " \t "};
  gen::TrimBodyLines(lines);
  EXPECT_EQ(lines[0], "ab c");
  EXPECT_EQ(U(lines[1]), "　首行");
  EXPECT_EQ(U(lines[2]), "　x");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "");
}

// The right indents put each authority where its leading spaces used to:
// ⌊date ÷ 2⌋ + ⌊authority ÷ 2⌋ half characters left of the 46th, so the
// right indent is 28 − that start − its width, in characters.
TEST(MainBody, SignatureBlockRightIndents) {
  struct Case { const char *authority, *year, *month, *day; bool right; double authorityIndent, dateIndent; };
  const Case cases[] = {
      {"示例县政府", "二○一三年", "十一月", "二十一日", true, 2, 2},         // 10 < 14 bytes: 右空二字
      {"示例市人民政府", "二○一三年", "十一月", "二十一日", false, 5, 4},    // starts at 32 half characters
      {"示例市人民政府", "二○一三年", "三月", "五日", false, 4.5, 4},        // 33
      {"示例市人民政府1", "二○一三年", "三月", "五日", false, 4, 4},         // 15 bytes: ⌊15 ÷ 2⌋ = 7, width 7.5
      {"示例市人民政府办公厅", "二○二六年", "十二月", "三十一日", false, 3.5, 4},  // 29
  };
  for (const auto& c : cases) {
    const std::string date = gen::SignatureDate(G(c.year), G(c.month), G(c.day));
    const gen::SignatureLayout layout = gen::SignatureBlock({G(c.authority)}, date);
    EXPECT_EQ(layout.rightAligned, c.right) << c.authority;
    ASSERT_EQ(layout.authorities.size(), 1u);
    EXPECT_DOUBLE_EQ(layout.authorities[0].rightIndent, c.authorityIndent) << c.authority;
    EXPECT_EQ(layout.authorities[0].scalingPercent, 100) << c.authority;
    EXPECT_DOUBLE_EQ(layout.date.rightIndent, c.dateIndent) << c.authority;
  }
  EXPECT_EQ(U(gen::SignatureDate(G("二○一三年"), G("三月"), G("五日"))), "2013年3月5日");
}

// Joint authorities: each centred on the same axis; one too long to stand
// there with a character to spare at the right is condensed to fit, its
// centre kept on the axis.
TEST(MainBody, SignatureBlockJointAuthoritiesShareOneAxis) {
  const std::string date = G("2026年3月5日");  // 12 bytes: the axis at 20 characters
  const std::vector<std::string> names = {G("示例市人民政府"), G("示例市财政局"),
                                          G("示例省文化和旅游厅历史文化保护办公室")};
  const gen::SignatureLayout layout = gen::SignatureBlock(names, date);
  ASSERT_EQ(layout.authorities.size(), 3u);
  EXPECT_FALSE(layout.rightAligned);
  for (size_t i = 0; i < names.size(); ++i) {
    const gen::SignatureLine& line = layout.authorities[i];
    const double width = names[i].size() / 2.0 * line.scalingPercent / 100;
    EXPECT_NEAR(gen::kSignatureLineCharacters - line.rightIndent - width / 2, 20, 0.01) << i;
    EXPECT_GE(line.rightIndent, 1) << i;
  }
  EXPECT_EQ(layout.authorities[0].scalingPercent, 100);
  EXPECT_EQ(layout.authorities[1].scalingPercent, 100);
  // 18 characters in the 14 that the axis leaves (less half a character).
  EXPECT_EQ(layout.authorities[2].scalingPercent, 75);
  // Shorter than the date, the longest included: all 右空二字.
  const gen::SignatureLayout shortNames = gen::SignatureBlock({G("示例县"), G("示例镇")}, date);
  EXPECT_TRUE(shortNames.rightAligned);
  for (const auto& line : shortNames.authorities) EXPECT_EQ(line.rightIndent, 2);
}

// "附件：" two characters in, the names three (one attachment) or four
// (several: after the number) further; the later numbers under "1.".
TEST(MainBody, AttachmentNoteHangingIndents) {
  EXPECT_TRUE(gen::AttachmentNoteFor({}).empty());

  const auto one = gen::AttachmentNoteFor({G("实施方案")});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(U(one[0].text), "附件：实施方案");
  EXPECT_EQ(one[0].leftIndent, 5);
  EXPECT_EQ(one[0].leftIndent + one[0].firstLineIndent, 2);
  EXPECT_EQ(one[0].numberLength, 0u);

  const auto three = gen::AttachmentNoteFor({G("甲"), G("乙"), G("丙")});
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(U(three[0].text), "附件：1.甲");
  EXPECT_EQ(U(three[1].text), "2.乙");
  EXPECT_EQ(U(three[2].text), "3.丙");
  for (const auto& line : three) EXPECT_EQ(line.leftIndent, 6);
  EXPECT_EQ(three[0].leftIndent + three[0].firstLineIndent, 2);
  EXPECT_EQ(three[1].leftIndent + three[1].firstLineIndent, 5);
  EXPECT_EQ(three[0].numberAt, 3u);
  EXPECT_EQ(three[0].numberLength, 2u);
  EXPECT_EQ(three[2].numberAt, 0u);

  const auto twelve = gen::AttachmentNoteFor(std::vector<std::string>(12, "x"));
  EXPECT_EQ(twelve.back().text, "12.x");
  EXPECT_EQ(twelve.back().numberLength, 3u);
}

TEST(MainBody, NoteParagraph) {
  EXPECT_EQ(gen::NoteParagraph(""), "");
  EXPECT_EQ(U(gen::NoteParagraph(G("此件公开发布"))), "    （此件公开发布）\r");
}

TEST(MainBody, NoteTypedWithItsBracketsGetsOnePair) {
  struct Case { const char* typed; const char* printed; };
  const Case cases[] = {
      {"（联系人：张三，电话：12345678）", "    （联系人：张三，电话：12345678）\r"},
      {"(联系人：张三)", "    （联系人：张三）\r"},
      {"（联系人：张三)", "    （联系人：张三）\r"},
      {"(联系人：张三）", "    （联系人：张三）\r"},
      // Only one pair gives way; brackets inside or on one side only stay.
      {"（（此件公开发布））", "    （（此件公开发布））\r"},
      {"（此件）公开发布", "    （（此件）公开发布）\r"},
      {"此件公开发布（略）", "    （此件公开发布（略））\r"},
      {"（此件公开发布", "    （（此件公开发布）\r"},
      {"（此件）公开发布（略）", "    （（此件）公开发布（略））\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(U(gen::NoteParagraph(G(c.typed))), c.printed) << c.typed;
}

// The clerk types the colon after the recipients, or the full stop after the
// copy-to units, that the document adds itself: the page shows one.
TEST(MainBody, PunctuationTypedByTheClerkIsPrintedOnce) {
  struct Case { const char* typed; const char* recipients; const char* copyTo; };
  const Case cases[] = {
      {"各区人民政府", "各区人民政府：", "抄送：各区人民政府。"},
      {"各区人民政府：", "各区人民政府：", "抄送：各区人民政府：。"},
      {"各区人民政府:", "各区人民政府：", "抄送：各区人民政府:。"},
      {"市委办公厅。", "市委办公厅。：", "抄送：市委办公厅。"},
      {"市委办公厅.", "市委办公厅.：", "抄送：市委办公厅。"},
      // One mark gives way, not a run of them, nor one inside the text.
      {"各区人民政府：：", "各区人民政府：：", "抄送：各区人民政府：：。"},
      {"甲：乙", "甲：乙：", "抄送：甲：乙。"},
      // A colon alone is no recipient: the placeholder stands.
      {"：", "[此处输入主送机关]：", "抄送：：。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U(gen::MainRecipientsLine(G(c.typed))), c.recipients) << c.typed;
    EXPECT_EQ(U(gen::CopyToLine(G(c.typed))), c.copyTo) << c.typed;
  }
}

TEST(Colophon, PrintingLineIsTheAuthorityATabAndTheDate) {
  EXPECT_EQ(U(gen::PrintingLine(G("示例市人民政府办公厅"), G("2024年10月12日印发"))),
            "示例市人民政府办公厅\t2024年10月12日印发");
  EXPECT_EQ(U(gen::PrintingLine("", G("  2024年3月5日印发"))), "\t  2024年3月5日印发");
}

TEST(Colophon, CopiesAndCopyToLines) {
  EXPECT_EQ(gen::CopiesLine(""), "");
  EXPECT_EQ(U(gen::CopiesLine("30")), "\r（共印30份）");
  EXPECT_EQ(gen::CopyToLine(""), "");
  EXPECT_EQ(U(gen::CopyToLine(G("各区人民政府"))), "抄送：各区人民政府。");
  EXPECT_EQ(U(gen::AttachmentHeading(2, G("方案"))), "附件2：方案\r");
  EXPECT_EQ(U(gen::AttachmentHeading(10, "")), "附件10：\r");
}

TEST(Barcode, DocumentKindFromTheTitlesEnd) {
  const char* cases[][2] = {
      {"关于示例工作的通知", "通知"}, {"关于商请支持的函", "函"}, {"关于处理的决定书", ""},
      {"函", "函"},                   {"令", "令"},               {"命令", "命令"},
      {"市长令", "令"},               {"会议纪要", "纪要"},       {"", ""},
      {"abc", ""},                    {"x通报", "通报"},          {"报告 ", ""},
  };
  for (auto& c : cases) EXPECT_EQ(U(gen::DocumentKind(G(c[0]))), c[1]) << c[0];
}

TEST(Barcode, DateDigits) {
  struct Case { const char* year; int month, day; const char* digits; };
  const Case cases[] = {
      {"二○一三年", 2, 4, "20130305"},  {"二○一三年", 11, 30, "20131231"}, {"二○二六年", 8, 9, "20260910"},
      {"二○一三年", -1, 4, "20130005"}, {"二○一三年", 2, -1, "20130300"}, {"2014年", 0, 0, "20140101"},
      {"", 0, 0, "00000101"},            {"明年", 0, 0, "00000101"},       {"二○一三", 0, 0, "00000101"},
      {"12345年", 0, 0, "00000101"},
  };
  for (const auto& c : cases) EXPECT_EQ(gen::BarcodeDateDigits(G(c.year), c.month, c.day), c.digits) << c.year;
  EXPECT_EQ(gen::EightDigitDate({2026, 3, 5}), "20260305");
}

TEST(Barcode, TwelvePrefillTexts) {
  DocumentRequest r;
  r.title = G("关于示例工作的通知");
  r.mainRecipients = std::string(40, 'r');
  r.secrecyLevel = G("秘密");
  r.secrecyPeriod = G("1年");
  r.urgency = "";
  r.agencyCode = G("示政");
  r.numberYear = "2026";
  r.serialNumber = "5";
  r.dateYear = G("二○二六年");
  r.dateMonthIndex = 2;
  r.dateDayIndex = 4;
  auto p = gen::MakeBarcodePrefill(r, G("示例市人民政府"), G("示例市人民政府办公厅"), "ZX000999", {2026, 3, 6});
  EXPECT_EQ(p.number, "ZX001000");
  EXPECT_EQ(U(p.issuer), "示例市人民政府");
  EXPECT_EQ(U(p.kind), "通知");
  EXPECT_EQ(U(p.documentNumber), "示政〔2026〕5号");
  EXPECT_EQ(p.recipients, std::string(40, 'r'));
  EXPECT_EQ(U(p.title), "关于示例工作的通知");
  EXPECT_EQ(U(p.secrecy), "秘密");
  EXPECT_EQ(U(p.period), "1年");
  EXPECT_EQ(U(p.urgency), "无");
  EXPECT_EQ(p.date, "20260305");
  EXPECT_EQ(U(p.printingAuthority), "示例市人民政府办公厅");
  EXPECT_EQ(p.today, "20260306");

  r.mainRecipients = std::string(41, 'r');
  r.secrecyLevel = G("秘密*");  // 5 bytes
  r.urgency = G("特急");
  r.title = "";
  p = gen::MakeBarcodePrefill(r, "", "", "", {2026, 12, 31});
  EXPECT_EQ(U(p.recipients), "见报头");
  EXPECT_EQ(U(p.secrecy), "无");
  EXPECT_EQ(p.period, "");
  EXPECT_EQ(U(p.urgency), "特急");
  EXPECT_EQ(p.title, "");
  EXPECT_EQ(p.number, "");
  EXPECT_EQ(p.today, "20261231");
}

TEST(DateDefaults, PrintingDateAndBoxes) {
  struct Case { gen::CalendarDate date; const char* printing; const char *year, *month, *day; };
  const Case cases[] = {
      {{2024, 10, 12}, "2024年10月12日印发", "二○二四年", "十月", "十二日"},
      {{2024, 3, 12}, " 2024年3月12日印发", "二○二四年", "三月", "十二日"},
      {{2024, 10, 5}, " 2024年10月5日印发", "二○二四年", "十月", "五日"},
      {{2024, 3, 5}, "  2024年3月5日印发", "二○二四年", "三月", "五日"},
  };
  for (const auto& c : cases) {
    auto d = gen::MakeDateDefaults(c.date);
    EXPECT_EQ(U(d.printingDate), c.printing);
    EXPECT_EQ(d.printingDate.size(), 18u);
    EXPECT_EQ(d.numberYear, "2024");
    EXPECT_EQ(U(d.yearText), c.year);
    EXPECT_EQ(U(d.monthText), c.month);
    EXPECT_EQ(U(d.dayText), c.day);
    EXPECT_EQ(d.monthIndex, c.date.month - 1);
    EXPECT_EQ(d.dayIndex, c.date.day - 1);
    EXPECT_EQ(d.yearIndex, gen::YearBoxPosition(d.yearText, 2024));
  }
  EXPECT_EQ(gen::YearBoxPosition(G("二○○七年"), 2026), 0);
  EXPECT_EQ(gen::YearBoxPosition(G("二○二七年"), 2026), 20);
  EXPECT_EQ(gen::YearBoxPosition(G("二○二八年"), 2026), -1);
  EXPECT_EQ(gen::MonthBoxPosition(G("十二月")), 11);
  EXPECT_EQ(gen::MonthBoxPosition("3月"), -1);
  EXPECT_EQ(gen::DayBoxPosition(G("三十一日")), 30);
  EXPECT_EQ(gen::DayBoxPosition(""), -1);
}

// The widths a seal is centred by, against lines measured on pages printed
// by LibreOffice (三号, a character 15.78 pt): a fifth of a character stands
// between Chinese text and each run of digits.
TEST(SealedSignature, PrintedWidthOfDatesAndNames) {
  const struct {
    const char* text;
    double printedPoints;
  } lines[] = {
      {"2026年12月16日", 127.5},
      {"2026年3月5日", 111.1},
      {"2026年3月16日", 119.3},
      {"示例市人民政府", 110.5},
  };
  for (const auto& line : lines)
    EXPECT_NEAR(gen::PrintedWidthCharacters(G(line.text)), line.printedPoints / 15.78, 0.1) << line.text;
}
