/*
 * Keeps a row as a short list of name and value pairs searched from the front. set() stores names
 * in lower case and the lookups lower their argument, which makes the names case-insensitive.
 */
#include "reports/ReportRow.h"

namespace ism {

ReportRow::ReportRow(std::initializer_list<std::pair<QString, QString>> columns) {
  for (const auto& [name, value] : columns) set(name, value);
}

QString ReportRow::value(const QString& column) const {
  const QString key = column.toLower();
  for (const auto& [name, value] : columns_)
    if (name == key) return value;
  return {};
}

bool ReportRow::has(const QString& column) const {
  const QString key = column.toLower();
  for (const auto& entry : columns_)
    if (entry.first == key) return true;
  return false;
}

void ReportRow::set(const QString& column, const QString& value) {
  const QString key = column.toLower();
  for (auto& entry : columns_) {
    if (entry.first == key) {
      entry.second = value;
      return;
    }
  }
  columns_.emplace_back(key, value);
}

QString ReportRow::kind() const { return value(QStringLiteral("id")).trimmed().toUpper(); }

int ReportRow::level() const {
  const QString k = kind();
  // The length test admits one digit only: " level3 " gives 3, while "LEVEL10" and "LEVEL0" give
  // 0.
  if (k.size() == 6 && k.startsWith(QLatin1String("LEVEL"))) {
    const int digit = k.at(5).digitValue();
    if (digit >= 1 && digit <= 9) return digit;
  }
  return 0;
}

}  // namespace ism
