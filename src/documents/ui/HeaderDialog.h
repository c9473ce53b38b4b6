// The header dialog ed_ttrep: names, numbers and grades one operative record before it is
// created ("ADD") or renamed ("EDIT"). The rules (what may be renamed, when it may be saved)
// are HeaderBuffer's; the dialog shows the buffer and hands it back.
#pragma once

#include <QDialog>

#include "documents/OperativeCommands.h"

class QLineEdit;
class QSpinBox;
class QRadioButton;

namespace ism {

class HeaderDialog final : public QDialog {
  Q_OBJECT
 public:
  // mode "ADD" or "EDIT"; group: the group the record is in.
  HeaderDialog(const QString& mode, const QString& display_name, const QString& group,
               HeaderBuffer buffer, QWidget* parent = nullptr);
  // The buffer with the user's changes.
  HeaderBuffer buffer() const;

 private:
  HeaderBuffer buffer_;
  QLineEdit* note_ = nullptr;
  QLineEdit* numb_ = nullptr;
  QSpinBox* dp_ = nullptr;
  QRadioButton* book_ = nullptr;
  QRadioButton* album_ = nullptr;
};

}  // namespace ism
