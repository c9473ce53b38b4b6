/*
 * Prints the factors as one three-column table, followed by a totals line and the signature lines.
 * A single pass over the rows compares each area code with the previous one and puts a heading row
 * wherever it changes. The rows must therefore arrive sorted by area: an area that comes back
 * later gets a second heading and is counted again.
 */
#include "reports/ReportIsmremLayout.h"

namespace ism {

QString IsmremLayout::title(const ReportProperties&) const {
  return QStringLiteral("Факторы Ключевых Областей");
}

void IsmremLayout::compose(ReportComposer& out, const ReportSource& rows,
                           const ReportProperties&) const {
  out.begin_table({{QStringLiteral("Код фактора"), 13, Qt::AlignHCenter},
                   {QStringLiteral("Номер фактора"), 13, Qt::AlignHCenter},
                   {QStringLiteral("Описание фактора"), 74, Qt::AlignLeft}});
  const ReportRowStyle area_style{true, QColor(242, 242, 242), 0.0, true, true};
  QString area;
  bool first = true;
  int areas = 0;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const ReportRow r = rows.row(i);
    const QString kod_typ = r.value(QStringLiteral("kod_typ")).trimmed();
    // The flag makes the first row open a heading even when its area code is empty and so equals
    // the initial `area`.
    if (first || kod_typ != area) {
      const QString name_typ = r.value(QStringLiteral("name_typ")).trimmed();
      // Area 3 named "Crew" gives "Область 3. Crew"; without a name the heading ends after the
      // number.
      QString heading = QStringLiteral("Область %1").arg(kod_typ);
      if (!name_typ.isEmpty()) heading += QStringLiteral(". ") + name_typ;
      out.row({heading}, area_style);
      area = kod_typ;
      first = false;
      ++areas;
    }
    out.row({r.value(QStringLiteral("kod_ism")).trimmed(),
             r.value(QStringLiteral("name_ism")).trimmed(),
             r.value(QStringLiteral("note_ism")).trimmed()});
  }
  out.end_table();
  out.paragraph(QStringLiteral("Ключевых областей: %1, факторов: %2").arg(areas).arg(rows.size()),
                ReportFont{9.0, false, false});
  out.signatures({QStringLiteral("Ответственное лицо"), QStringLiteral("Дата")});
}

}  // namespace ism
