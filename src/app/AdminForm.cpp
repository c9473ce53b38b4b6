#include "app/AdminForm.h"

#include "app/InitPublic.h"
#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "platform/Paths.h"

namespace ism {

QString trim_setting_path(const QString& path) {
  QString p = path.trimmed();
  if (p.size() > 1 && (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/')))) p.chop(1);
  return p;
}

QChar guard_letter(int value) {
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
  if (file_exists(fil_mem_)) {
    read_settings_file(fil_mem_, g_);
    for (const ModuleGuard& m : module_guards())
      if (g_.*m.member < 1 || g_.*m.member > 4) g_.*m.member = 3;
    if (ok_path(g_, prompter_)) {
      init_public(g_, prompter_, clock_);
      return false;
    }
    return true;
  }
  settings_new_installation(g_, root_);
  return true;
}

void AdminForm::prepare_show() {
  g_.SPR_soft = pad_right(g_.SPR_soft, 40);
  g_.SPR_klas = pad_right(g_.SPR_klas, 40);
  g_.SPR_pict = pad_right(g_.SPR_pict, 40);
  g_.SPR_user = pad_right(g_.SPR_user, 40);
}

void AdminForm::trim_paths() {
  g_.SPR_soft = trim_setting_path(g_.SPR_soft);
  g_.SPR_klas = trim_setting_path(g_.SPR_klas);
  g_.SPR_pict = trim_setting_path(g_.SPR_pict);
  g_.SPR_user = trim_setting_path(g_.SPR_user);
  g_.SPR_cur = g_.SPR_cur.trimmed();
}

bool AdminForm::ex_admin(bool save) {
  trim_paths();
  if (save) {
    const xbase::Status written = write_settings_file(fil_mem_, g_);
    if (!written.ok()) {
      prompter_.message(QStringLiteral("ERROR! Settings File ") + fil_mem_ +
                            QStringLiteral(" Can't Be Written ..."),
                        Icon::Stop);
      return false;
    }
  } else if (file_exists(fil_mem_)) {
    read_settings_file(fil_mem_, g_);
  }
  init_public(g_, prompter_, clock_);
  return ok_path(g_, prompter_);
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
  g_.SPR_klas = join_path(join_path(g_.SPR_soft, QStringLiteral("VES_DATA")),
                          QStringLiteral("CLASS"));
  init_public(g_, prompter_, clock_);
  if (import_init) import_init();
  if (!ship_name) return false;
  const std::optional<QString> name = ship_name();
  if (!name || name->trimmed().isEmpty()) return false;
  g_.SPR_city = *name;
  return true;
}

}  // namespace ism
