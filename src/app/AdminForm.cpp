/*
 * Carries the logic of the settings form over one shared Globals and leaves reading, checking and
 * writing the file to the settings functions. The settings file path is worked out once, in the
 * constructor, and reused when the form is left. The constructor and stor both bring a guard
 * outside 1..4 back to 3, while edits outside that range are dropped.
 */
#include "app/AdminForm.h"

#include "app/SettingsRestore.h"
#include "installation/InitPublic.h"
#include "platform/Paths.h"
#include "settings/Settings.h"

namespace ism {

QChar guard_letter(int value) {
  // Guard values count from 1 and the string from 0: value 3 reads index 2, the blank, and value 4
  // reads E.
  static const QString kLetters = QStringLiteral("FA E");
  return value >= 1 && value <= 4 ? kLetters.at(value - 1) : QLatin1Char(' ');
}

const QList<ModuleGuard>& module_guards() {
  static const QList<ModuleGuard> rows{
      {QStringLiteral("ISM"), QStringLiteral("SPR_p_korv"), &Globals::SPR_p_korv},
      {QStringLiteral("ADMIN"), QStringLiteral("SPR_p_adm"), &Globals::SPR_p_adm},
      {QStringLiteral("ISPS CODE"), QStringLiteral("SPR_p_ispscode"), &Globals::SPR_p_ispscode},
  };
  return rows;
}

AdminForm::AdminForm(Globals& g, Prompter& prompter, const Clock& clock, QString installation_root)
    : g_(g), prompter_(prompter), clock_(clock), root_(std::move(installation_root)) {
  fil_mem_ = settings_file_path(g_, root_);
  // A guard outside 1..4 would select no password and show no choice: it becomes "No".
  for (const ModuleGuard& m : module_guards())
    if (g_.*m.member < 1 || g_.*m.member > 4) g_.*m.member = 3;
}

bool AdminForm::stor() {
  // The outcome is held back because the restore can bring in new guard values, which need the
  // constructor's range check again.
  const bool show = settings_restore_stor(g_, prompter_, clock_, root_) == StorOutcome::ShowForm;
  for (const ModuleGuard& m : module_guards())
    if (g_.*m.member < 1 || g_.*m.member > 4) g_.*m.member = 3;
  return show;
}

void AdminForm::prepare_show() { settings_unpad_for_form(g_); }

bool AdminForm::ex_admin(bool save) {
  return settings_leave_form(g_, save, prompter_, clock_, fil_mem_);
}

int AdminForm::guard_value(int row) const {
  const auto& rows = module_guards();
  if (row < 0 || row >= rows.size()) return 3;
  return g_.*rows[row].member;
}

void AdminForm::set_guard_value(int row, int value) {
  const auto& rows = module_guards();
  if (row < 0 || row >= rows.size() || value < 1 || value > 4) return;
  g_.*rows[row].member = value;
}

bool AdminForm::init_ship_enabled() const { return g_.is_ship && g_.SPR_city.trimmed().isEmpty(); }

bool AdminForm::init_ship(const std::function<void()>& import_init,
                          const std::function<std::optional<QString>()>& ship_name) {
  g_.SPR_user = g_.SPR_user.trimmed();
  g_.SPR_soft = g_.SPR_soft.trimmed();
  // Built from the trimmed program path and set before init_public, so that the globals are
  // derived with the new references directory.
  g_.SPR_klas =
      join_path(join_path(g_.SPR_soft, QStringLiteral("VES_DATA")), QStringLiteral("CLASS"));
  init_public(g_, prompter_, clock_);
  if (import_init) import_init();
  if (!ship_name) return false;
  const std::optional<QString> name = ship_name();
  // Without a name SPR_city stays as it was, but the trimmed paths and derived globals remain.
  if (!name || name->trimmed().isEmpty()) return false;
  g_.SPR_city = *name;
  return true;
}

}  // namespace ism
