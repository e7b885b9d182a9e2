// vellumark-cli init-profile and generate, run as the user runs them: a
// data folder of their own, the example request files, exit codes and
// standard error.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/codepage.h"
#include "settings/inifile.h"

namespace {

struct CliResult {
  int exitCode = -1;
  std::string out, err;
};

class CliCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFile::exists(Cli())) GTEST_SKIP() << "vellumark-cli is not built";
  }
  static QString Cli() { return QStringLiteral(VELLUMARK_BINARY_DIR "/vellumark-cli"); }
  static QString Example(const char* name) { return QStringLiteral(VELLUMARK_SOURCE_DIR "/examples/") + name; }

  CliResult Run(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(Cli(), arguments);
    process.waitForFinished(120000);
    CliResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
  }
  std::string Data(const char* name) const { return home.filePath(QString("kvx/") + name).toStdString(); }
  QString Out(const char* name) const { return home.filePath(name); }
  void WriteRequest(const char* name, const std::string& json) const {
    QFile file(home.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json.data(), static_cast<qint64>(json.size()));
  }

  QTemporaryDir home;
};

}  // namespace

TEST_F(CliCommand, InitProfileThenGenerateTheExamples) {
  auto init = Run({"init-profile", "示例市人民政府", "--printing-authority", "示例市人民政府办公厅"});
  ASSERT_EQ(init.exitCode, 0) << init.err;
  // The same start-up as the program: lists and template in the data folder.
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Data("kvx.ini.jg"))));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Data("kvx.ini.fs"))));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Data("free.kvx"))));
  IniFile ini(Data("kvx.ini"));
  const std::string name = cp936::FromUtf8("示例市人民政府");
  EXPECT_EQ(ini.ReadString("kvx", "fwjg", ""), name);
  EXPECT_EQ(ini.ReadString(name, "name", ""), cp936::FromUtf8("示例市人民政府办公厅"));
  EXPECT_EQ(ini.ReadString(name, "hxcx", ""), "7");
  EXPECT_FALSE(ini.ReadString(name, "xbszt", "").empty());

  for (const char* example : {"notice.json", "secret-urgent-attachments.json", "barcode.json"}) {
    auto r = Run({"generate", Example(example), "--out", Out("out.docx")});
    EXPECT_EQ(r.exitCode, 0) << example << ": " << r.err;
    EXPECT_EQ(r.err.find("以下附件未能读取"), std::string::npos) << example << ": " << r.err;
    EXPECT_TRUE(QFile::exists(Out("out.docx"))) << example;
    QFile::remove(Out("out.docx"));
  }
  // The barcode example confirmed its number and the serial numbers are stored.
  EXPECT_EQ(ini.ReadString(name, "tmbh", ""), "ZX00000001");
  EXPECT_EQ(ini.ReadString("jg", cp936::FromUtf8("示政办"), ""), "3");
}

TEST_F(CliCommand, UnreadableAttachmentIsAWarningNotAFailure) {
  ASSERT_EQ(Run({"init-profile", "示例县政府"}).exitCode, 0);
  WriteRequest("r.json", R"({"attachmentNames": ["方案"], "attachmentPaths": ["nowhere/plan.txt"]})");
  auto r = Run({"generate", home.filePath("r.json"), "--out", Out("out.docx")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("附件1：方案"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nowhere/plan.txt"), std::string::npos) << r.err;
  EXPECT_TRUE(QFile::exists(Out("out.docx")));
}

TEST_F(CliCommand, ErrorsExitWithOneAndAMessage) {
  // No profile yet.
  WriteRequest("r.json", R"({"agencyCode": "示政", "serialNumber": "4"})");
  auto r = Run({"generate", home.filePath("r.json"), "--out", Out("out.docx")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("请先设置发文单位信息！"), std::string::npos) << r.err;
  EXPECT_FALSE(QFile::exists(Out("out.docx")));
  EXPECT_EQ(IniFile(Data("kvx.ini")).ReadString("jg", cp936::FromUtf8("示政"), ""), "4");

  ASSERT_EQ(Run({"init-profile", "示例县政府"}).exitCode, 0);
  struct Case { const char* json; const char* message; bool namesFile; };
  const Case cases[] = {
      {R"({"title": ["x"]})", "field \"title\" must be a text", true},
      {R"({"title": "x")", "is not valid JSON", true},
      {R"({"barcode": true})", "注意：条码编号不能少于8个字符！（barcodeRecord.number）", false},
  };
  for (const auto& c : cases) {
    WriteRequest("bad.json", c.json);
    r = Run({"generate", home.filePath("bad.json"), "--out", Out("out.docx")});
    EXPECT_EQ(r.exitCode, 1) << c.json;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.namesFile) EXPECT_NE(r.err.find("\"" + home.filePath("bad.json").toStdString() + "\""), std::string::npos);
    EXPECT_FALSE(QFile::exists(Out("out.docx")));
  }
  r = Run({"generate", home.filePath("none.json"), "--out", Out("out.docx")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Cannot open file \"" + home.filePath("none.json").toStdString() + "\""), std::string::npos);
  r = Run({"generate", home.filePath("r.json")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("usage"), std::string::npos);
}
