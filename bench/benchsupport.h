#pragma once
// What the benchmarks share: their application and the body text of a
// request.
#include <QGuiApplication>
#include <string>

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
