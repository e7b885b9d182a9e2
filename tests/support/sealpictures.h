#pragma once
// Seal pictures for the tests, as a clerk's files are: a red ring with a
// star and the authority's name on a transparent ground, as a PNG drawn
// here with Qt, and the same as an SVG text.
#include <QColor>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QString>
#include <cmath>
#include <string>

inline QImage SealImage(int pixels = 600) {
  QImage image(pixels, pixels, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor red(224, 0, 0);
  const double r = pixels / 2.0;
  painter.setPen(QPen(red, pixels / 35.0));
  painter.drawEllipse(QPointF(r, r), r * 0.95, r * 0.95);
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5, len = i % 2 ? r * 0.12 : r * 0.3;
    star << QPointF(r + len * std::cos(a), r * 0.95 + len * std::sin(a) - r * 0.1);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(red);
  painter.drawPolygon(star);
  return image;
}

inline bool WriteSealPng(const QString& path, int pixels = 600) { return SealImage(pixels).save(path, "PNG"); }

inline std::string SealSvg() {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="420" height="420" viewBox="0 0 420 420">
  <circle cx="210" cy="210" r="200" fill="none" stroke="#e00000" stroke-width="12"/>
  <polygon points="210,130 229,187 289,187 240,222 259,279 210,244 161,279 180,222 131,187 191,187" fill="#e00000"/>
  <text x="210" y="350" font-size="40" fill="#e00000" text-anchor="middle">示例印章</text>
</svg>
)";
}

inline bool WriteFileBytes(const QString& path, const std::string& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                                                static_cast<qint64>(bytes.size());
}
