// The version editor ed_head: the version and version date of the template element selected in
// the documents window. Saving is possible only after a change; the record is written by
// ElementVersion.
#pragma once

#include <QDialog>

#include "documents/ElementVersion.h"

class QLineEdit;
class QPushButton;

namespace ism {

class IsmWindow;

class VersionDialog final : public QDialog {
  Q_OBJECT
 public:
  // Nothing without a selected template element; otherwise the dialog, modally.
  static void open_for(IsmWindow& ism);

  VersionDialog(DataEnv& env, int section, const QString& key, const QString& caption,
                QWidget* parent = nullptr);

  QLineEdit* checkn() const { return checkn_; }
  QLineEdit* checkdate() const { return checkdate_; }
  QPushButton* save_button() const { return save_; }
  // The values as typed; checkdate empty when the text is not a date.
  ElementVersion edited() const;
  // Writes the record and closes; stays open when the write failed.
  void save();

 private:
  DataEnv& env_;
  int section_;
  QString key_;
  ElementVersion loaded_;
  QLineEdit* checkn_ = nullptr;
  QLineEdit* checkdate_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace ism
