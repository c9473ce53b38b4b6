// `to_outgo` ("Copy Documents to Outgoing Folder"): the date range, the number of documents
// found, "КОПИРОВАТЬ". The rules are OutgoingCopy's.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "exchange/ExchangeSite.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace ism {

class OutgoingDialog final : public QDialog {
  Q_OBJECT
 public:
  OutgoingDialog(std::unique_ptr<ExchangeSite> site, QWidget* parent = nullptr);
  void copy();
  int count() const { return count_; }

 private:
  void recount();
  std::unique_ptr<ExchangeSite> site_;
  QDateEdit* from_;
  QDateEdit* to_;
  QLineEdit* number_;
  QPushButton* copy_;
  int count_ = 0;
};

}  // namespace ism
