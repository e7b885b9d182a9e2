/*
 * Draws a check report's findings onto page renders and writes them as PNG files. MarkedPages
 * collects the distinct pages that failing or not-required results point at, in ascending order.
 * MarkedPage copies one page's raster and paints a frame and label for each such mark on that
 * page. WriteMarkedPages runs both for each listed page. All three use the same Shown filter, so
 * each listed page gets at least one frame.
 */
#include "check/pageimages.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <set>

#include "check/checkerror.h"

namespace check {
namespace {

// Not-required results are drawn as well as failures; passing ones never are.
bool Shown(const RuleResult& r) { return r.verdict == Verdict::Fail || r.verdict == Verdict::NotRequired; }

}  // namespace

std::vector<int> MarkedPages(const CheckReport& report) {
  std::set<int> pages;
  for (const RuleResult& r : report.results)
    if (Shown(r))
      for (const Mark& m : r.marks) pages.insert(m.page);
  return {pages.begin(), pages.end()};
}

QImage MarkedPage(const CheckReport& report, int page) {
  const Raster& raster = report.document.pages.at(static_cast<size_t>(page - 1)).raster;
  // The QImage wraps the raster's pixels without copying; the conversion below makes an owned
  // copy, so painting never writes into the report's raster.
  QImage image(reinterpret_cast<const uchar*>(raster.pixels.data()), raster.width, raster.height, raster.width * 4,
               QImage::Format_ARGB32_Premultiplied);
  image = image.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  // An A4 render at 100 dpi is 1169 px high, giving 14 px text; small renders keep 11 px.
  font.setPixelSize(std::max(11, raster.height / 80));
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const double s = raster.pixelsPerMm;
  for (const RuleResult& r : report.results) {
    if (!Shown(r)) continue;
    const QColor colour = r.verdict == Verdict::Fail ? QColor(220, 0, 120) : QColor(230, 140, 0);
    for (const Mark& m : r.marks) {
      if (m.page != page) continue;
      // The frame is padded 3 px on each side so its stroke does not cover the marked ink.
      QRectF box(m.box.x0 * s - 3, m.box.y0 * s - 3, m.box.Width() * s + 6, m.box.Height() * s + 6);
      painter.setPen(QPen(colour, 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(box);
      const QString label = QString::fromStdString(r.clause + " " + r.name + "：" + m.label);
      QRectF text = metrics.boundingRect(label);
      // The label sits 2 px above the frame, or below it when it would cross the top edge; its
      // left is held inside the image width.
      text.moveTopLeft(QPointF(std::clamp(box.left(), 0.0, image.width() - text.width() - 4),
                               box.top() - text.height() - 2 >= 0 ? box.top() - text.height() - 2 : box.bottom() + 2));
      text.adjust(-2, -1, 2, 1);
      // A mostly opaque white ground keeps the label legible over the page's ink.
      painter.fillRect(text, QColor(255, 255, 255, 220));
      painter.setPen(colour);
      painter.drawText(text, Qt::AlignCenter, label);
    }
  }
  painter.end();
  return image;
}

std::vector<std::string> WriteMarkedPages(const CheckReport& report, const std::string& folder) {
  std::vector<std::string> written;
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(QString::fromStdString(folder)))
    throw CheckError("无法建立文件夹“" + folder + "”。");
  for (int page : MarkedPages(report)) {
    const std::string path = folder + "/page-" + std::to_string(page) + ".png";
    // The first failed save throws; files written before it stay on disk.
    if (!MarkedPage(report, page).save(QString::fromStdString(path), "PNG"))
      throw CheckError("无法写入文件“" + path + "”。");
    written.push_back(path);
  }
  return written;
}

}  // namespace check
