/*
 * Draws composed pages, whose items are measured in millimetres, on a device that counts in dots.
 * write_pdf() opens a PDF device and hands it to paint(), which cuts the page range, asks the
 * device for further pages and lets paint_page() draw each one. Scale does the conversion at the
 * moment of drawing, so the same document fits a device of another resolution.
 */
#include "reports/ReportRenderer.h"

#include <QPdfWriter>
#include <algorithm>

#include "reports/ReportFonts.h"

namespace ism {

namespace {

struct Scale {
  double k;  // device units per millimetre
  QRectF operator()(const QRectF& r) const {
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
  }
  QPointF operator()(const QPointF& p) const { return QPointF(p.x() * k, p.y() * k); }
};

}  // namespace

std::pair<int, int> ReportRenderer::page_range(int count, int from, int to) {
  // Of 10 pages, (0, 3) gives 1..3, (5, 0) gives 5..10 and (12, 0) gives {12, 10}, which paint()
  // reports as an error. An empty document gives {1, 0}.
  if (from <= 0 && to <= 0) return {1, count};
  const int first = std::max(from, 1);
  const int last = to <= 0 ? count : std::min(to, count);
  return {first, last};
}

void ReportRenderer::paint_page(QPainter& painter, const ReportPage& page, double dpi) const {
  const Scale s{dpi / 25.4};
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Items are drawn in list order, so a later one covers an earlier one: a shaded box must precede
  // the text on it.
  for (const ReportItem& item : page.items) {
    if (const auto* t = std::get_if<ReportText>(&item)) {
      if (t->text.isEmpty()) continue;
      painter.setPen(Qt::black);
      painter.setFont(report_qfont(t->font));
      painter.drawText(
          s(t->rect),
          static_cast<int>(t->align | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip,
          t->text);
    } else if (const auto* l = std::get_if<ReportLine>(&item)) {
      painter.setPen(QPen(Qt::black, l->width * s.k));
      painter.drawLine(s(l->line.p1()), s(l->line.p2()));
    } else if (const auto* b = std::get_if<ReportBox>(&item)) {
      painter.setBrush(b->fill.isValid() ? QBrush(b->fill) : QBrush(Qt::NoBrush));
      // A border of 0 needs NoPen, because Qt draws a pen of width 0 as a one-pixel line.
      painter.setPen(b->border > 0 ? QPen(QColor(90, 90, 90), b->border * s.k) : QPen(Qt::NoPen));
      painter.drawRect(s(b->rect));
      painter.setBrush(Qt::NoBrush);
    } else if (const auto* p = std::get_if<ReportPicture>(&item)) {
      const QRectF target = s(p->rect);
      // The picture keeps its proportions and is centred: a 200x100 image in a 50x50 target
      // becomes 50x25, placed 12.5 below the target's top.
      const QSizeF fitted = QSizeF(p->image.size()).scaled(target.size(), Qt::KeepAspectRatio);
      const QRectF placed(target.x() + (target.width() - fitted.width()) / 2,
                          target.y() + (target.height() - fitted.height()) / 2, fitted.width(),
                          fitted.height());
      painter.drawImage(placed, p->image);
    } else if (const auto* c = std::get_if<ReportChart>(&item)) {
      painter.save();
      charts_.paint(painter, s(c->rect), dpi, c->data, c->title);
      painter.restore();
    }
  }
  painter.restore();
}

xbase::Status ReportRenderer::paint(QPainter& painter, QPagedPaintDevice& device,
                                    const ReportDocument& doc, int from, int to) const {
  const auto [first, last] = page_range(static_cast<int>(doc.pages.size()), from, to);
  if (first > last)
    return xbase::make_error(xbase::ErrorKind::Invalid, "the page range holds no page");
  const double dpi = device.logicalDpiX();
  for (int p = first; p <= last; ++p) {
    // A begun painter already stands on the device's first page, so a new one is asked for only
    // between pages.
    if (p != first && !device.newPage())
      return xbase::make_error(xbase::ErrorKind::Io, "the device refused a new page");
    paint_page(painter, doc.pages[static_cast<size_t>(p - 1)], dpi);
  }
  return {};
}

xbase::Status ReportRenderer::write_pdf(const ReportDocument& doc, const QString& path, int from,
                                        int to) const {
  QPdfWriter writer(path);
  writer.setCreator(QStringLiteral("ISM"));
  writer.setTitle(doc.title);
  writer.setResolution(600);
  // Zero margins put the painter's origin at the paper's corner, where the page coordinates start.
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.orientation, QMarginsF(0, 0, 0, 0),
                                   QPageLayout::Millimeter));
  QPainter painter;
  if (!painter.begin(&writer))
    return xbase::make_error(xbase::ErrorKind::Io,
                             "cannot write the PDF file " + path.toStdString());
  xbase::Status status = paint(painter, writer, doc, from, to);
  painter.end();
  return status;
}

}  // namespace ism
