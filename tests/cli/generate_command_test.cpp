// vellumark-cli init-profile and generate, run as the user runs them: a
// data folder of their own, the example request files, exit codes and
// standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <set>
#include <QThread>
#include <csignal>
#include <vector>

#include "support/pdf417_decode.h"
#include "support/docxreader.h"
#include "support/process.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "settings/inifile.h"
#include "support/printedpdf.h"
#include "support/sealpictures.h"
#include "support/wptest.h"
#include "wordprocessor/officeconverter.h"

namespace {

class CliCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFile::exists(Cli())) << "vellumark-cli is not built";
  }
  static QString Cli() { return CliProgram(); }
  static QString Example(const char* name) { return QStringLiteral(VELLUMARK_SOURCE_DIR "/examples/") + name; }

  ProcessResult Run(const QStringList& arguments) {
    return RunProcess(Cli(), arguments, {.environment = Environment(), .timeoutMs = 120000});
  }
  void TearDown() override {
    // The office the commands started in their converter folder.
    wp::SetConverterFolder(ConverterFolder());
    wp::StopOffice();
    wp::SetConverterFolder("");
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = CliEnvironment(home.path());
    env.insert("TMPDIR", tmp.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    return env;
  }
  std::string ConverterFolder() const { return runtime.filePath("vellumark").toStdString(); }
  std::string Data(const char* name) const { return home.filePath(QString("kvx/") + name).toStdString(); }
  QString Out(const char* name) const { return home.filePath(name); }
  void WriteRequest(const char* name, const std::string& json) const {
    QFile file(home.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json.data(), static_cast<qint64>(json.size()));
  }

  QTemporaryDir home;
  QTemporaryDir tmp;      // the commands' own temporary folder
  QTemporaryDir runtime;  // their runtime folder, where the converter lives
};


}  // namespace

TEST_F(CliCommand, InitProfileThenGenerateTheExamples) {
  auto init = Run({"init-profile", "示例市人民政府", "--printing-authority", "示例市人民政府办公厅", "--seal",
                   Example("seal.svg")});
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

  // Every request the examples' README names, of each kind, sealed or not.
  for (const char* example : {"notice.json", "secret-urgent-attachments.json", "numbered-copies.json", "signers.json",
                              "joint.json", "letter.json", "order.json", "joint-order.json", "minutes.json",
                              "sealed.json", "joint-sealed.json", "sealed-order.json", "barcode.json"}) {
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

TEST_F(CliCommand, MemoryRunningOutIsToldInTheProgramsWords) {
  ASSERT_EQ(Run({"init-profile", "示例县政府"}).exitCode, 0);
  // A long attachment: about 11 MB of XML, some 200 MB to lay out, while a
  // one-page run needs well under the limits below.
  std::string body;
  for (int i = 0; i < 190000; ++i) body += "<w:p><w:r><w:t>附件正文，一段二十来个汉字的文字，用于测量内存。</w:t></w:r></w:p>";
  const std::string docx = wptest::MinimalDocx(
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" + body +
      "</w:body></w:document>");
  ASSERT_EQ(ReplaceFileAtomically(Out("long.docx").toStdString(), docx), 0);
  WriteRequest("long.json", R"({"attachmentNames": ["长附件"], "attachmentPaths": ["long.docx"]})");
  WriteRequest("short.json", R"({"title": "通知"})");
  // Memory runs out at different steps: while the attachment's XML is
  // parsed, and later while its pages are made.
  for (const size_t megabytes : {130, 160}) {
    ProcessOptions options{.environment = Environment(), .timeoutMs = 120000};
    options.addressSpaceLimitBytes = megabytes << 20;
    auto plain = RunProcess(Cli(), {"generate", home.filePath("short.json"), "--out", Out("short.docx")}, options);
    ASSERT_EQ(plain.exitCode, 0) << megabytes << " MB: " << plain.err;
    auto r = RunProcess(Cli(), {"generate", home.filePath("long.json"), "--out", Out("long-out.docx")}, options);
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << megabytes << " MB: exit " << r.exitCode << " " << r.err;
    const bool toldAsMemory = r.err.find("There is not enough memory to read it.") != std::string::npos ||
                              r.err.find("内存不足") != std::string::npos;
    EXPECT_TRUE(toldAsMemory) << megabytes << " MB: " << r.err;
    EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
    // An attachment that could not be read is named with its page.
    if (r.exitCode == 0) EXPECT_NE(r.err.find("long.docx"), std::string::npos) << r.err;
  }
}

TEST_F(CliCommand, ErrorsExitWithOneAndAMessage) {
  // No profile yet.
  WriteRequest("r.json", R"({"agencyCode": "示政", "serialNumber": "4"})");
  auto r = Run({"generate", home.filePath("r.json"), "--out", Out("out.docx")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("请先设置发文单位信息！"), std::string::npos) << r.err;
  EXPECT_FALSE(QFile::exists(Out("out.docx")));
  // A run that cannot make a document stores no serial number.
  EXPECT_EQ(IniFile(Data("kvx.ini")).ReadString("jg", cp936::FromUtf8("示政"), "<none>"), "<none>");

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

namespace {

// The barcode number carried by the symbol in a generated document, read
// with a real decoder: the payload's first field after "GB0626-2005^".
std::string BarcodeNumberIn(const QString& docx) {
  int error = 0;
  zip_t* zip = zip_open(docx.toUtf8().constData(), ZIP_RDONLY, &error);
  if (!zip) return "<no document>";
  std::string number = "<no symbol>";
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if (std::string(st.name).rfind("word/media/", 0) != 0) continue;
    std::string bytes(st.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    const QImage image = QImage::fromData(QByteArray::fromStdString(bytes));
    if (auto payload = pdf417test::DecodeImage(image)) {
      const std::string head = "GB0626-2005^";
      if (payload->rfind(head, 0) == 0) number = payload->substr(head.size(), payload->find('^', head.size()) - head.size());
    }
  }
  zip_close(zip);
  return number;
}

}  // namespace

TEST_F(CliCommand, OverlappingRunsIssueDistinctBarcodeNumbersAndStoreTheHighest) {
  ASSERT_EQ(Run({"init-profile", "示例县政府", "--barcode"}).exitCode, 0);
  const std::string profile = cp936::FromUtf8("示例县政府");
  IniFile(Data("kvx.ini")).WriteString(profile, "tmbh", "ZX00000100");
  WriteRequest("r.json", R"({"title": "关于示例检查的通知", "barcode": true})");

  constexpr int kRuns = 20;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", home.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  std::vector<std::unique_ptr<QProcess>> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(std::make_unique<QProcess>());
    runs.back()->setProcessEnvironment(env);
    runs.back()->start(Cli(), {"generate", home.filePath("r.json"), "--out", Out("out") + QString::number(i) + ".docx"});
  }
  std::set<std::string> issued;
  for (int i = 0; i < kRuns; ++i) {
    runs[i]->waitForFinished(300000);
    EXPECT_EQ(runs[i]->exitCode(), 0) << runs[i]->readAllStandardError().toStdString();
    issued.insert(BarcodeNumberIn(Out("out") + QString::number(i) + ".docx"));
  }
  std::set<std::string> expected;
  for (int n = 101; n <= 100 + kRuns; ++n) expected.insert("ZX00000" + std::to_string(n));
  EXPECT_EQ(issued, expected);
  EXPECT_EQ(IniFile(Data("kvx.ini")).ReadString(profile, "tmbh", ""), "ZX00000120");
}

TEST_F(CliCommand, InitProfileNamesFollowTheSettingsFileRules) {
  ASSERT_EQ(Run({"init-profile", "示例县政府"}).exitCode, 0);
  IniFile(Data("kvx.ini")).WriteString("jg", cp936::FromUtf8("示政"), "5");
  const std::string before = ReadFileBytes(Data("kvx.ini")).value_or("");
  // The reserved sections in any letter case, blanks around them or not.
  for (const char* reserved : {"KVX", "Kvx", "jg", "Jg", " JG ", "kvx\t"}) {
    auto r = Run({"init-profile", reserved});
    EXPECT_EQ(r.exitCode, 1) << reserved;
    EXPECT_NE(r.err.find("cannot be the name of an issuing-authority profile"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(Data("kvx.ini")).value_or(""), before) << reserved;
  }
  // A name typed with a stray blank is the name itself: one section of 23
  // keys (22 settings and the layout a new profile takes) however often it
  // is set up, and its barcode switch takes effect.
  ASSERT_EQ(Run({"init-profile", "测试单位 "}).exitCode, 0);
  ASSERT_EQ(Run({"init-profile", " 测试单位", "--barcode"}).exitCode, 0);
  IniFile ini(Data("kvx.ini"));
  const std::string name = cp936::FromUtf8("测试单位");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{cp936::FromUtf8("示例县政府"), "kvx", "jg", name}));
  EXPECT_EQ(ini.ReadString("kvx", "fwjg", ""), name);
  EXPECT_EQ(ini.ReadString(name, "dytm", ""), "1");
  const std::string file = ReadFileBytes(Data("kvx.ini")).value_or("");
  const size_t section = file.find("[" + name + "]\r\n");
  ASSERT_NE(section, std::string::npos) << file;
  size_t lines = 0;
  for (size_t at = file.find("\r\n", section) + 2; at < file.size() && file[at] != '['; at = file.find("\r\n", at) + 2)
    ++lines;
  EXPECT_EQ(lines, 23u) << file;
}

// On this machine no official face is installed: each role takes a stand-in
// of its own kind, so that 楷体 headings do not print in the body's face,
// and the mark in the serif stand-in is set heavy.
TEST_F(CliCommand, InitProfileGivesEachFontRoleAStandInOfItsOwnKind) {
  auto r = Run({"init-profile", "示例县政府"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  IniFile ini(Data("kvx.ini"));
  const std::string name = cp936::FromUtf8("示例县政府");
  EXPECT_EQ(ini.ReadString(name, "ktzt", ""), "AR PL UKai CN");
  EXPECT_EQ(ini.ReadString(name, "htzt", ""), "Noto Sans CJK SC");
  EXPECT_EQ(ini.ReadString(name, "fszt", ""), "Noto Serif CJK SC");
  EXPECT_EQ(ini.ReadString(name, "xbszt", ""), "Noto Serif CJK SC");
  EXPECT_EQ(ini.ReadString(name, "fwbold", ""), "1");
  EXPECT_NE(r.err.find("No 楷体 font is installed; \"AR PL UKai CN\" stands in for it."), std::string::npos) << r.err;
}

TEST_F(CliCommand, UsageErrorsExitWithTwoAndTheUsageLine) {
  const QStringList cases[] = {
      {},
      {"nosuch"},
      {"generate"},
      {"generate", "r.json"},
      {"generate", "r.json", "--out"},
      {"generate", "r.json", "--out", "o.docx", "--fast"},
      {"init-profile"},
      {"init-profile", "示例县政府", "--colour"},
      {"barcode"},
      {"barcode", "--in"},
  };
  for (const QStringList& args : cases) {
    auto r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_NE(r.err.find("usage: vellumark-cli "), std::string::npos) << args.join(' ').toStdString() << ": " << r.err;
  }
}

// A run killed while the office converts its attachment: the office,
// shared by every run, serves the next run, and the next start removes the
// killed run's conversion folder.
TEST_F(CliCommand, KilledDuringAConversionLeavesTheOfficeWorkingAndNothingBehind) {
  ASSERT_EQ(Run({"init-profile", "示例县政府"}).exitCode, 0);
  ASSERT_TRUE(QFile::copy(QStringLiteral(VELLUMARK_SOURCE_DIR "/tests/wordprocessor/fixtures/sample.rtf"),
                          home.filePath("a.rtf")));
  WriteRequest("r.json", R"({"attachmentNames": ["方案"], "attachmentPaths": ["a.rtf"]})");
  QProcess generate;
  generate.setProcessEnvironment(Environment());
  generate.start(Cli(), {"generate", home.filePath("r.json"), "--out", Out("out.docx")});
  ASSERT_TRUE(generate.waitForStarted());

  // Wait until the run's conversion folder holds its document.
  const QDir converter(QString::fromStdString(ConverterFolder()));
  QString job;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 60000 && generate.state() == QProcess::Running && job.isEmpty()) {
    for (const QString& name : converter.entryList({"job-*"}, QDir::Dirs)) {
      if (QFile::exists(converter.filePath(name + "/document.rtf"))) job = converter.filePath(name);
    }
    QThread::msleep(5);
  }
  ASSERT_FALSE(job.isEmpty()) << "no conversion was started";
  ::kill(static_cast<pid_t>(generate.processId()), SIGKILL);
  generate.waitForFinished();
  EXPECT_FALSE(QFile::exists(Out("out.docx")));

  // The next start clears what the killed run left, and the office converts.
  ASSERT_TRUE(QDir(job).exists());
  const auto again = Run({"generate", home.filePath("r.json"), "--out", Out("again.docx")});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_FALSE(QDir(job).exists());
  EXPECT_NE(ReadZipPart(Out("again.docx").toStdString(), "word/document.xml").find("第二段以两个全角空格开头"),
            std::string::npos);
}

// Four runs writing PDFs at once share one office: each gets its own
// document, A4, every font embedded, its title in the metadata.
TEST_F(CliCommand, FourRunsConvertingAtOnceEachGetTheirOwnPdf) {
  ASSERT_EQ(Run({"init-profile", "示例县政府"}).exitCode, 0);
  const QStringList titles = {"关于春季防火的通知", "关于夏季防汛的通知", "关于秋季收购的通知", "关于冬季供暖的通知"};
  std::vector<std::unique_ptr<QProcess>> runs;
  for (int i = 0; i < titles.size(); ++i) {
    const std::string json = "{\"title\": \"" + titles[i].toStdString() + "\", \"serialNumber\": \"" +
                             std::to_string(i + 1) + "\"}";
    WriteRequest(qPrintable(QString("r%1.json").arg(i)), json);
  }
  for (int i = 0; i < titles.size(); ++i) {
    auto run = std::make_unique<QProcess>();
    run->setProcessEnvironment(Environment());
    run->start(Cli(), {"generate", home.filePath(QString("r%1.json").arg(i)), "--out", Out(qPrintable(QString("d%1.pdf").arg(i)))});
    runs.push_back(std::move(run));
  }
  for (int i = 0; i < titles.size(); ++i) {
    ASSERT_TRUE(runs[i]->waitForFinished(180000));
    EXPECT_EQ(runs[i]->exitCode(), 0) << runs[i]->readAllStandardError().toStdString();
  }
  for (int i = 0; i < titles.size(); ++i) {
    const QString pdf = Out(qPrintable(QString("d%1.pdf").arg(i)));
    const QString text = PdfPageText(pdf, 1).simplified().remove(' ');
    for (int j = 0; j < titles.size(); ++j) EXPECT_EQ(text.contains(titles[j]), i == j) << i << " " << j;
    EXPECT_EQ(PdfInfoField(pdf, "Title"), titles[i]);
    EXPECT_TRUE(PdfInfoField(pdf, "Page size").contains(QRegularExpression(R"(^595\.\d+ x 841\.\d+ pts \(A4\))")))
        << PdfInfoField(pdf, "Page size").toStdString();
    // pdffonts: a table under two header lines; the "emb" column says yes
    // for every font.
    const QStringList fonts = QString::fromStdString(RunProcess("pdffonts", {pdf}).out).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(fonts.size(), 2);
    const qsizetype emb = fonts[0].indexOf(" emb ");
    for (qsizetype line = 2; line < fonts.size(); ++line) EXPECT_EQ(fonts[line].mid(emb, 4).trimmed(), "yes") << fonts[line].toStdString();
  }
  // One office served them all.
  int offices = 0;
  for (int pid : ProcessesMentioning(ConverterFolder() + "/profile")) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (comm >> name && name == "soffice.bin") ++offices;
  }
  EXPECT_EQ(offices, 1);
}

// A new profile takes the GB/T 9704-2012 layout (bs=2012); --layout 2012
// selects it, --layout template the template's own (no bs key); anything
// else is refused and leaves the settings file as it was.
TEST_F(CliCommand, InitProfileLayoutSetsOrRemovesTheLayoutKey) {
  const std::string name = cp936::FromUtf8("示例县政府");
  const std::string none = "<none>";
  ASSERT_EQ(Run({"init-profile", "示例县政府", "--layout", "2012"}).exitCode, 0);
  EXPECT_EQ(IniFile(Data("kvx.ini")).ReadString(name, "bs", none), "2012");
  ASSERT_EQ(Run({"init-profile", "示例县政府"}).exitCode, 0);
  EXPECT_EQ(IniFile(Data("kvx.ini")).ReadString(name, "bs", none), "2012") << "kept when not asked";
  const std::string before = ReadFileBytes(Data("kvx.ini")).value_or("");
  for (const char* wrong : {"2013", "GB", ""}) {
    auto r = Run({"init-profile", "示例县政府", "--layout", wrong});
    EXPECT_EQ(r.exitCode, 2) << wrong;
    EXPECT_NE(r.err.find("--layout"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(Data("kvx.ini")).value_or(""), before) << wrong;
  }
  ASSERT_EQ(Run({"init-profile", "示例县政府", "--layout", "template"}).exitCode, 0);
  EXPECT_EQ(IniFile(Data("kvx.ini")).ReadString(name, "bs", none), none);
  // An existing profile keeps the template layout; a new one follows the
  // standard without being asked.
  ASSERT_EQ(Run({"init-profile", "示例县政府"}).exitCode, 0);
  EXPECT_EQ(IniFile(Data("kvx.ini")).ReadString(name, "bs", none), none);
  ASSERT_EQ(Run({"init-profile", "示例市政府"}).exitCode, 0);
  EXPECT_EQ(IniFile(Data("kvx.ini")).ReadString(cp936::FromUtf8("示例市政府"), "bs", none), "2012");
}

TEST_F(CliCommand, CopyNumbersWriteOneNumberedDocumentPerCopy) {
  ASSERT_EQ(Run({"init-profile", "示例市人民政府"}).exitCode, 0);
  auto r = Run({"generate", Example("numbered-copies.json"), "--out", Out("copies"), "--copy-numbers", "8-10"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Each copy made is counted on standard error.
  for (const char* progress : {"份号 8：1/3\n", "份号 9：2/3\n", "份号 10：3/3\n"})
    EXPECT_NE(r.err.find(progress), std::string::npos) << r.err;
  for (const char* copy : {"000008", "000009", "000010"}) {
    const QString path = Out("copies") + "/" + copy + ".docx";
    ASSERT_TRUE(QFile::exists(path)) << copy;
    Docx d(path.toStdString());
    EXPECT_EQ(d.P(1).text, copy);
    // Every copy is the same document: the one serial number.
    EXPECT_GT(d.Find("示政发〔" + std::to_string(QDate::currentDate().year()) + "〕12号"), 0) << copy;
  }
  EXPECT_FALSE(QFile::exists(Out("copies") + "/000007.docx"));
  EXPECT_FALSE(QFile::exists(Out("copies") + "/000011.docx"));

  // Another document's copies into the same folder would replace these,
  // named by the copy number alone: refused before anything is taken. The
  // same document made again (a revision) replaces its own.
  const std::string copyBefore = ReadFileBytes((Out("copies") + "/000009.docx").toStdString()).value_or("");
  const std::string settings = ReadFileBytes(Data("kvx.ini")).value_or("");
  WriteRequest("other.json", R"({"title": "另一份通知", "agencyCode": "示政发", "serialNumber": "auto",
      "secrecyLevel": "秘密", "body": "正文。"})");
  r = Run({"generate", home.filePath("other.json"), "--out", Out("copies"), "--copy-numbers", "9-11"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("份号文件 " + (Out("copies") + "/000009.docx").toStdString() + " 已存在，是另一份公文的"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFileBytes((Out("copies") + "/000009.docx").toStdString()).value_or(""), copyBefore);
  EXPECT_FALSE(QFile::exists(Out("copies") + "/000011.docx"));
  EXPECT_EQ(ReadFileBytes(Data("kvx.ini")).value_or(""), settings);
  r = Run({"generate", Example("numbered-copies.json"), "--out", Out("copies"), "--copy-numbers", "9-11"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(QFile::exists(Out("copies") + "/000011.docx"));

  // More than a thousand copies only with --yes: without it nothing is
  // made, numbered or stored.
  const std::string settingsBefore = ReadFileBytes(Data("kvx.ini")).value_or("");
  r = Run({"generate", Example("numbered-copies.json"), "--out", Out("many"), "--copy-numbers", "1-1001"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--copy-numbers 共 1001 份"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("超过 1000 份时请加上 --yes 确认"), std::string::npos) << r.err;
  EXPECT_FALSE(QFile::exists(Out("many")));
  EXPECT_EQ(ReadFileBytes(Data("kvx.ini")).value_or(""), settingsBefore);

  for (const char* range : {"10-8", "0-3", "1234567-1234568", "a-3", "5", "-"}) {
    r = Run({"generate", Example("numbered-copies.json"), "--out", Out("bad"), "--copy-numbers", range});
    EXPECT_EQ(r.exitCode, 2) << range;
    EXPECT_NE(r.err.find("份号范围应写作“起-止”"), std::string::npos) << range << ": " << r.err;
    EXPECT_NE(r.err.find("usage: vellumark-cli generate"), std::string::npos) << range << ": " << r.err;
    EXPECT_FALSE(QFile::exists(Out("bad"))) << range;
  }
}

// init-profile --seal: the picture checked, copied into the data folder's
// seals/ and named in the profile with its diameter; a picture that cannot
// be used, or a diameter out of range, leaves the profile as it was.
TEST_F(CliCommand, InitProfileKeepsTheSealInTheDataFolder) {
  const QString png = home.filePath("seal.png");
  ASSERT_TRUE(SealImage(300).save(png, "PNG"));
  ASSERT_TRUE(QFile(home.filePath("broken.png")).open(QIODevice::WriteOnly));
  const std::string name = cp936::FromUtf8("示例市人民政府");

  const auto refused = Run({"init-profile", "示例市人民政府", "--seal", home.filePath("broken.png")});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.err.find("无法使用"), std::string::npos) << refused.err;
  EXPECT_EQ(IniFile(Data("kvx.ini")).ReadString(name, "yz", ""), "");
  const auto tooLarge = Run({"init-profile", "示例市人民政府", "--seal", png, "--seal-diameter", "70"});
  EXPECT_EQ(tooLarge.exitCode, 2);
  EXPECT_NE(tooLarge.err.find("印章直径应为 30 至 60"), std::string::npos) << tooLarge.err;

  const auto init = Run({"init-profile", "示例市人民政府", "--seal", png, "--seal-diameter", "45"});
  ASSERT_EQ(init.exitCode, 0) << init.err;
  IniFile ini(Data("kvx.ini"));
  const std::string stored = ini.ReadString(name, "yz", "");
  EXPECT_EQ(stored.rfind("seals/seal-", 0), 0u) << stored;
  EXPECT_EQ(ini.ReadString(name, "yzzj", ""), "45");
  QFile original(png), kept(QString::fromStdString(Data(stored.c_str())));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), original.readAll());
  // The original may go: the run uses the copy.
  original.close();
  ASSERT_TRUE(QFile::remove(png));
  WriteRequest("sealed.json", R"({"seal": true, "title": "关于示例工作的通知", "body": "正文。"})");
  const auto generated = Run({"generate", home.filePath("sealed.json"), "--out", Out("sealed.docx")});
  EXPECT_EQ(generated.exitCode, 0) << generated.err;
  EXPECT_TRUE(QFile::exists(Out("sealed.docx")));
}
