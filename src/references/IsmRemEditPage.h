// The factor page ed_ismrem: the area number as a lookup field of the key areas, the area name
// filled from the key areas table, the factor number and the factor's description (a memo,
// kept by the page, not in the buffer).
#pragma once

#include "references/EditPage.h"

namespace ism {

class IsmRemEditPage final : public EditPage {
 public:
  using EditPage::EditPage;

  void refresh_edit(const QString& mode) override;
  // The factor number must not be empty.
  bool check_save() override;
  // Writes the description into note_ism and the factor code into kod_ism.
  bool addreplace() override;

  // After every check or pick of the area lookup field: the area name from ISM_TYP (empty
  // for an empty area number), then the save button is re-evaluated.
  void area_changed();

  QString description;

 private:
  // The area number as ISM_TYP holds it (tables of older installations keep one-digit numbers
  // left-aligned); empty when the area was not found.
  QString found_area_;
};

}  // namespace ism
