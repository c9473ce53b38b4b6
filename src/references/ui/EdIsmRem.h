// ed_ismrem: the factor page, with the key area as a lookup field.
#pragma once

#include "references/ui/EdKls.h"

class QPlainTextEdit;

namespace ism {

class RefCall;

class EdIsmRem final : public EdKls {
  Q_OBJECT
 public:
  EdIsmRem(ReferenceView& view, QWidget* parent = nullptr);
  void load() override;

 private:
  RefCall* area_;
  TxtEdKls* name_typ_;
  TxtEdKls* name_ism_;
  QPlainTextEdit* note_;
};

}  // namespace ism
