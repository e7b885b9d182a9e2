/*
 * Copies the help pages from the resource folder :/help into the cache folder and opens one of
 * them with the desktop. LocalHelpPage copies every carried page, so links between pages resolve,
 * and returns the requested one's path. OpenHelpPage shows a message when the desktop fails.
 */
#include "widgets/helppages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "platform/desktopopen.h"
#include "widgets/notopenedmessage.h"

// The resources live in the static library; this pulls them into the program.
// (Q_INIT_RESOURCE must stand outside any namespace.)
static void InitHelpResources() {
  // The static initialiser runs the lambda only once, however often this is called.
  static const bool done = [] {
    Q_INIT_RESOURCE(vellumark_help);
    return true;
  }();
  (void)done;
}

namespace {

constexpr const char* kCarriedFolder = ":/help";

// Writes one carried page unless the local copy already holds its bytes.
bool WritePage(const QString& source, const QString& target) {
  QFile page(source);
  if (!page.open(QIODevice::ReadOnly)) return false;
  const QByteArray content = page.readAll();
  QFile existing(target);
  // An identical copy is not rewritten; a missing target fails to open and falls through to
  // writing.
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return true;
  existing.close();
  QFile out(target);
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size();
}

}  // namespace

QString LocalHelpPage(const QString& pagePath) {
  InitHelpResources();
  // Only the file name counts, so "/help/installfonts.html" and "installfonts.html" both name
  // :/help/installfonts.html.
  const QString name = QFileInfo(pagePath).fileName();
  if (name.isEmpty() || !QFile::exists(QString(kCarriedFolder) + "/" + name)) return {};
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/vellumark/help";
  if (!QDir().mkpath(folder)) return {};
  for (const QString& page : QDir(kCarriedFolder).entryList(QDir::Files))
    if (!WritePage(QString(kCarriedFolder) + "/" + page, folder + "/" + page) && page == name) return {};
  return folder + "/" + name;
}

QString OpenHelpPage(const QString& pagePath, QWidget* parent) {
  const QString file = LocalHelpPage(pagePath);
  if (!file.isEmpty() && !OpenWithDesktop(file)) ShowFileNotOpenedMessage(parent, QString::fromUtf8("帮助文档"), file);
  return file;
}
