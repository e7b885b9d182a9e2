// vellumark-cli import, run as the user runs it: documents that Vellumark
// generated import back to their own requests, the imported request
// generates a document that passes the layout check, and files that are no
// draft stop the command with the reason.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <string>

#include "generation/requestfile.h"
#include "support/process.h"

namespace {

using nlohmann::json;

class ImportCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QFile::exists(CliProgram())) << "vellumark-cli is not built"; }

  // In the data folder of `office` (home unless said).
  ProcessResult Run(const QStringList& arguments, const QTemporaryDir* office = nullptr) {
    QProcessEnvironment env = CliEnvironment((office ? office : &home)->path());
    env.insert("TMPDIR", tmp.path());
    return RunProcess(CliProgram(), arguments, {.environment = env, .timeoutMs = 180000});
  }
  QString Path(const QString& name) const { return home.filePath(name); }
  void Write(const QString& name, const std::string& bytes) const {
    QFile file(home.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  // A request file's text as every field it gives, the defaults filled in.
  static json Normalised(const std::string& text) {
    const RequestFile file = ParseRequestFile(text, "request.json", {2026, 3, 5});
    return json::parse(RequestFileJson(file.request, nullptr, false));
  }

  QTemporaryDir home;
  QTemporaryDir other;  // another office, whose register has not seen the numbers
  QTemporaryDir tmp;
};

// Requests whose every field stands in the document: the head with copy
// number, secrecy and urgency, attachments, note and colophon; signers;
// authorities issuing jointly; a title of two lines. (Headings are left out: their 楷体 has no
// stand-in that the check takes on a machine without it.)
const char* const kRequests[] = {
    R"({"copyNumber": "000007", "secrecyLevel": "机密", "secrecyPeriod": "3年", "urgency": "特急",
        "agencyCode": "示政发", "numberYear": "2026", "serialNumber": "9",
        "dateYear": "二○二六年", "dateMonth": "三月", "dateDay": "五日",
        "title": "关于做好示例工作的通知", "mainRecipients": "各区人民政府，市政府各部门",
        "body": "为做好示例工作，现将有关事项通知如下。\n各单位要高度重视，明确分工，落实责任。\n请于本月底前报送工作情况。",
        "attachmentNames": ["示例工作方案", "联系人名单"], "note": "此件不公开",
        "copyRecipients": "市委办公厅，市人大常委会办公厅", "printingDate": "  2026年3月5日印发", "copies": "40"})",
    R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "21",
        "dateYear": "二○二六年", "dateMonth": "十一月", "dateDay": "二十日",
        "title": "关于申请示例工作专项资金的请示", "mainRecipients": "省人民政府",
        "signers": ["张三", "李四", "王五"], "body": "为推进示例工作，现申请专项资金，请予审批。\n妥否，请批示。",
        "printingDate": "2026年11月20日印发"})",
    R"({"agencyCode": "示政联", "numberYear": "2025", "serialNumber": "3",
        "dateYear": "二○二五年", "dateMonth": "十二月", "dateDay": "一日",
        "title": "关于联合开展示例工作检查的通知", "mainRecipients": "各区人民政府",
        "jointAuthorities": ["示例市财政局", "示例市发展改革委"], "body": "经研究，决定联合开展示例工作检查。",
        "copyRecipients": "市委办公厅", "printingDate": " 2025年12月1日印发", "copies": "30"})",
    // A title printed in two lines, broken by hand, imports as one.
    R"({"agencyCode": "示政", "numberYear": "2026", "serialNumber": "30",
        "dateYear": "二○二六年", "dateMonth": "十二月", "dateDay": "十六日",
        "title": "关于做好2027年元旦春节期间有关工作的通知", "mainRecipients": "各区人民政府",
        "body": "现将有关事项通知如下。", "printingDate": "2026年12月16日印发"})",
};

TEST_F(ImportCommand, GeneratedDocumentsImportBackToTheirRequestsWhichPassTheCheck) {
  for (const QTemporaryDir* office : {&home, &other}) {
    auto init = Run({"init-profile", "示例市人民政府", "--printing-authority", "示例市人民政府办公厅", "--layout", "2012"},
                    office);
    ASSERT_EQ(init.exitCode, 0) << init.err;
  }
  int n = 0;
  for (const char* request : kRequests) {
    SCOPED_TRACE(request);
    const QString number = QString::number(++n);
    Write("request" + number + ".json", request);
    auto made = Run({"generate", Path("request" + number + ".json"), "--out", Path("made" + number + ".docx")});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    auto imported = Run({"import", Path("made" + number + ".docx"), "--json"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.err, "") << "nothing to warn about in the program's own document";
    const json expected = Normalised(request), actual = Normalised(imported.out);
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(actual[key], value) << key;

    Write("imported" + number + ".json", imported.out);
    // Made again in the other office: the register refuses a number twice.
    auto again =
        Run({"generate", Path("imported" + number + ".json"), "--out", Path("again" + number + ".docx")}, &other);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    auto checked = Run({"check", Path("again" + number + ".docx"), "--json"});
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    EXPECT_TRUE(json::parse(checked.out).value("pass", false)) << checked.out;
  }
  // Without --json, each placed line is listed on stderr by the field's name.
  auto listed = Run({"import", Path("made1.docx")});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.err.find("公文标题\t关于做好示例工作的通知"), std::string::npos) << listed.err;
  EXPECT_NE(listed.err.find("第1行\t份号\t000007"), std::string::npos) << listed.err;
  EXPECT_EQ(Normalised(listed.out), Normalised(Run({"import", Path("made1.docx"), "--json"}).out));
}

TEST_F(ImportCommand, FilesThatAreNoDraftStopWithOneAndUsageErrorsWithTwo) {
  Write("empty.docx", "");
  Write("empty.txt", "");
  Write("picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29));
  Write("program.txt", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0", 12));
  for (const char* name : {"empty.docx", "empty.txt", "picture.png", "program.txt", "missing.txt"}) {
    auto r = Run({"import", Path(name), "--json"});
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_NE(r.err.find("Cannot open file \"" + Path(name).toStdString() + "\""), std::string::npos) << r.err;
  }
  for (const QStringList& args : {QStringList{"import"}, QStringList{"import", "a.docx", "--xml"},
                                  QStringList{"import", "a.docx", "b.docx"}}) {
    auto r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_NE(r.err.find("usage: vellumark-cli import DRAFT [--json]"), std::string::npos) << r.err;
  }
}

}  // namespace
