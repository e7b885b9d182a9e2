#include "platform/helppages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

// The resources live in the static library; this pulls them into the program.
// (Q_INIT_RESOURCE must stand outside any namespace.)
static void InitHelpResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(vellumark_help);
    return true;
  }();
  (void)done;
}

QString HelpPageFile(const QString& path) {
  InitHelpResources();
  const QString name = QFileInfo(path).fileName();
  if (name.isEmpty()) return {};
  QFile page(":/help/" + name);
  if (!page.open(QIODevice::ReadOnly)) return {};
  const QByteArray content = page.readAll();

  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/vellumark/help";
  const QString target = folder + "/" + name;
  QFile existing(target);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return target;
  existing.close();
  if (!QDir().mkpath(folder)) return {};
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size()) return {};
  return target;
}

bool OpenHelpPage(const QString& path) {
  const QString file = HelpPageFile(path);
  if (file.isEmpty()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
