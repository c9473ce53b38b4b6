/*
 * Sets up a landscape table report purely through the base class constructor: the caption, the
 * orientation and the column list go in once, and no method is overridden.
 */
#include "reports/ReportDueFormsLayout.h"

namespace ism {
namespace {

std::vector<ReportTableColumn> columns() {
  const Qt::Alignment c = Qt::AlignHCenter;
  // The second string of each entry names the row column to read, so it has to match the print
  // list. Entries without a fourth value keep the default alignment of ReportTableColumn.
  return {{QStringLiteral("Форма"), QStringLiteral("textM1"), 34},
          {QStringLiteral("Периодичность"), QStringLiteral("text1"), 14},
          {QStringLiteral("Последний"), QStringLiteral("text2"), 10, c},
          {QStringLiteral("Следующий"), QStringLiteral("text3"), 10, c},
          {QStringLiteral("Просрочено, дн."), QStringLiteral("text4"), 9, c},
          {QStringLiteral("В году"), QStringLiteral("text5"), 6, c},
          {QStringLiteral("План"), QStringLiteral("text6"), 6, c},
          {QStringLiteral("Состояние"), QStringLiteral("text7"), 13}};
}

}  // namespace

ReportDueFormsLayout::ReportDueFormsLayout()
    : ReportTableLayout(QStringLiteral("Чек-Листы, требующие оперативного заполнения"),
                        QPageLayout::Landscape, columns()) {}

}  // namespace ism
