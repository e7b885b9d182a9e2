/*
 * Builds the data folder path from Qt's writable generic data location plus "/kvx".
 */
#include "platform/datafolder.h"

#include <QStandardPaths>

std::string DataFolder() {
  return (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kvx")).toStdString();
}
