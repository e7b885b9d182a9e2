// On a real X display (an Xvfb this test starts): the barcode window's
// symbol reaches the system clipboard, where another program reads it back,
// and the main window is transparent on the X server while the barcode
// window is open and opaque again after it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "support/pdf417_decode.h"

namespace {

// An Xvfb of 1366×900 on the first free display from :91; stopped with the
// object.
class Xvfb {
 public:
  Xvfb() {
    for (int n = 91; n < 120; ++n) {
      if (QFile::exists(QString("/tmp/.X%1-lock").arg(n)) || QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
        continue;
      server_.start("Xvfb", {QString(":%1").arg(n), "-screen", "0", "1366x900x24", "-nolisten", "tcp"});
      if (!server_.waitForStarted(10000)) return;  // Xvfb is not installed
      for (int i = 0; i < 100 && server_.state() == QProcess::Running; ++i) {
        if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n))) {
          display_ = QString(":%1").arg(n);
          return;
        }
        QThread::msleep(100);
      }
      server_.kill();
      server_.waitForFinished();
    }
  }
  ~Xvfb() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(5000)) server_.kill();
      server_.waitForFinished();
    }
  }
  const QString& Display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

QProcessEnvironment OnDisplay(const QString& display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  return env;
}

// Reads the probe's "key=value" lines until `last` appears.
QMap<QString, QString> ReadUntil(QProcess& probe, const QString& last) {
  QMap<QString, QString> values;
  while (!values.contains(last) && probe.waitForReadyRead(30000)) {
    while (probe.canReadLine()) {
      const QString line = QString::fromUtf8(probe.readLine()).trimmed();
      const int equals = line.indexOf('=');
      values[equals < 0 ? line : line.left(equals)] = equals < 0 ? QString() : line.mid(equals + 1);
    }
  }
  return values;
}

}  // namespace

TEST(RealDisplay, ClipboardPictureCrossesProgramsAndTheMainWindowTurnsTransparent) {
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.Display().isEmpty()) << "Xvfb (package xvfb) must be installed and start";
  const QString probeProgram = QString(VELLUMARK_BINARY_DIR) + "/vellumark_display_probe";
  ASSERT_TRUE(QFile::exists(probeProgram));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  QProcess confirm;
  confirm.setProcessEnvironment(OnDisplay(xvfb.Display()));
  confirm.start(probeProgram, {"confirm", dir.filePath("kvx.ini")});
  const QMap<QString, QString> seen = ReadUntil(confirm, "clipboard-set");
  ASSERT_TRUE(seen.contains("clipboard-set")) << confirm.readAllStandardError().toStdString();
  EXPECT_EQ(seen.value("confirmed"), "1");
  EXPECT_EQ(seen.value("opacity-while-open"), "0");
  EXPECT_TRUE(seen.value("opacity-after") == "none" || seen.value("opacity-after") == "4294967295")
      << seen.value("opacity-after").toStdString();

  // Another program reads the picture from the X clipboard.
  QProcess read;
  read.setProcessEnvironment(OnDisplay(xvfb.Display()));
  const QString png = dir.filePath("clipboard.png");
  read.start(probeProgram, {"read", png});
  ASSERT_TRUE(read.waitForFinished(60000));
  EXPECT_EQ(read.exitCode(), 0) << read.readAllStandardError().toStdString();
  confirm.kill();
  confirm.waitForFinished();

  QImage picture(png);
  ASSERT_FALSE(picture.isNull());
  const std::optional<std::string> payload = pdf417test::DecodeImage(picture);
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->rfind("GB0626-2005^", 0), 0u) << *payload;
  EXPECT_NE(payload->find("ZX00001000"), std::string::npos);
}
