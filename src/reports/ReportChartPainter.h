// Paints a chart into a rectangle of a report page. The report engine itself only knows this
// interface: the program's charts are drawn with Qt Charts in the windows library
// (QtChartPainter); without it a chart is printed as a table of its values.
#pragma once

#include <QPainter>
#include <QRectF>

#include "reports/ChartData.h"

namespace ism {

class ReportChartPainter {
 public:
  virtual ~ReportChartPainter() = default;
  // `target` is in the painter's device coordinates; `dpi` is the device resolution.
  virtual void paint(QPainter& painter, const QRectF& target, double dpi, const ChartData& data,
                     const QString& title) const = 0;
};

// The plain painter used without Qt Charts: the chart's values as a small table.
class TableChartPainter final : public ReportChartPainter {
 public:
  void paint(QPainter& painter, const QRectF& target, double dpi, const ChartData& data,
             const QString& title) const override;
};

}  // namespace ism
