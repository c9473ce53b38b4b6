/*
 * Places a report's items on pages, working downwards with the cursor y_, which marks the top of
 * the free space. Paragraphs, rows, pictures and charts first look for room, start a page if they
 * need one, then add their items to the last page and move the cursor. page_fresh_ marks a page
 * without body content, where ensure() and row() do not break again. While a table is open, a new
 * page begins with its header. Footers carry the total page count, so finish() adds them at the
 * end.
 */
#include "reports/ReportComposer.h"

#include <algorithm>
#include <cmath>

#include "reports/ReportFonts.h"

namespace ism {

namespace {

// Page geometry (mm). The left margin leaves room for a binder's holes.
constexpr double kA4Short = 210.0;
constexpr double kA4Long = 297.0;
constexpr double kMarginLeft = 20.0;
constexpr double kMarginRight = 12.0;
constexpr double kMarginTop = 10.0;
constexpr double kMarginBottom = 10.0;
constexpr double kHeaderBand = 9.0;  // company and date line with its rule
constexpr double kFooterBand = 8.0;  // rule with title and page number
constexpr double kCellPadX = 1.2;
constexpr double kCellPadY = 0.8;
constexpr double kRule = 0.3;

const ReportFont kHeaderFont{8.5, true, false};
const ReportFont kDateFont{8.0, false, false};
const ReportFont kFooterFont{7.5, false, false};
const ReportFont kTitleFont{14.0, true, false};
const ReportFont kSubtitleFont{10.5, false, false};
const QColor kHeaderFill(225, 225, 225);

}  // namespace

ReportComposer::ReportComposer(QPageLayout::Orientation orientation, ReportFrame frame)
    : orientation_(orientation), frame_(std::move(frame)) {
  const bool portrait = orientation_ == QPageLayout::Portrait;
  page_width_ = portrait ? kA4Short : kA4Long;
  page_height_ = portrait ? kA4Long : kA4Short;
  left_ = kMarginLeft;
  // Portrait leaves a body 178 mm wide and 260 mm high (19 to 279), landscape one of 265 by 173
  // mm. start_page() draws with these measures, so they are set before it is called.
  width_ = page_width_ - kMarginLeft - kMarginRight;
  top_ = kMarginTop + kHeaderBand;
  bottom_ = page_height_ - kMarginBottom - kFooterBand;
  start_page();

  // The title block of the first page.
  if (!frame_.title.trimmed().isEmpty()) {
    paragraph(frame_.title.trimmed(), kTitleFont, Qt::AlignHCenter);
  }
  for (const QString& line : frame_.subtitle)
    if (!line.trimmed().isEmpty()) paragraph(line.trimmed(), kSubtitleFont, Qt::AlignHCenter);
  space(4.0);
  // The title block does not count as content. Otherwise a tall first row would move to the next
  // page and leave the title alone on this one.
  page_fresh_ = true;
}

// Adds a page with its running header. The header lies in the band above top_, so the cursor
// starts at the top of the body and is not moved by it.
void ReportComposer::start_page() {
  pages_.emplace_back();
  y_ = top_;
  page_fresh_ = true;

  const double lh = report_line_height(kHeaderFont);
  const double base = kMarginTop;
  const double half = width_ * 0.65;
  page().items.push_back(ReportText{QRectF(left_, base, half, lh), frame_.company.trimmed(),
                                    kHeaderFont, Qt::AlignLeft});
  page().items.push_back(ReportText{QRectF(left_ + half, base, width_ - half, lh), frame_.printed,
                                    kDateFont, Qt::AlignRight});
  const double rule_y = base + lh + 1.0;
  page().items.push_back(ReportLine{QLineF(left_, rule_y, left_ + width_, rule_y), kRule});
}

void ReportComposer::new_page() {
  start_page();
  if (in_table_) table_header();
}

// On a fresh page the result is false even when the height does not fit, since a break there would
// leave an empty page behind. False therefore does not promise enough room.
bool ReportComposer::ensure(double height) {
  if (height <= remaining() || page_fresh_) return false;
  new_page();
  return true;
}

// The gap is cut off at the foot of the body; the rest of it is not carried over to the next page.
void ReportComposer::space(double height) { y_ = std::min(y_ + height, bottom_); }

void ReportComposer::paragraph(const QString& text, ReportFont font, Qt::Alignment align,
                               double indent) {
  const double lh = report_line_height(font);
  const QStringList lines = report_break_lines(text, font, width_ - indent);
  for (const QString& line : lines) {
    // Room is checked line by line, so a long paragraph runs on over the pages. A line too tall
    // for any page costs one break and is then placed all the same.
    if (lh > remaining()) new_page();
    page().items.push_back(
        ReportText{QRectF(left_ + indent, y_, width_ - indent, lh), line, font, align});
    y_ += lh;
    page_fresh_ = false;
  }
}

void ReportComposer::begin_table(std::vector<ReportColumn> columns, double font_size) {
  columns_.clear();
  table_font_ = ReportFont{font_size, false, false};
  double total = 0.0;
  // Negative weights count as zero. Weights of 46 and 54 on a landscape body of 265 mm give
  // columns of 121.9 and 143.1 mm.
  for (const ReportColumn& c : columns) total += std::max(c.weight, 0.0);
  // Keeps the division below defined when no column has a positive weight.
  if (total <= 0.0) total = 1.0;
  double x = left_;
  for (ReportColumn& c : columns) {
    Column col;
    col.column = std::move(c);
    col.x = x;
    col.width = width_ * std::max(col.column.weight, 0.0) / total;
    x += col.width;
    columns_.push_back(std::move(col));
  }
  in_table_ = true;
  const ReportFont bold{font_size, true, false};
  // A header with not even one row under it belongs on the next page.
  ensure(2 * (report_line_height(bold) + 2 * kCellPadY) + 2.0);
  const bool fresh = page_fresh_;
  table_header();
  page_fresh_ = fresh;
}

// The caption with the most lines sets the height of all header cells: captions of 1 and 3 lines
// give 3 line heights plus 1.6 mm of padding. The cursor moves but page_fresh_ is left alone, so a
// page holding just a repeated header still counts as fresh for row().
void ReportComposer::table_header() {
  const ReportFont bold{table_font_.size_pt, true, false};
  std::vector<QStringList> lines;
  qsizetype most = 1;
  for (const Column& c : columns_) {
    lines.push_back(report_break_lines(c.column.caption, bold, c.width - 2 * kCellPadX));
    most = std::max(most, lines.back().size());
  }
  const double h = most * report_line_height(bold) + 2 * kCellPadY;
  for (size_t i = 0; i < columns_.size(); ++i)
    draw_cell(columns_[i].x, columns_[i].width, h, lines[i], 0, lines[i].size(), bold,
              Qt::AlignHCenter, 0.0, kHeaderFill);
  y_ += h;
}

// table_font_ keeps its value, and row() still takes its size from it when no table is open.
void ReportComposer::end_table() {
  in_table_ = false;
  columns_.clear();
  space(2.0);
}

// Draws one cell with the lines from `from` on, at most `count` of them. A cell with fewer lines
// than its neighbours still gets a box of the full height h. y_ stays where it is because the
// cells of a row share it; the caller moves it afterwards.
void ReportComposer::draw_cell(double x, double w, double h, const QStringList& lines,
                               qsizetype from, qsizetype count, const ReportFont& font,
                               Qt::Alignment align, double indent, const QColor& fill) {
  page().items.push_back(ReportBox{QRectF(x, y_, w, h), fill, 0.2});
  const double lh = report_line_height(font);
  double ly = y_ + kCellPadY;
  for (qsizetype i = from; i < from + count && i < lines.size(); ++i) {
    page().items.push_back(
        ReportText{QRectF(x + kCellPadX + indent, ly, w - 2 * kCellPadX - indent, lh), lines.at(i),
                   font, align});
    ly += lh;
  }
}

void ReportComposer::row(const QStringList& cells, const ReportRowStyle& style) {
  // Without an open table the cells are joined by blanks and printed as a paragraph, so their text
  // is kept.
  if (!in_table_ || columns_.empty()) {
    paragraph(cells.join(QLatin1Char(' ')), ReportFont{table_font_.size_pt, style.bold, false},
              Qt::AlignLeft, style.indent);
    return;
  }
  const ReportFont font{table_font_.size_pt, style.bold, false};
  const double lh = report_line_height(font);

  // The cells of this row: all columns, or one spanning the table.
  struct Cell {
    double x, w;
    Qt::Alignment align;
    double indent;
    QStringList lines;
  };
  std::vector<Cell> row_cells;
  if (style.span) {
    const double indent = style.indent;
    row_cells.push_back(
        {left_, width_, Qt::AlignLeft, indent,
         report_break_lines(cells.value(0), font, width_ - 2 * kCellPadX - indent)});
  } else {
    // value() gives an empty string past the end of the list, so a short list leaves its last
    // columns blank. Cells beyond the last column are ignored.
    for (size_t i = 0; i < columns_.size(); ++i) {
      const double indent = i == 0 ? style.indent : 0.0;
      const Column& c = columns_[i];
      row_cells.push_back({c.x, c.width, c.column.align, indent,
                           report_break_lines(cells.value(static_cast<qsizetype>(i)), font,
                                              c.width - 2 * kCellPadX - indent)});
    }
  }

  // Counts the lines already printed per cell. For a short cell the count can pass the number of
  // its lines; the difference below then turns negative and the maximum ignores it. Starting that
  // maximum at 1 gives an empty row the height of one line.
  std::vector<qsizetype> done(row_cells.size(), 0);
  for (;;) {
    qsizetype left_lines = 1;
    for (size_t i = 0; i < row_cells.size(); ++i)
      left_lines = std::max(left_lines, row_cells[i].lines.size() - done[i]);
    const double needed = left_lines * lh + 2 * kCellPadY;
    // Asks for one more line of this row's font, with padding, below the row. On a fresh page the
    // request is dropped.
    const double with_next = style.keep_with_next ? needed + lh + 2 * kCellPadY : needed;
    // A row moves whole to the next page before it is split. The test for a fresh page ends the
    // loop: a row taller than the body would otherwise start pages forever.
    if (with_next > remaining() && !page_fresh_) {
      new_page();
      continue;
    }
    qsizetype fit = left_lines;
    // Splits a row that is too tall even for a fresh page. With 260 mm free and lines of 4 mm,
    // (260 - 1.6) / 4 gives 64 lines; of 100 lines, 36 go on to the next page. At least one line
    // is taken, so each pass makes progress.
    if (needed > remaining())
      fit = std::max<qsizetype>(1, static_cast<qsizetype>((remaining() - 2 * kCellPadY) / lh));
    const double h = std::min(left_lines, fit) * lh + 2 * kCellPadY;
    for (size_t i = 0; i < row_cells.size(); ++i) {
      const Cell& c = row_cells[i];
      draw_cell(c.x, c.w, h, c.lines, done[i], fit, font, c.align, c.indent, style.fill);
      done[i] += fit;
    }
    y_ += h;
    page_fresh_ = false;
    if (fit >= left_lines) break;
    new_page();
  }
}

// Returns the height granted to a picture or chart. It may start a page, so callers read y_ after
// calling it. In portrait, a request of 0 moves on when less than 86.7 mm is left, and a request
// of 300 mm is cut to the body's 260.
double ReportComposer::block_height(double requested) {
  const double body = bottom_ - top_;
  if (requested <= 0.0) {
    if (remaining() < body / 3.0) new_page();
    return remaining();
  }
  requested = std::min(requested, body);
  ensure(requested);
  // ensure() does not break a fresh page, so below a title block or a table header less than the
  // request may be left.
  return std::min(requested, remaining());
}

void ReportComposer::picture(const QImage& image, double height) {
  if (image.isNull()) return;
  double h = block_height(height);
  // Keep the proportions: as wide as the body allows, no taller than the room.
  const double aspect = static_cast<double>(image.height()) / std::max(image.width(), 1);
  double w = width_;
  // An image of 2000 by 1000 pixels has the aspect 0.5. At 178 mm wide it would be 89 mm high;
  // with 60 mm granted it shrinks to 120 by 60 mm and is centred.
  if (w * aspect > h) w = h / aspect;
  h = w * aspect;
  const double x = left_ + (width_ - w) / 2.0;
  page().items.push_back(ReportPicture{QRectF(x, y_, w, h), image});
  // After a picture that fills the page the gap takes y_ past the foot of the body. remaining() is
  // then negative, and the next paragraph or row starts a new page.
  y_ += h + 2.0;
  page_fresh_ = false;
}

void ReportComposer::chart(const ChartData& data, const QString& title, double height) {
  const double h = block_height(height);
  // A chart has no proportions to keep, so it takes the full width and all the height granted.
  page().items.push_back(ReportChart{QRectF(left_, y_, width_, h), data, title});
  y_ += h;
  page_fresh_ = false;
}

void ReportComposer::signatures(const QStringList& captions) {
  const ReportFont font{9.5, false, false};
  const double lh = report_line_height(font);
  // Asks for the whole block at once, so that the signatures stay together: two captions with
  // lines of 4 mm need 2 * 10 + 6 = 26 mm.
  ensure(captions.size() * (lh + 6.0) + 6.0);
  space(6.0);
  for (const QString& caption : captions) {
    const double caption_width = report_text_width(caption, font) + 2.0;
    page().items.push_back(
        ReportText{QRectF(left_, y_, caption_width, lh), caption, font, Qt::AlignLeft});
    const double line_y = y_ + lh - 0.5;
    // The rules start after their captions but end at the same place, 60% of the body's width.
    page().items.push_back(
        ReportLine{QLineF(left_ + caption_width, line_y, left_ + width_ * 0.6, line_y), 0.2});
    y_ += lh + 6.0;
  }
  page_fresh_ = false;
}

ReportDocument ReportComposer::finish() {
  ReportDocument doc;
  doc.title = frame_.title.trimmed();
  doc.orientation = orientation_;
  const int count = static_cast<int>(pages_.size());
  const double lh = report_line_height(kFooterFont);
  // The footer rule lies 2 mm below the foot of the body, at 281 mm in portrait.
  const double rule_y = page_height_ - kMarginBottom - kFooterBand + 2.0;
  for (int i = 0; i < count; ++i) {
    ReportPage& p = pages_[static_cast<size_t>(i)];
    p.items.push_back(ReportLine{QLineF(left_, rule_y, left_ + width_, rule_y), kRule});
    const double text_y = rule_y + 1.0;
    p.items.push_back(
        ReportText{QRectF(left_, text_y, width_ * 0.7, lh), doc.title, kFooterFont, Qt::AlignLeft});
    if (frame_.page_numbers)
      p.items.push_back(ReportText{QRectF(left_ + width_ * 0.7, text_y, width_ * 0.3, lh),
                                   QStringLiteral("Страница %1 из %2").arg(i + 1).arg(count),
                                   kFooterFont, Qt::AlignRight});
  }
  // The pages are moved out and the composer is left without any. Nothing may be placed after
  // this, since page() needs a last page.
  doc.pages = std::move(pages_);
  pages_.clear();
  return doc;
}

}  // namespace ism
