// The settings form `admin` ("Programm & Data Options"): four pages of settings and the buttons
// "SAVE" and "CANCEL" (and "Init Ship" on board). The rules are AdminForm's; the form moves
// the fields into the settings on "SAVE" and shows the settings again after "CANCEL".
//
// The function passwords are never shown: a field of a password that is set holds a mask of
// its own, and only a field the user has edited replaces the password (an emptied one removes
// it).
#pragma once

#include <QDialog>
#include <optional>

#include "app/AdminForm.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace ism {

class Application;

class AdminDialog final : public QDialog {
  Q_OBJECT
 public:
  // mode "STOR" (at start, shown only for correction) or "GET" (from the menu).
  AdminDialog(Application& app, const QString& mode, QWidget* parent = nullptr);
  ~AdminDialog() override;

  AdminForm& form() { return form_; }
  // Set when the user chose to quit at the question of the directories check.
  std::optional<int> quit_status() const { return quit_status_; }

  // The buttons, for the window tests.
  void press_save() { leave(true); }
  void press_cancel() { leave(false); }
  void press_init_ship();

  QLineEdit* field(const QString& setting) const;
  QTabWidget* pages() const { return pages_; }
  QTableWidget* modules() const { return modules_; }
  QButtonGroup* guard_choice() const { return choice_; }
  QPushButton* init_ship_button() const { return init_ship_; }
  QLabel* city_label() const { return city_label_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void load_fields();
  void store_fields();
  void rebuild_modules();
  void leave(bool save);
  void update_init_ship();

  Application& app_;
  QString mode_;
  AdminForm form_;
  std::optional<int> quit_status_;
  QTabWidget* pages_;
  QTableWidget* modules_;
  QLineEdit* module_name_;
  QButtonGroup* choice_;
  QPushButton* init_ship_;
  QLabel* city_label_;
  QCheckBox* outlook_;
  QCheckBox* journal_ = nullptr;  // SPR_jour
  QSpinBox* pack_threads_ = nullptr;  // SPR_zipthr
  QCheckBox* restore_windows_;
  QList<QPair<QString, QLineEdit*>> fields_;
  QList<QPair<QLineEdit*, HashedPassword Globals::*>> passwords_;
};

}  // namespace ism
