// One row handed to a report layout: the columns of a table record or of a print-buffer line,
// by name. Column names compare case-insensitively, as field names of the tables do. The print
// buffer keeps a row's kind ("DIR", "ZAG", "LEVEL1".."LEVEL9", "TOTAL") in its column `id`.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace ism {

class ReportRow {
 public:
  ReportRow() = default;
  ReportRow(std::initializer_list<std::pair<QString, QString>> columns);

  // The value of a column; empty when the row has no such column.
  QString value(const QString& column) const;
  bool has(const QString& column) const;
  void set(const QString& column, const QString& value);

  // The trimmed `id` column: the print buffer's row kind.
  QString kind() const;
  // 1..9 for the kinds "LEVEL1".."LEVEL9", 0 for every other kind.
  int level() const;

  const std::vector<std::pair<QString, QString>>& columns() const { return columns_; }

 private:
  std::vector<std::pair<QString, QString>> columns_;  // names in lower case, in insertion order
};

}  // namespace ism
