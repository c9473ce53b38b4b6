// The month filter of the operative tree (Combo1): "ALL", then the twelve months. With a month
// chosen, folders are always shown and documents only when they were made in that month.
#pragma once

#include <QLocale>
#include <QStringList>

#include "documents/OperativeRecord.h"

namespace ism {

// The entries of the month list: "ALL", then the first three letters of the names of January
// to December in the given language.
QStringList month_list(const QLocale& locale = QLocale::system());

class MonthFilter {
 public:
  MonthFilter() = default;
  // 0 = "ALL", 1..12 = January..December; anything else counts as "ALL".
  explicit MonthFilter(int month) : month_(month >= 1 && month <= 12 ? month : 0) {}
  // From the list's entry number (1 = "ALL", m + 1 = month m).
  static MonthFilter from_entry(int entry) { return MonthFilter(entry - 1); }

  int month() const { return month_; }
  bool all() const { return month_ == 0; }

  bool passes(const OperativeRecord& record) const {
    if (month_ == 0 || record.is_folder()) return true;
    return record.doc_date.isValid() && record.doc_date.month() == month_;
  }

 private:
  int month_ = 0;
};

}  // namespace ism
