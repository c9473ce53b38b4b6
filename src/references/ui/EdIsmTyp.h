// ed_ismtyp: the key area page.
#pragma once

#include "references/ui/EdKls.h"

namespace ism {

class EdIsmTyp final : public EdKls {
  Q_OBJECT
 public:
  EdIsmTyp(ReferenceView& view, QWidget* parent = nullptr);
  void load() override;

 private:
  TxtEdKls* kod_typ_;
  TxtEdKls* name_typ_;
};

}  // namespace ism
