// The nonconformity editor `ed_conf`, opened modally with "ADD" (no key) or "EDIT" (the key):
// date, type of inspection (the Russian list, the English one beside it following), master and
// chief engineer in Russian and Latin letters, the code, and the description and the actions in
// both languages. OK is enabled while the date is filled in; saving is save_nonconf.
#pragma once

#include <QDialog>
#include <optional>

#include "quality/NonconfRegister.h"
#include "settings/AppHost.h"

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;

namespace ism {

class EdConf final : public QDialog {
  Q_OBJECT
 public:
  EdConf(DataEnv& env, const QByteArray& key, QWidget* parent = nullptr);

  NonconfEntry entry() const;
  void set_entry(const NonconfEntry& e);
  // The key of the saved entry (`mP_kod`); empty until OK saved it.
  const QByteArray& mP_kod() const { return mP_kod_; }

  QLineEdit* date_box() const { return date_; }
  QComboBox* type_box() const { return type_; }
  QComboBox* type_box_english() const { return type_en_; }
  QPushButton* ok_button() const;

 protected:
  void accept() override;

 private:
  void check_save();

  DataEnv& env_;
  QByteArray key_, mP_kod_;
  QLineEdit* date_;
  QComboBox* type_;
  QComboBox* type_en_;
  QLineEdit *captain_, *captain_lat_, *stmeh_, *stmeh_lat_, *kodzam_;
  QPlainTextEdit *namezam_, *namezam_en_, *action_, *action_en_;
  QDialogButtonBox* buttons_;
};

// Opens the editor between prev_close(false) and prev_close(true); the saved key or nullopt.
std::optional<QByteArray> run_ed_conf(DataEnv& env, AppHost& host, const QByteArray& key,
                                      QWidget* parent);

// The date of a box holding "dd.MM.yyyy"; invalid when the box holds no whole date.
QDate register_date(const QString& text);

// Runs a register's editor (EdConf, EdOffic) modally between prev_close(false) and
// prev_close(true): the key it saved, or nullopt.
template <class Editor>
std::optional<QByteArray> run_register_editor(DataEnv& env, AppHost& host, const QByteArray& key,
                                              QWidget* parent) {
  Editor dialog(env, key, parent);
  host.prev_close(false);
  const int result = dialog.exec();
  host.prev_close(true);
  if (result != QDialog::Accepted || dialog.mP_kod().isEmpty()) return std::nullopt;
  return dialog.mP_kod();
}

}  // namespace ism
