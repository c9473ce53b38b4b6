/*
 * Turns the rows of an analysis report into one table. The kind given at construction picks the
 * title, the columns and the row fields that fill them, so a change to the columns of a kind has
 * to be matched in its case in compose(). Rows of kind "DIR" become headings across the table; the
 * others are printed as lines of cells.
 */
#include "reports/ReportAnalysisLayout.h"

namespace ism {
namespace {

// Trimmed, so that a field holding nothing but blanks counts as empty in the tests below.
QString v(const ReportRow& r, const char* column) {
  return r.value(QString::fromLatin1(column)).trimmed();
}

const ReportRowStyle kHeading{true, QColor(225, 225, 225), 0.0, true, true};
const ReportRowStyle kNote{false, QColor(245, 245, 245), 0.0, true, true};

// The weights of each kind add up to 100, so a weight reads as a percentage of the table's width.
std::vector<ReportColumn> columns(ReportAnalysisLayout::Kind kind) {
  using K = ReportAnalysisLayout::Kind;
  const Qt::Alignment c = Qt::AlignHCenter, r = Qt::AlignRight;
  switch (kind) {
    case K::Plan:
      return {{QStringLiteral("Шаблон документа"), 46}, {QStringLiteral("Мин. в год"), 9, c},
              {QStringLiteral("Макс. в год"), 9, c},    {QStringLiteral("Важность"), 9, c},
              {QStringLiteral("Периодичность"), 17},    {QStringLiteral("Доля плана"), 10, r}};
    case K::Fact:
      return {{QStringLiteral("Шаблон документа"), 36}, {QStringLiteral("Мин. в год"), 7, c},
              {QStringLiteral("Макс. в год"), 7, c},    {QStringLiteral("Докум."), 8, c},
              {QStringLiteral("Важность"), 7, c},       {QStringLiteral("Оценка DP"), 7, c},
              {QStringLiteral("Факт / План"), 13, c},   {QStringLiteral("Периодичность"), 15}};
    case K::Assessment:
      return {{QStringLiteral("Фактор"), 10, c},
              {QStringLiteral("Описание фактора"), 76},
              {QStringLiteral("Оценка"), 14, r}};
  }
  return {};
}

}  // namespace

QString ReportAnalysisLayout::title(const ReportProperties&) const {
  switch (kind_) {
    case Kind::Plan:
      return QStringLiteral("Анализ ключевых областей: план");
    case Kind::Fact:
      return QStringLiteral("Анализ ключевых областей: факт");
    case Kind::Assessment:
      return QStringLiteral("Анализ ключевых областей: оценка");
  }
  return {};
}

void ReportAnalysisLayout::compose(ReportComposer& out, const ReportSource& rows,
                                   const ReportProperties&) const {
  out.begin_table(columns(kind_));
  int headings = 0;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const ReportRow r = rows.row(i);
    if (r.kind() == QLatin1String("DIR")) {
      ++headings;
      // Area 2, factor 3 with the name X gives "Фактор 2.3. X"; in the assessment area 2 gives
      // "Область 2. X". Without `zag` the heading ends after the number.
      QString heading = kind_ == Kind::Assessment
                            ? QStringLiteral("Область %1").arg(v(r, "text1"))
                            : QStringLiteral("Фактор %1.%2").arg(v(r, "text1"), v(r, "text3"));
      if (!v(r, "zag").isEmpty()) heading += QStringLiteral(". ") + v(r, "zag");
      out.row({heading}, kHeading);
      if (kind_ != Kind::Assessment && !v(r, "text").isEmpty()) out.row({v(r, "text")}, kNote);
      continue;
    }
    switch (kind_) {
      case Kind::Plan:
        out.row({v(r, "text"), v(r, "text1"), v(r, "text2"), v(r, "text3"), v(r, "text4"),
                 v(r, "text5")});
        break;
      case Kind::Fact:
        out.row({v(r, "text"), v(r, "text1"), v(r, "text2"), v(r, "text3"), v(r, "text4"),
                 v(r, "text5"), v(r, "text6"), v(r, "text7")});
        break;
      case Kind::Assessment:
        // The first cell joins two fields: "2" and "3" print as "2.3", the numbering the other two
        // kinds use in their headings.
        out.row({v(r, "text1") + u'.' + v(r, "text3"), v(r, "text"), v(r, "text4")});
        break;
    }
  }
  out.end_table();
  // The test counts "DIR" rows. For an empty source the column header has already been drawn, and
  // this line follows below the table.
  if (headings == 0)
    out.paragraph(QStringLiteral("Нет данных для отчёта"), ReportFont{10.0, false, false});
}

}  // namespace ism
