// The position page ed_posit: "Position Name", "Должность" and "Level" (three digits).
#pragma once

#include "references/EditPage.h"

namespace ism {

class PositEditPage final : public EditPage {
 public:
  using EditPage::EditPage;
  // The English name must not be empty.
  bool check_save() override;
  // The level box was left after a change: the level is rewritten with three digits ("5" ->
  // "005") and the save button re-evaluated. Returns the stored text.
  QString level_left(const QString& typed);
};

}  // namespace ism
