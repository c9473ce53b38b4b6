/*
 * Supplies the default save rule of a reference book's edit page and creates the page object that
 * belongs to a class name.
 */
#include "references/EditPage.h"

#include "references/IsmRemEditPage.h"
#include "references/IsmTypEditPage.h"
#include "references/PositEditPage.h"
#include "references/ReferenceView.h"
#include "references/ShipEditPage.h"
#include "references/UserEditPage.h"

namespace ism {

// The name field comes from the window's configuration, so one rule serves different books; a name
// of spaces only counts as empty.
bool EditPage::check_save() {
  return !view_.buffer().text(view_.config().fld_name).trimmed().isEmpty();
}

std::unique_ptr<EditPage> make_edit_page(const QString& nam_edit, ReferenceView& view) {
  // Trimmed and lowercased, so " ED_Ship " also finds ShipEditPage.
  const QString name = nam_edit.trimmed().toLower();
  if (name.isEmpty()) return nullptr;
  if (name == QLatin1String("ed_ship")) return std::make_unique<ShipEditPage>(view);
  if (name == QLatin1String("ed_user")) return std::make_unique<UserEditPage>(view);
  if (name == QLatin1String("ed_ismtyp")) return std::make_unique<IsmTypEditPage>(view);
  if (name == QLatin1String("ed_ismrem")) return std::make_unique<IsmRemEditPage>(view);
  if (name == QLatin1String("ed_posit")) return std::make_unique<PositEditPage>(view);
  return std::make_unique<EditPage>(view);
}

}  // namespace ism
