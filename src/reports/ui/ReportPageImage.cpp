/*
 * Renders page one of a PDF at the asked resolution and flattens it onto an opaque white picture.
 */
#include "reports/ui/ReportPageImage.h"

#include <QPainter>
#include <QPdfDocument>
#include <cmath>

namespace ism {

QImage pdf_first_page(const QString& path, double dpi) {
  QPdfDocument document;
  if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1) return {};
  // Page sizes come in points, 72 to the inch: A4 at 595 by 842 points and 150 dpi gives 1240 by
  // 1754 pixels.
  const QSizeF points = document.pagePointSize(0);
  const QSize pixels(static_cast<int>(std::lround(points.width() * dpi / 72.0)),
                     static_cast<int>(std::lround(points.height() * dpi / 72.0)));
  if (pixels.isEmpty()) return {};
  QImage page = document.render(0, pixels);
  // Pages without a background render transparent; print them on white.
  QImage white(page.size(), QImage::Format_RGB32);
  white.fill(Qt::white);
  QPainter painter(&white);
  painter.drawImage(0, 0, page);
  painter.end();
  return white;
}

}  // namespace ism
