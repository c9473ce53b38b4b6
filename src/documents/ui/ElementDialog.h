// The element editor ED_PROJ: names, place, kind, pages and the filling rules of one template
// element, with the key-area factors picked through a lookup field. The rules are
// ElementEditor's; the dialog shows the buffer, follows the periodicity into the year spinners
// and hands the buffer to ElementEditor::save, staying open when that refuses.
#pragma once

#include <QDialog>

#include "documents/ElementEditor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace ism {

class RefCall;

class ElementDialog final : public QDialog {
  Q_OBJECT
 public:
  // opening: what ElementEditor::open gave (ok).
  ElementDialog(DataEnv& env, ElementEditor& editor, ElementMode mode, ElementOpening opening,
                QWidget* parent = nullptr);

  // The buffer with what the user entered.
  ElementBuffer buffer() const;
  // The full key saved (empty until saved).
  const QString& saved_key() const { return saved_key_; }
  void save();

  QLineEdit* name() const { return name_; }
  QLineEdit* pages() const { return pages_; }
  QComboBox* when() const { return when_; }
  QSpinBox* year_min() const { return min_; }
  QSpinBox* year_max() const { return max_; }
  QSpinBox* importance() const { return importance_; }
  QTreeWidget* factors() const { return factors_; }
  RefCall* factor_field() const { return factor_field_; }
  QPushButton* save_button() const { return save_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fill_factors();
  void factor_stored(bool ok);
  void check_save();

  DataEnv& env_;
  ElementEditor& editor_;
  ElementMode mode_;
  ElementOpening opening_;
  QString list_;        // ListIsmRem as edited
  QString kod_ismrem_;  // the factor just chosen
  QString saved_key_;

  QLineEdit* name_ = nullptr;
  QLineEdit* name_lat_ = nullptr;
  QLineEdit* numb_ = nullptr;
  QLineEdit* pages_ = nullptr;
  QRadioButton* book_ = nullptr;
  QRadioButton* album_ = nullptr;
  QRadioButton* document_ = nullptr;
  QRadioButton* image_ = nullptr;
  QCheckBox* folder_ = nullptr;
  QComboBox* when_ = nullptr;
  QComboBox* who_ = nullptr;
  QComboBox* where_ = nullptr;
  QComboBox* how_long_ = nullptr;
  QSpinBox* min_ = nullptr;
  QSpinBox* max_ = nullptr;
  QSpinBox* importance_ = nullptr;
  RefCall* factor_field_ = nullptr;
  QTreeWidget* factors_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace ism
