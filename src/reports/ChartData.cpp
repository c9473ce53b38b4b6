/*
 * Turns a tab-separated datasheet into categories and series, writes it back, and finds the range
 * of its values. parse cuts the text into cells, settles which way the series run, and fills
 * missing cells with 0 so that every series has one value per category. to_text depends on that.
 */
#include "reports/ChartData.h"

#include <algorithm>
#include <limits>

namespace ism {

// Blanks inside the number are dropped as well, so "1 234,5" reads as 1234.5. With both
// separators, "1,234.5" becomes "1.234.5", which is not a number and gives 0.
double ChartData::parse_number(const QString& text, bool* ok) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  t.remove(QLatin1Char(' '));
  bool good = false;
  const double v = t.toDouble(&good);
  if (ok) *ok = good;
  return good ? v : 0.0;
}

QString ChartData::format_number(double value, int decimals) {
  QString s = QString::number(value, 'f', decimals);
  s.replace(QLatin1Char('.'), QLatin1Char(','));
  return s;
}

// Blank lines at the end are dropped, but one in the middle stays a row with an empty label and
// zeros.
ChartData ChartData::parse(const QString& text, SeriesIn series_in) {
  QString normalised = text;
  normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = normalised.split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();

  ChartData chart;
  if (lines.isEmpty()) return chart;
  const QStringList header = lines.front().split(QLatin1Char('\t'));
  std::vector<QStringList> rows;
  for (qsizetype i = 1; i < lines.size(); ++i) rows.push_back(lines.at(i).split(QLatin1Char('\t')));
  chart.corner = header.front().trimmed();

  // For the headings A and B over the single row "X 1 2", Auto gives one series X with 1 and 2
  // rather than two series of one value.
  if (series_in == SeriesIn::Auto)
    series_in = rows.size() == 1 && header.size() > 1 ? SeriesIn::Rows : SeriesIn::Columns;

  if (series_in == SeriesIn::Rows) {
    for (qsizetype c = 1; c < header.size(); ++c) chart.categories << header.at(c).trimmed();
    for (const QStringList& cells : rows) {
      Series s;
      s.name = cells.front().trimmed();
      // The headings set the count here: cells beyond them have no category and are left out.
      for (qsizetype c = 1; c < header.size(); ++c)
        s.values.push_back(c < cells.size() ? parse_number(cells.at(c)) : 0.0);
      chart.series.push_back(std::move(s));
    }
    return chart;
  }

  // The widest line sets the count here: three headings over a row of four cells give three
  // series, the last without a name.
  qsizetype columns = header.size();
  for (const QStringList& cells : rows) columns = std::max(columns, cells.size());
  for (qsizetype c = 1; c < columns; ++c)
    chart.series.push_back({c < header.size() ? header.at(c).trimmed() : QString(), {}});
  for (const QStringList& cells : rows) {
    chart.categories << cells.front().trimmed();
    for (qsizetype c = 1; c < columns; ++c)
      chart.series[static_cast<size_t>(c - 1)].values.push_back(
          c < cells.size() ? parse_number(cells.at(c)) : 0.0);
  }
  return chart;
}

QString ChartData::to_text() const {
  const QString crlf = QStringLiteral("\r\n");
  // parse trims this blank back to an empty corner.
  QString out = corner.isEmpty() ? QStringLiteral(" ") : corner;
  for (const Series& s : series) out += QLatin1Char('\t') + s.name;
  for (qsizetype r = 0; r < categories.size(); ++r) {
    out += crlf + categories.at(r);
    // at() throws if a series has fewer values than there are categories.
    for (const Series& s : series)
      out += QLatin1Char('\t') + format_number(s.values.at(static_cast<size_t>(r)));
  }
  return out;
}

bool ChartData::empty() const { return categories.isEmpty() || series.empty(); }

double ChartData::min_value() const {
  double m = std::numeric_limits<double>::max();
  for (const Series& s : series)
    for (double v : s.values) m = std::min(m, v);
  // The start value is still there only if no value was smaller, as with no values at all; 0 is
  // returned then.
  return m == std::numeric_limits<double>::max() ? 0.0 : m;
}

double ChartData::max_value() const {
  // lowest() is the most negative double; min() is the smallest positive one and would win over
  // data such as -5 and -3.
  double m = std::numeric_limits<double>::lowest();
  for (const Series& s : series)
    for (double v : s.values) m = std::max(m, v);
  return m == std::numeric_limits<double>::lowest() ? 0.0 : m;
}

}  // namespace ism
