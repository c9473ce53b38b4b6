// Lays a report out on pages: the page frame (company, title, date, page numbers), paragraphs,
// tables whose rows break across pages under a repeated header, pictures and charts scaled to
// the room left. A layout calls it from top to bottom; finish() hands back the pages.
//
// All measures are millimetres. A4 portrait or landscape.
#pragma once

#include <QColor>
#include <QStringList>
#include <vector>

#include "reports/ReportDocument.h"

namespace ism {

struct ReportColumn {
  QString caption;
  double weight = 1.0;  // share of the table's width
  Qt::Alignment align = Qt::AlignLeft;
};

struct ReportRowStyle {
  bool bold = false;
  QColor fill;                  // invalid: white
  double indent = 0.0;          // extra left indent of the first cell
  bool span = false;            // the first cell spans the whole table (group headings)
  bool keep_with_next = false;  // never left alone at the foot of a page
};

// What stands on every page around the body.
struct ReportFrame {
  QString company;       // top left of every page
  QString printed;       // top right of every page (the date the report was made)
  QString title;         // first page, large and centred; also in every page's footer
  QStringList subtitle;  // first page, under the title
  // The report's own "Страница n из m" in every footer; off for a report whose pages carry
  // numbers of their own (the pages of a manual).
  bool page_numbers = true;
};

class ReportComposer {
 public:
  ReportComposer(QPageLayout::Orientation orientation, ReportFrame frame);

  double left() const { return left_; }
  double width() const { return width_; }
  double remaining() const { return bottom_ - y_; }
  int page_count() const { return static_cast<int>(pages_.size()); }

  void new_page();
  // Starts a new page unless `height` fits on this one. True when a page was started.
  bool ensure(double height);
  void space(double height);
  void paragraph(const QString& text, ReportFont font = {}, Qt::Alignment align = Qt::AlignLeft,
                 double indent = 0.0);

  // A table: its header is drawn now and again on top of every page the table continues on.
  void begin_table(std::vector<ReportColumn> columns, double font_size = 9.0);
  void row(const QStringList& cells, const ReportRowStyle& style = {});
  void end_table();

  // A picture or a chart below the current position, scaled to the body's width and to
  // `height` (0: the room left on the page; a new page first when less than a third is left).
  void picture(const QImage& image, double height = 0.0);
  void chart(const ChartData& data, const QString& title, double height = 0.0);

  // Signature lines ("caption ________") at the foot of the report.
  void signatures(const QStringList& captions);

  ReportDocument finish();

 private:
  struct Column {
    ReportColumn column;
    double x = 0.0;
    double width = 0.0;
  };
  ReportPage& page() { return pages_.back(); }
  void start_page();
  void table_header();
  double block_height(double requested);
  void draw_cell(double x, double w, double h, const QStringList& lines, qsizetype from,
                 qsizetype count, const ReportFont& font, Qt::Alignment align, double indent,
                 const QColor& fill);

  QPageLayout::Orientation orientation_;
  ReportFrame frame_;
  double page_width_ = 0, page_height_ = 0;
  double left_ = 0, width_ = 0, top_ = 0, bottom_ = 0;
  double y_ = 0;
  bool page_fresh_ = true;  // nothing but the frame (and a repeated table header) on the page
  std::vector<ReportPage> pages_;
  std::vector<Column> columns_;
  ReportFont table_font_;
  bool in_table_ = false;
};

}  // namespace ism
