#include "documents/MonthFilter.h"

namespace ism {

QStringList month_list(const QLocale& locale) {
  QStringList list{QStringLiteral("ALL")};
  for (int m = 1; m <= 12; ++m) {
    // Some languages write month names in lower case; the list shows them as names.
    QString name = locale.standaloneMonthName(m, QLocale::LongFormat).left(3);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    list << name;
  }
  return list;
}

}  // namespace ism
