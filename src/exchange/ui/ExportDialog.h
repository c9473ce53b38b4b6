// `exp_ship` ("Создание Экспортного Архива"): addressee, comment, content, year, registers and
// the package to be made; START makes it (OperativeExport).
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "exchange/ExchangeSite.h"
#include "exchange/OperativeExport.h"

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

class ExportDialog final : public QDialog {
  Q_OBJECT
 public:
  // Returns nullptr (after the message) when a package of this minute exists already.
  static ExportDialog* open(std::unique_ptr<ExchangeSite> site, QWidget* parent = nullptr);
  void start();

 private:
  ExportDialog(std::unique_ptr<ExchangeSite> site, QWidget* parent);
  void set_kind(PackageKind kind);
  std::unique_ptr<ExchangeSite> site_;
  OperativeExport export_;
  QLineEdit* addressee_;
  QPlainTextEdit* comment_;
  QRadioButton* all_;
  QRadioButton* mail_;
  QComboBox* year_;
  QLineEdit* count_;
  QCheckBox* registers_;
  QLineEdit* package_;
  QPushButton* start_;
};

}  // namespace ism
