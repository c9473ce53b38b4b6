// A composed report: pages of positioned items in millimetres from the paper's top left
// corner. Layouts build it through ReportComposer; ReportRenderer paints it on a PDF file, a
// printer or the preview. Text is kept one line per item, broken when the report was composed,
// so every device shows the same lines and page breaks.
#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <variant>
#include <vector>

#include "reports/ChartData.h"

namespace ism {

struct ReportFont {
  double size_pt = 9.0;
  bool bold = false;
  bool italic = false;
};

struct ReportText {
  QRectF rect;  // one line of text
  QString text;
  ReportFont font;
  Qt::Alignment align = Qt::AlignLeft;
};

struct ReportLine {
  QLineF line;
  double width = 0.2;
};

struct ReportBox {
  QRectF rect;
  QColor fill;          // invalid: no fill
  double border = 0.2;  // 0: no border
};

struct ReportPicture {
  QRectF rect;  // the picture is scaled into it keeping its proportions, centred
  QImage image;
};

struct ReportChart {
  QRectF rect;
  ChartData data;
  QString title;
};

using ReportItem = std::variant<ReportText, ReportLine, ReportBox, ReportPicture, ReportChart>;

struct ReportPage {
  std::vector<ReportItem> items;
};

struct ReportDocument {
  QString title;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  std::vector<ReportPage> pages;

  // All text of a page, one line per text item, in drawing order (for tests and search).
  QString page_text(size_t page) const;
};

}  // namespace ism
