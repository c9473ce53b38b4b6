// `exp_imp` for "EXPORT" (the office makes a vessel's initialisation file) and "IMPORT_INIT"
// (on board, from "Init Ship"); the rules are InitExport's and PackageImport's.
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

class ExpImpDialog final : public QDialog {
  Q_OBJECT
 public:
  ExpImpDialog(std::unique_ptr<ExchangeSite> site, QString operation, QWidget* parent = nullptr);
  void set_path(const QString& path);
  void start();
  const QString& ship_name() const { return ship_name_; }
  bool do_refresh() const { return do_refresh_; }

 private:
  std::unique_ptr<ExchangeSite> site_;
  QString what_do_;
  QLineEdit* path_;
  QPushButton* start_;
  QString ship_name_;
  bool do_refresh_ = false;
};

}  // namespace ism
