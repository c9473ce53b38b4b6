/*
 * Both methods work on the record buffer; level_left puts the three-digit level there before
 * view_.check_save runs.
 */
#include "references/PositEditPage.h"

#include "references/ReferenceCodes.h"
#include "references/ReferenceView.h"

namespace ism {

bool PositEditPage::check_save() {
  return !view_.buffer().text(QStringLiteral("name")).trimmed().isEmpty();
}

QString PositEditPage::level_left(const QString& typed) {
  const QString level = position_level(typed);
  view_.buffer().set(QStringLiteral("numb"), level);
  view_.check_save();
  return level;
}

}  // namespace ism
