#include "references/IsmTypEditPage.h"

#include "references/ReferenceView.h"

namespace ism {

bool IsmTypEditPage::check_save() {
  return !view_.buffer().text(QStringLiteral("kod_typ")).trimmed().isEmpty();
}

}  // namespace ism
