#include "platform/desktopopen.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

DesktopOpener& Opener() {
  static DesktopOpener opener;
  return opener;
}

// xdg-open answers at once when it finds no program or the program fails to
// start; a program that starts runs on, and xdg-open may wait for it. An
// opener still running after this time is taken as having opened the file.
constexpr int kOpenerAnswerMilliseconds = 2000;

bool OpenWithXdgOpen(const QString& program, const QString& localPath) {
  auto* process = new QProcess;
  process->setProgram(program);
  process->setArguments({localPath});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted()) {
    delete process;
    return false;
  }
  if (process->waitForFinished(kOpenerAnswerMilliseconds)) {
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
  }
  // Still running: the program it started keeps running; the process object
  // goes when it ends.
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  return true;
}

}  // namespace

void SetDesktopOpener(DesktopOpener opener) { Opener() = std::move(opener); }

bool OpenWithDesktop(const QString& localPath) {
  if (Opener()) return Opener()(localPath);
  // Only a program with windows opens things on the desktop. Asked by name,
  // so that this file links no Qt Gui (the command line never shows).
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || !app->inherits("QGuiApplication")) return false;
  // xdg-open (xdg-utils) is the desktop's opener, as Qt's own would start.
  const QString xdgOpen = QStandardPaths::findExecutable("xdg-open");
  return !xdgOpen.isEmpty() && OpenWithXdgOpen(xdgOpen, localPath);
}
