#pragma once
// What the benchmarks share: their application, the data folder with a
// profile, and the body text of a request.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <string>

#include "platform/codepage.h"
#include "platform/files.h"
#include "session/session.h"
#include "settings/inifile.h"
#include "wordprocessor/wordprocessor.h"

// The GUI application the benchmarks run under, on the offscreen platform
// unless QT_QPA_PLATFORM names another.
inline QGuiApplication& BenchApplication() {
  static int argc = 1;
  static char name[] = "vellumark_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
  return app;
}

// A request's body of `paragraphs` numbered paragraphs, "这是正文的第N段，"
// and `rest`, separated as in the JSON text ("\n" escaped).
inline std::string NumberedBody(int paragraphs, const std::string& rest) {
  std::string body;
  for (int i = 0; i < paragraphs; ++i)
    body += (i ? "\\n" : "") + std::string("这是正文的第") + std::to_string(i + 1) + "段，" + rest;
  return body;
}

// A data folder of its own with the template document and the active
// profile 示例市人民政府 (printing authority 示例市人民政府办公厅), and the
// session in it.
struct BenchSetup {
  QTemporaryDir dir;
  Session session;
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  BenchSetup() {
    BenchApplication();
    session.dataFolder = dir.path().toStdString();
    session.settingsPath = Path("kvx.ini");
    session.templateFolder = dir.path().toStdString();
    ReplaceFileAtomically(Path("free.kvx"), wp::EmbeddedTemplateBytes());
    IniFile ini(session.settingsPath);
    const std::string name = cp936::FromUtf8("示例市人民政府");
    ini.WriteString("kvx", "fwjg", name);
    ini.WriteString(name, "name", cp936::FromUtf8("示例市人民政府办公厅"));
    session.fontNames.heiti = cp936::FromUtf8("黑体");
  }
};
