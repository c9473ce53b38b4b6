// The report writer: turns a report name, its prepared rows and the window properties into
// pages with the named layout, and writes them as PDF or paints them on a printer. Preview and
// printing dialogs live in the windows library (ReportPreview); the charts of the windows
// library are handed in as a ReportChartPainter (without one, charts print as value tables).
#pragma once

#include <QPagedPaintDevice>
#include <memory>

#include "reports/ReportChartPainter.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportProperties.h"
#include "reports/ReportSource.h"
#include "xbase/Result.h"

namespace ism {

class ReportWriter {
 public:
  // The program's layouts and the plain chart painter.
  ReportWriter();
  // REQUIRES: layouts outlives the writer.
  ReportWriter(const ReportLayouts& layouts, std::shared_ptr<const ReportChartPainter> charts);

  void set_chart_painter(std::shared_ptr<const ReportChartPainter> charts);
  const ReportChartPainter& chart_painter() const { return *charts_; }

  bool has_layout(const QString& name) const { return layouts_->find(name) != nullptr; }
  // The pages of report `name`; an unknown name is an error (kind NotFound).
  xbase::Result<ReportDocument> compose(const QString& name, const ReportSource& rows,
                                        const ReportProperties& props) const;
  // Composes and writes the pages of the properties' page range to a PDF file.
  xbase::Status write_pdf(const QString& name, const ReportSource& rows,
                          const ReportProperties& props, const QString& path) const;
  xbase::Status write_pdf(const ReportDocument& doc, const QString& path, int from = 0,
                          int to = 0) const;
  // Paints the pages of the range on a painter begun on a printer (full-page mode).
  xbase::Status paint(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& doc,
                      int from = 0, int to = 0) const;

 private:
  const ReportLayouts* layouts_;
  std::shared_ptr<const ReportChartPainter> charts_;
};

}  // namespace ism
