/*
 * Joins the layouts, which decide what a report shows, to the renderer, which draws it. compose()
 * finds the layout by name and lets it fill a composer; the resulting document can then go to
 * write_pdf() or paint() repeatedly without being composed again.
 */
#include "reports/ReportWriter.h"

#include "reports/ReportRenderer.h"

namespace ism {

ReportWriter::ReportWriter()
    : ReportWriter(ReportLayouts::program(), std::make_shared<TableChartPainter>()) {}

ReportWriter::ReportWriter(const ReportLayouts& layouts,
                           std::shared_ptr<const ReportChartPainter> charts)
    : layouts_(&layouts), charts_(std::move(charts)) {
  // charts_ must never be null, since chart_painter() and the drawing methods dereference it;
  // set_chart_painter() keeps the same rule.
  if (!charts_) charts_ = std::make_shared<TableChartPainter>();
}

void ReportWriter::set_chart_painter(std::shared_ptr<const ReportChartPainter> charts) {
  charts_ = charts ? std::move(charts) : std::make_shared<TableChartPainter>();
}

xbase::Result<ReportDocument> ReportWriter::compose(const QString& name, const ReportSource& rows,
                                                    const ReportProperties& props) const {
  const ReportLayout* layout = layouts_->find(name);
  if (!layout)
    return xbase::make_error(xbase::ErrorKind::NotFound,
                             "no report layout " + name.trimmed().toStdString());
  ReportComposer out(layout->orientation(), layout->frame(props));
  layout->compose(out, rows, props);
  return out.finish();
}

xbase::Status ReportWriter::write_pdf(const QString& name, const ReportSource& rows,
                                      const ReportProperties& props, const QString& path) const {
  auto doc = compose(name, rows, props);
  if (!doc) return doc.error();
  // The whole report is composed first and the page range is applied only on output.
  return write_pdf(*doc, path, props.page_from, props.page_to);
}

xbase::Status ReportWriter::write_pdf(const ReportDocument& doc, const QString& path, int from,
                                      int to) const {
  // The renderer keeps just a reference to the chart painter, so it is made for this one call,
  // while charts_ holds the painter.
  return ReportRenderer(*charts_).write_pdf(doc, path, from, to);
}

xbase::Status ReportWriter::paint(QPainter& painter, QPagedPaintDevice& device,
                                  const ReportDocument& doc, int from, int to) const {
  return ReportRenderer(*charts_).paint(painter, device, doc, from, to);
}

}  // namespace ism
