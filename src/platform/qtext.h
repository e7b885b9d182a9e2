#pragma once
// Code page 936 text at the Qt edge: widgets and clipboard; and file paths,
// which stay the file system's own bytes (never code page 936).
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

#include "platform/codepage.h"

inline QString FromGbk(std::string_view gbk) {
  std::string utf8 = cp936::ToUtf8(gbk);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string ToGbk(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return cp936::FromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// A path shown in a widget, as the file system's bytes, and back.
inline std::string ToFileSystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

inline QString FromFileSystemPath(std::string_view path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
