// The person editor `ed_offic`, opened modally with "ADD" (no key) or "EDIT" (the key): the
// name in Russian and Latin letters, the position (the Russian names of aPosition, the English
// ones beside them following), the start and end of service and the notes in both languages.
// OK is enabled while the Russian name is filled in; saving is save_person.
#pragma once

#include <QDialog>
#include <optional>

#include "quality/NonconfRegister.h"

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;

namespace ism {

class AppHost;

class EdOffic final : public QDialog {
  Q_OBJECT
 public:
  EdOffic(DataEnv& env, const QByteArray& key, QWidget* parent = nullptr);

  PersonEntry entry() const;
  void set_entry(const PersonEntry& e);
  const QByteArray& mP_kod() const { return mP_kod_; }

  QLineEdit* name_box() const { return name_; }
  QComboBox* position_box() const { return position_; }
  QPushButton* ok_button() const;

 protected:
  void accept() override;

 private:
  void check_save();

  DataEnv& env_;
  QByteArray key_, mP_kod_;
  QLineEdit *name_, *name_lat_, *from_, *till_;
  QComboBox* position_;
  QComboBox* position_en_;
  QPlainTextEdit *rem_, *rem_en_;
  QDialogButtonBox* buttons_;
};

std::optional<QByteArray> run_ed_offic(DataEnv& env, AppHost& host, const QByteArray& key,
                                       QWidget* parent);

}  // namespace ism
