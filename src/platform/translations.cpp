#include "platform/translations.h"

#include <QCoreApplication>
#include <QTranslator>

bool InstallChineseQtTranslations(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral(":/translations/qtbase_zh_CN.qm"))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
