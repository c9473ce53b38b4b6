// The data of one chart in the text form the analysis window hands over: lines separated by
// carriage return and line feed, cells by a tab, numbers with a comma as decimal separator.
//
// The first line holds the column headings; its first cell is a corner text (" FACTORS ", or
// a blank). Each further line holds a row label and its numbers. A datasheet with one data row
// under several headings is read with the series in rows (the headings are the categories, the
// row is one series); any other datasheet with the series in columns (the row labels are the
// categories, each column a series named by its heading).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ism {

class ChartData {
 public:
  enum class SeriesIn { Auto, Rows, Columns };

  struct Series {
    QString name;
    std::vector<double> values;  // one per category; a cell that is not a number counts 0
  };

  static ChartData parse(const QString& text, SeriesIn series_in = SeriesIn::Auto);
  // A number as the text form writes it: fixed decimals, comma as decimal separator.
  static QString format_number(double value, int decimals = 2);
  // Reads "2,50", "2.50", " -6 "; 0 with *ok false when the text is not a number.
  static double parse_number(const QString& text, bool* ok = nullptr);

  // The datasheet back in the text form (series in columns).
  QString to_text() const;

  bool empty() const;
  double min_value() const;  // over every series; 0 when empty
  double max_value() const;

  QString corner;
  QStringList categories;
  std::vector<Series> series;
};

}  // namespace ism
