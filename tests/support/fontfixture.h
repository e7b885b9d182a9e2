#pragma once
// A fontconfig configuration that knows only the fixture fonts of one test.
// The fonts are tiny TrueType files written at test time by
// fixtures/make_test_font.py (fontTools); the configuration lists only their
// folder and keeps its cache in the temporary folder. The configuration that
// was current before is restored at the end, so later tests in the same
// process see the system's fonts again.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

#include "settings/fonts.h"

struct FixtureFont {
  std::string english;  // the family name in English
  std::string chinese;  // the zh-cn family name, or empty
};

class FixtureFontConfig {
 public:
  explicit FixtureFontConfig(const std::vector<FixtureFont>& fonts) {
    fontDir_ = dir_.filePath("fonts");
    QDir().mkpath(fontDir_);
    QDir().mkpath(dir_.filePath("cache"));
    std::vector<std::pair<QString, FixtureFont>> files;
    for (size_t i = 0; i < fonts.size(); ++i) files.emplace_back(fontDir_ + QString("/fixture%1.ttf").arg(i), fonts[i]);
    MakeFonts(files);

    QString conf = dir_.filePath("fonts.conf");
    QFile file(conf);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                       "<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                   .arg(fontDir_, dir_.filePath("cache"))
                   .toUtf8());
    file.close();

    previous_ = FcConfigReference(nullptr);
    FcConfig* config = FcConfigCreate();
    EXPECT_TRUE(FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.toUtf8().constData()), FcTrue));
    EXPECT_TRUE(FcConfigBuildFonts(config));
    EXPECT_TRUE(FcConfigSetCurrent(config));
    FcConfigDestroy(config);  // the current configuration holds its own reference
    fonts::ForgetInstalledFontList();
  }

  ~FixtureFontConfig() {
    FcConfigSetCurrent(previous_);
    FcConfigDestroy(previous_);
    fonts::ForgetInstalledFontList();
  }

  FixtureFontConfig(const FixtureFontConfig&) = delete;
  FixtureFontConfig& operator=(const FixtureFontConfig&) = delete;

  // Writes a font file outside the configuration's folder (for installing).
  QString MakeLooseFont(const QString& fileName, const FixtureFont& font) {
    QDir().mkpath(dir_.filePath("loose"));
    QString path = dir_.filePath("loose/" + fileName);
    MakeFonts({{path, font}});
    return path;
  }

  QString Folder() const { return dir_.path(); }

  static void MakeFonts(const std::vector<std::pair<QString, FixtureFont>>& files) {
    if (files.empty()) return;
    QStringList args{QString(VELLUMARK_SOURCE_DIR) + "/tests/settings/fixtures/make_test_font.py"};
    for (const auto& [path, font] : files) {
      args << path << QString::fromStdString(font.english);
      if (!font.chinese.empty()) args << QString::fromStdString(font.chinese);
      args << "--";
    }
    QProcess python;
    // Debian's own interpreter carries python3-fonttools.
    python.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", args);
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    for (const auto& file : files) ASSERT_TRUE(QFile::exists(file.first));
  }

 private:
  QTemporaryDir dir_;
  QString fontDir_;
  FcConfig* previous_ = nullptr;
};
