/*
 * Draws a chart's values as text: a bold title, a line of series names, then a line per category
 * for as long as the rectangle has room. The left half holds the category names and the right half
 * is shared equally by the series.
 */
#include "reports/ReportChartPainter.h"

#include "reports/ReportFonts.h"

namespace ism {

void TableChartPainter::paint(QPainter& painter, const QRectF& target, double dpi,
                              const ChartData& data, const QString& title) const {
  // Device units per millimetre: 254 dpi gives 10. It converts the line height, which is in
  // millimetres.
  const double k = dpi / 25.4;
  const ReportFont font{8.0, false, false};
  const double lh = report_line_height(font) * k;
  painter.setPen(Qt::black);
  painter.setFont(report_qfont(ReportFont{9.0, true, false}));
  double y = target.top();
  painter.drawText(QRectF(target.left(), y, target.width(), lh * 1.2), Qt::AlignLeft, title);
  y += lh * 1.5;
  painter.setFont(report_qfont(font));
  const double label_width = target.width() * 0.5;
  // The lower limit of 1 avoids a division by zero when there are no series.
  const double value_width =
      (target.width() - label_width) / static_cast<double>(std::max<size_t>(data.series.size(), 1));
  for (size_t s = 0; s < data.series.size(); ++s)
    painter.drawText(QRectF(target.left() + label_width + s * value_width, y, value_width, lh),
                     Qt::AlignRight, data.series[s].name);
  y += lh;
  // A line is drawn only if it fits whole; the remaining categories are left out.
  for (qsizetype r = 0; r < data.categories.size() && y + lh <= target.bottom(); ++r) {
    painter.drawText(QRectF(target.left(), y, label_width, lh), Qt::AlignLeft,
                     data.categories.at(r));
    // The index comes from the categories, so a series needs a value for each category drawn.
    for (size_t s = 0; s < data.series.size(); ++s)
      painter.drawText(QRectF(target.left() + label_width + s * value_width, y, value_width, lh),
                       Qt::AlignRight,
                       ChartData::format_number(data.series[s].values[static_cast<size_t>(r)]));
    y += lh;
  }
}

}  // namespace ism
