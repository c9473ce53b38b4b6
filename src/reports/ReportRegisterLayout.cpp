/*
 * Serves two landscape table reports from one class, the nonconformities register and the crew
 * list. The kind is used only during construction, where it picks the caption and the columns
 * passed to the base class.
 */
#include "reports/ReportRegisterLayout.h"

namespace ism {
namespace {

// A free function, since its result is needed before the base class is constructed.
std::vector<ReportTableColumn> columns(ReportRegisterLayout::Kind kind) {
  const Qt::Alignment c = Qt::AlignHCenter;
  if (kind == ReportRegisterLayout::Kind::Nonconf)
    return {{QStringLiteral("Дата"), QStringLiteral("text1"), 9, c},
            {QStringLiteral("Тип проверки"), QStringLiteral("text2"), 14},
            {QStringLiteral("Капитан"), QStringLiteral("text3"), 12},
            {QStringLiteral("Ст. механик"), QStringLiteral("text4"), 12},
            {QStringLiteral("Код несоотв."), QStringLiteral("text5"), 9},
            {QStringLiteral("Описание несоответствия"), QStringLiteral("textM1"), 22},
            {QStringLiteral("Действия по устранению"), QStringLiteral("textM2"), 22}};
  // Reached for any kind other than Nonconf. The comment column reads `textM2`, not `textM1`, so
  // the row source must fill that name.
  return {{QStringLiteral("Начало"), QStringLiteral("text1"), 11, c},
          {QStringLiteral("Окончание"), QStringLiteral("text2"), 11, c},
          {QStringLiteral("Персона Ф.И.О."), QStringLiteral("text3"), 26},
          {QStringLiteral("Должность"), QStringLiteral("text4"), 16},
          {QStringLiteral("Комментарий"), QStringLiteral("textM2"), 36}};
}

}  // namespace

// The caption test treats any kind but Nonconf as the crew list, just as columns() does; a new
// kind needs a branch in both places.
ReportRegisterLayout::ReportRegisterLayout(Kind kind)
    : ReportTableLayout(kind == Kind::Nonconf ? QStringLiteral("Реестр несоответствий")
                                              : QStringLiteral("Списочный состав экипажа"),
                        QPageLayout::Landscape, columns(kind)) {}

}  // namespace ism
