/*
 * Turns rows into one table, choosing each row's look by its kind. The constructor's column list
 * serves twice: compose() takes captions, weights and alignment from it for the table head, and
 * cells() takes the row's column names. A subclass can replace cells() alone and keep the headings
 * and indents.
 */
#include "reports/ReportTableLayout.h"

namespace ism {

namespace {
constexpr double kIndentPerLevel = 4.0;  // mm
}

ReportTableLayout::ReportTableLayout(QString title, QPageLayout::Orientation orientation,
                                     std::vector<ReportTableColumn> columns, QString heading_column)
    : title_(std::move(title)),
      orientation_(orientation),
      columns_(std::move(columns)),
      heading_column_(std::move(heading_column)) {}

QString ReportTableLayout::title(const ReportProperties&) const { return title_; }

QStringList ReportTableLayout::cells(const ReportRow& row) const {
  QStringList out;
  // A column the row lacks still adds an empty cell, so later cells stay under their captions.
  for (const ReportTableColumn& c : columns_) out << row.value(c.column).trimmed();
  return out;
}

void ReportTableLayout::compose(ReportComposer& out, const ReportSource& rows,
                                const ReportProperties&) const {
  std::vector<ReportColumn> columns;
  for (const ReportTableColumn& c : columns_) columns.push_back({c.caption, c.weight, c.align});
  out.begin_table(std::move(columns));
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const ReportRow r = rows.row(i);
    const QString kind = r.kind();
    if (kind == QLatin1String("DIR") || kind == QLatin1String("ZAG")) {
      const bool top = kind == QLatin1String("DIR");
      out.row({r.value(heading_column_).trimmed()},
              ReportRowStyle{true, top ? QColor(225, 225, 225) : QColor(242, 242, 242),
                             top ? 0.0 : kIndentPerLevel, true, true});
    } else {
      ReportRowStyle style;
      style.bold = kind == QLatin1String("TOTAL");
      // LEVEL1 starts at 0 mm, LEVEL2 at 4 and LEVEL3 at 8; TOTAL and unknown kinds have level 0
      // and are not indented.
      style.indent = r.level() > 1 ? (r.level() - 1) * kIndentPerLevel : 0.0;
      out.row(cells(r), style);
    }
  }
  out.end_table();
}

}  // namespace ism
