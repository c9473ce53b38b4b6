// The program's report charts, drawn with Qt Charts: bar charts with the values written at the
// bars and the categories on their axis. Many or long categories turn the bars horizontal so
// that every label stays readable. Needs a QApplication (Qt Charts is built on graphics
// widgets); without one the plain value table is printed instead.
#pragma once

#include <memory>

#include "reports/ReportChartPainter.h"

namespace ism {

class ChartPainterQt final : public ReportChartPainter {
 public:
  void paint(QPainter& painter, const QRectF& target, double dpi, const ChartData& data,
             const QString& title) const override;

  // Categories made unique and cut to a readable length, in the order of the data.
  static QStringList axis_labels(const QStringList& categories, int max_length);
};

// The report writer of the windows: the program's layouts with Qt Charts.
std::shared_ptr<const ReportChartPainter> qt_chart_painter();

}  // namespace ism
