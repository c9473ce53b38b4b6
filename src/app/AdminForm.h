// The logic of the settings form `admin`: restoring the settings at start ("STOR"), the module
// guards of the page "ACCESS", leaving the form with "SAVE" or "CANCEL" (`ex_admin`) and the
// vessel's "Init Ship". The settings' own part of the first three is SettingsRestore. The window
// (ui/AdminDialog) shows the fields and calls these; it asks the "ADMIN" password itself before a
// "GET" opening.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"

namespace ism {

// The letter of a module guard: the character at the setting's position in "FA E"
// (1 F, 2 A, 3 blank, 4 E); blank for any other value.
QChar guard_letter(int value);

struct ModuleGuard {
  QString module;   // "ISM", "ADMIN", "ISPS CODE"
  QString setting;  // "SPR_p_korv", "SPR_p_adm", "SPR_p_ispscode"
  int Globals::*member;
};
// The rows of the module list, in their order.
const QList<ModuleGuard>& module_guards();

class AdminForm {
 public:
  // installation_root: where the settings file lies when no start directory is configured.
  AdminForm(Globals& g, Prompter& prompter, const Clock& clock, QString installation_root);

  // The settings file: "rud_ized.mem" on board, "rada.mem" in the office.
  const QString& fil_mem() const { return fil_mem_; }

  // Mode "STOR". With a settings file: read it, check the directories; usable: derive the
  // globals and return false (the form is not shown). Unusable (the user chose not to quit):
  // true. Without a file: the defaults of a new installation, true.
  // May throw ProgramExit when the user chooses to quit.
  bool stor();

  // Before the form is shown: the four directory settings padded to 40.
  void prepare_show();

  // `ex_admin`: "SAVE" (save = true) writes the settings file, "CANCEL" reads it back. Then
  // the globals are derived again and the directories checked (paths trimmed first). Returns
  // true when the form may close. A file that cannot be written is reported and keeps the form
  // open.
  // May throw ProgramExit when the user chooses to quit.
  bool ex_admin(bool save);

  // The choice shown for module row (0-based): 1..4.
  int guard_value(int row) const;
  void set_guard_value(int row, int value);

  // On board, while the ship has no name yet.
  bool init_ship_enabled() const;
  // "Init Ship": references below the program files' VES_DATA, globals derived, then
  // import_init runs the import of the vessel initialisation file and ship_name reads the
  // first vessel's name from the references (nullopt when there is none). Returns true when a
  // name was taken into SPR_city.
  bool init_ship(const std::function<void()>& import_init,
                 const std::function<std::optional<QString>()>& ship_name);

 private:
  Globals& g_;
  Prompter& prompter_;
  const Clock& clock_;
  QString root_;
  QString fil_mem_;
};

}  // namespace ism
