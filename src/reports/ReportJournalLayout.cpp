/*
 * Describes the package journal as a landscape table for the base class and replaces only the
 * title, which the printing window may supply.
 */
#include "reports/ReportJournalLayout.h"

namespace ism {

ReportJournalLayout::ReportJournalLayout()
    : ReportTableLayout(QStringLiteral("Журнал Сообщений"), QPageLayout::Landscape,
                        {{QStringLiteral("ДАТА"), QStringLiteral("text1"), 12},
                         {QStringLiteral("ОТ"), QStringLiteral("text2"), 22},
                         {QStringLiteral("КОМУ"), QStringLiteral("text3"), 22},
                         {QStringLiteral("СОСТАВ"), QStringLiteral("text4"), 18},
                         {QStringLiteral("КОММЕНТАРИЙ"), QStringLiteral("text"), 30}}) {}

// A missing or blank "print_txt" falls back to the title of the base class, so the report does not
// end up with an empty caption from the window.
QString ReportJournalLayout::title(const ReportProperties& props) const {
  const QString t = props.extra.value(QStringLiteral("print_txt")).trimmed();
  return t.isEmpty() ? ReportTableLayout::title(props) : t;
}

}  // namespace ism
