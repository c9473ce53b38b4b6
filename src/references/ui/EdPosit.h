// ed_posit: the position page.
#pragma once

#include "references/ui/EdKls.h"

namespace ism {

class EdPosit final : public EdKls {
  Q_OBJECT
 public:
  EdPosit(ReferenceView& view, QWidget* parent = nullptr);
  void load() override;

 private:
  TxtEdKls* name_;
  TxtEdKls* namer_;
  TxtEdKls* numb_;
};

}  // namespace ism
