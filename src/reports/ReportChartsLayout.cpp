/*
 * Parses the chart text of each row and passes the usable ones to the composer as heading,
 * optional note and chart. Rows are rejected before the page break, so they leave no blank page
 * behind. The flag that holds back the first break also tells at the end whether a no-data line is
 * due.
 */
#include "reports/ReportChartsLayout.h"

namespace ism {

ReportChartsLayout::ReportChartsLayout(QString title, QStringList series_names)
    : title_(std::move(title)), series_names_(std::move(series_names)) {}

QString ReportChartsLayout::title(const ReportProperties&) const { return title_; }

void ReportChartsLayout::compose(ReportComposer& out, const ReportSource& rows,
                                 const ReportProperties&) const {
  bool first = true;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const ReportRow r = rows.row(i);
    const QString text = r.value(QStringLiteral("nina"));
    if (text.trimmed().isEmpty()) continue;
    ChartData data = ChartData::parse(text);
    if (data.empty()) continue;
    // Names are matched by position and do not replace a name from the data: with two names given,
    // a third unnamed series stays unnamed.
    for (size_t s = 0; s < data.series.size(); ++s)
      if (data.series[s].name.isEmpty() && static_cast<qsizetype>(s) < series_names_.size())
        data.series[s].name = series_names_.at(static_cast<qsizetype>(s));

    // The composer opens with a page of its own, so the first chart goes under the title block
    // there.
    if (!first) out.new_page();
    first = false;
    const QString area = r.value(QStringLiteral("text1")).trimmed();
    const QString factor = r.value(QStringLiteral("text3")).trimmed();
    // Area 2 without a factor gives "Область 2"; with factor 3 it gives "Фактор 2.3".
    QString heading = factor.isEmpty() ? QStringLiteral("Область %1").arg(area)
                                       : QStringLiteral("Фактор %1.%2").arg(area, factor);
    const QString zag = r.value(QStringLiteral("zag")).trimmed();
    if (!zag.isEmpty()) heading += QStringLiteral(". ") + zag;
    out.paragraph(heading, ReportFont{11.0, true, false});
    const QString note = r.value(QStringLiteral("text")).trimmed();
    if (!note.isEmpty()) out.paragraph(note, ReportFont{9.0, false, true});
    out.space(2.0);
    // Without a height the chart takes the room left under the heading and note. Its own title
    // stays empty because the heading already names it.
    out.chart(data, QString());
  }
  if (first)
    out.paragraph(QStringLiteral("Нет данных для диаграмм"), ReportFont{10.0, false, false});
}

}  // namespace ism
