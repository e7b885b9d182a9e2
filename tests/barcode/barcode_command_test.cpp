// vellumark-cli barcode, run as a program on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "support/pdf417_decode.h"
#include "support/process.h"
#include "platform/codepage.h"

namespace {

ProcessResult RunBarcode(const QStringList& args) {
  // A runtime folder of its own keeps Qt's notice about a missing one off
  // standard error.
  QTemporaryDir runtime;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return RunProcess(CliProgram(), QStringList{"barcode"} + args, {.environment = env, .timeoutMs = 60000});
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const std::string& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return path;
}

TEST(BarcodeCommand, WritesPngAndInfo) {
  QTemporaryDir dir;
  const QString in = WriteFile(dir, "in.txt", "PDF417 BARCODE");
  const QString out = dir.filePath("out.png");
  const ProcessResult run = RunBarcode({"--in", in, "--out", out, "--info"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "columns=1 rows=17 level=2 codewords=9,453,178,121,236,841,17,74,94,888,813,313,111,452,192,10,77\n");
  QImage image(out);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(86, 51));
  EXPECT_EQ(image.depth(), 1);
  EXPECT_EQ(pdf417test::DecodeImage(image), "PDF417 BARCODE");
}

TEST(BarcodeCommand, EncodesEveryByteOfTheFile) {
  QTemporaryDir dir;
  const std::string payload = cp936::FromUtf8("GB0626-2005^ZX000124^示例市人民政府^") + std::string("\0\r\n\xFF", 4);
  const QString in = WriteFile(dir, "in.bin", payload);
  const ProcessResult run = RunBarcode({"--in", in, "--out", "-"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  QImage image = QImage::fromData(QByteArray::fromStdString(run.out), "PNG");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(pdf417test::DecodeImage(image), payload);
}

TEST(BarcodeCommand, ExamplePayloadInfo) {
  QTemporaryDir dir;
  const QString in = WriteFile(dir, "in.txt",
                               cp936::FromUtf8("GB0626-2005^ZX000124^示例市人民政府^通知^示政〔2013〕5号^各区人民政府^"
                                               "关于示例工作的通知^无^特急^20130305^^示例市人民政府办公厅^20130306^^|"));
  const ProcessResult run = RunBarcode({"--in", in, "--info"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("columns=5 rows=26 level=3 codewords=114,"));
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), ','), 129);
}

TEST(BarcodeCommand, Failures) {
  QTemporaryDir dir;
  const QString out = dir.filePath("out.png");
  const ProcessResult tooBig = RunBarcode({"--in", WriteFile(dir, "big.txt", std::string(6000, 'x')), "--out", out});
  EXPECT_EQ(tooBig.exitCode, 1);
  EXPECT_EQ(tooBig.err, "The text is too big\n");
  EXPECT_TRUE(tooBig.out.empty());
  EXPECT_FALSE(QFile::exists(out));

  const ProcessResult missing = RunBarcode({"--in", dir.filePath("none.txt"), "--out", out});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.starts_with("Cannot open file")) << missing.err;

  const ProcessResult usage = RunBarcode({"--in"});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_TRUE(usage.err.find("usage") != std::string::npos);

  // Special files are refused at once: /dev/zero is never read to the end,
  // a FIFO nobody writes to never blocks the command.
  ASSERT_EQ(::symlink("/dev/zero", dir.filePath("zero.txt").toLocal8Bit().constData()), 0);
  ASSERT_EQ(::mkfifo(dir.filePath("pipe.txt").toLocal8Bit().constData(), 0600), 0);
  for (const QString& special : {dir.filePath("zero.txt"), dir.filePath("pipe.txt")}) {
    const ProcessResult run = RunBarcode({"--in", special, "--out", out});
    EXPECT_EQ(run.exitCode, 1) << special.toStdString();
    EXPECT_EQ(run.err, "Cannot open file \"" + special.toStdString() +
                                         "\". It is not an ordinary file (a device, a pipe or a socket).\n");
    EXPECT_FALSE(QFile::exists(out));
  }
}

}  // namespace
