// ed_ship: the department page.
#pragma once

#include "references/ui/EdKls.h"

class QCheckBox;
class QLabel;

namespace ism {

class EdShip final : public EdKls {
  Q_OBJECT
 public:
  EdShip(ReferenceView& view, QWidget* parent = nullptr);
  void load() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TxtEdKls* shipname_;
  TxtEdKls* shipnamer_;
  TxtEdKls* type_;
  // A plain line edit, since its text goes to the page and not to a buffer field.
  QLineEdit* source_;
  QCheckBox* hide_;
  QLabel* dir_br_;
  // Raised by typing in source_; lowered by an accepted name or by load().
  bool source_edited_ = false;
};

}  // namespace ism
