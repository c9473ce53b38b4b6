// A report of chart pages: one page per print-buffer row that carries a chart in its column
// `nina` (the chart's data in the text form, see ChartData), headed by the row's `zag` (key
// area), its factor (`text1` area number, `text3` factor number) and its description `text`.
// Rows without a chart are left out. The series take the given names where the data leave
// them unnamed.
#pragma once

#include <QStringList>

#include "reports/ReportLayout.h"

namespace ism {

class ReportChartsLayout final : public ReportLayout {
 public:
  ReportChartsLayout(QString title, QStringList series_names);

  QPageLayout::Orientation orientation() const override { return QPageLayout::Landscape; }
  QString title(const ReportProperties& props) const override;
  void compose(ReportComposer& out, const ReportSource& rows,
               const ReportProperties& props) const override;

 private:
  QString title_;
  QStringList series_names_;
};

}  // namespace ism
