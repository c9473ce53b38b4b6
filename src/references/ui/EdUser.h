// ed_user: the user page.
#pragma once

#include "references/ui/EdKls.h"

class QComboBox;
class QLabel;

namespace ism {

class EdUser final : public EdKls {
  Q_OBJECT
 public:
  EdUser(ReferenceView& view, QWidget* parent = nullptr);
  void load() override;

 private:
  TxtEdKls* name_;
  QComboBox* level_;
  // These two have no buffer field; what is typed goes to the page's password and confirmation.
  QLineEdit* password_;
  QLineEdit* confirmation_;
  QLabel* password_caption_;
};

}  // namespace ism
