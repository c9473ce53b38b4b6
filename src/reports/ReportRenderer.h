// Paints composed report pages on a paged device: a PDF file, a printer, the print preview.
// The device's origin must be the paper's top left corner (QPdfWriter and QPrinter with zero
// margins, or a QPrinter in full-page mode).
#pragma once

#include <QPagedPaintDevice>
#include <QPainter>
#include <utility>

#include "reports/ReportChartPainter.h"
#include "reports/ReportDocument.h"
#include "xbase/Result.h"

namespace ism {

class ReportRenderer {
 public:
  // `charts` paints the chart items; REQUIRES: it outlives the renderer.
  explicit ReportRenderer(const ReportChartPainter& charts) : charts_(charts) {}

  // The 1-based inclusive pages to print of a document of `count` pages: 0 and 0 mean all;
  // a range beyond the document is cut to it. An empty range gives first > second.
  static std::pair<int, int> page_range(int count, int from, int to);

  // Paints the pages of the range on a painter begun on a paged device, one device page each.
  xbase::Status paint(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& doc,
                      int from = 0, int to = 0) const;
  // Writes the pages of the range to a PDF file (A4, text kept as text).
  xbase::Status write_pdf(const ReportDocument& doc, const QString& path, int from = 0,
                          int to = 0) const;
  // One page at `dpi` device units per inch.
  void paint_page(QPainter& painter, const ReportPage& page, double dpi) const;

 private:
  const ReportChartPainter& charts_;
};

}  // namespace ism
