// The key area page ed_ismtyp: area number ("Номер области") and name ("Название области").
#pragma once

#include "references/EditPage.h"

namespace ism {

class IsmTypEditPage final : public EditPage {
 public:
  using EditPage::EditPage;
  // The area number must not be empty.
  bool check_save() override;
  // Stores the area number as the codes are kept (a one-digit number right-aligned).
  bool addreplace() override;
};

}  // namespace ism
