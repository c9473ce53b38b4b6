/*
 * The area number is validated in the record buffer, but addreplace writes its aligned form
 * straight into the table's current record, leaving the buffer's text as typed.
 */
#include "references/IsmTypEditPage.h"

#include "data/OpenTable.h"
#include "references/RecordBuffer.h"
#include "references/ReferenceCodes.h"
#include "references/ReferenceView.h"

namespace ism {

bool IsmTypEditPage::check_save() {
  return !view_.buffer().text(QStringLiteral("kod_typ")).trimmed().isEmpty();
}

bool IsmTypEditPage::addreplace() {
  OpenTable* t = view_.table();
  if (!t) return false;
  const QString code = area_code(view_.buffer().text(QStringLiteral("kod_typ")));
  return store_value(t->table(), QStringLiteral("kod_typ"), code).ok();
}

}  // namespace ism
