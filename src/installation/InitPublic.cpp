/*
 * Turns the settings into the shared globals and checks that an installation's directories can be
 * used. init_public sets the program name, year and section names on its first call only, then on
 * each call derives the directory paths anew, creates missing working directories and reloads the
 * fixed tables. ok_path tests for the files an installation must hold and otherwise asks whether
 * to quit. Both change the prompter's title for as long as they run. The marker files written here
 * matter later: they make a directory count as used, and d.txt lets the user's directory pass the
 * test.
 */
#include "installation/InitPublic.h"

#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "settings/CommonProcedures.h"
#include "settings/HomeDir.h"

namespace ism {

namespace {

// The messages of init_public and ok_path are titled "ISM" whatever prg_name says.
class TitleScope {
 public:
  // The old title is read before the new one is set. The destructor puts it back on every way out,
  // including the ProgramExit thrown by ok_path.
  explicit TitleScope(Prompter& p) : p_(p), saved_(p.title()) {
    p.set_title(QStringLiteral("ISM"));
  }
  ~TitleScope() { p_.set_title(saved_); }
  TitleScope(const TitleScope&) = delete;
  TitleScope& operator=(const TitleScope&) = delete;

 private:
  Prompter& p_;
  QString saved_;
};

void show_cannot_create(const Globals& g, Prompter& prompter) {
  prompter.message(
      QStringLiteral("ERROR! Directory ") + g.SPR_user + QStringLiteral("Can't Be Created ..."),
      Icon::Stop);
}

// Creates the user's documents directory with its marker; false (after the message) when
// that fails. An empty setting names no directory and is never created.
bool make_user_dir(const Globals& g, Prompter& prompter) {
  // Trailing blanks are cut first, so a setting of blanks alone counts as empty.
  const QString dir = trim_right(g.SPR_user);
  if (dir.isEmpty() || !DIRMAKE(dir)) {
    show_cannot_create(g, prompter);
    return false;
  }
  // d.txt is one of the names ok_path_program_present looks for, so a directory made here is
  // recognised as an installation's.
  memowrit(join_path(resolve_path(dir), QStringLiteral("d.txt")),
           QStringLiteral("DIRECTORY FOR USER'S DOCUMENTS"));
  return true;
}

// Must run before the rest of init_public, which writes prg_name into the marker of the temporary
// directory. The flag set at the end keeps later calls from resetting the year and the names.
void first_call(Globals& g, const Clock& clock) {
  g.prg_name = g.is_ship ? QStringLiteral("ISM ") + g.SPR_city.trimmed() : QStringLiteral("ISM");
  g.strend = QStringLiteral("\r\n");
  const HomeDir home = choose_home_dir(g);
  g.home_mem = home.home_mem;
  g.home_resource = home.resource_store;
  // Padded to four digits, so the year 987 would give "0987".
  const QString year = QString::number(clock.today().year()).rightJustified(4, QLatin1Char('0'));
  g.cur_year = year;
  g.cur_year_fixt = year;
  names_head(g);
  g.nUsr_manager = 6;
  g.nUsr_admin = 7;
  g.public_initialised = true;
}

}  // namespace

void init_public(Globals& g, Prompter& prompter, const Clock& clock) {
  TitleScope title(prompter);
  if (!g.public_initialised) first_call(g, clock);

  // Derived on each call, so a changed SPR_ setting takes effect when init_public runs again;
  // dir_bas then also returns to the first base.
  g.dir_bas1 = join_path(g.SPR_soft, QStringLiteral("COMPANY"));
  g.dir_bas2 = join_path(g.SPR_soft, QStringLiteral("IMO"));
  g.dir_bas3 = join_path(g.SPR_soft, QStringLiteral("SCHEMA"));
  g.dir_bas4 = join_path(g.SPR_soft, QStringLiteral("OFFICE"));
  g.dir_bas5 = join_path(g.SPR_soft, QStringLiteral("VESSEL"));
  g.dir_bas = g.dir_bas1;
  g.SPR_pict = join_path(g.SPR_soft, QStringLiteral("PICT"));
  g.dir_tmp = join_path(g.SPR_user, QStringLiteral("TMP"));
  g.dir_mail_in = join_path(g.SPR_back, QStringLiteral("IMPORT"));
  g.dir_export = join_path(g.SPR_back, QStringLiteral("EXPORT"));
  g.dir_mail_archives = join_path(g.SPR_back, QStringLiteral("ARCHIVES"));
  g.dir_mail_init = join_path(g.SPR_back, QStringLiteral("INITFILE"));
  g.dir_mail_rukovod = join_path(g.SPR_back, QStringLiteral("RUKOVOD"));
  g.dir_recovery = join_path(g.SPR_soft, QStringLiteral("RECOVERY"));

  // A start killed inside DIRMAKE left its test file, which would make the directory look used.
  for (const QString& dir :
       {g.SPR_user, g.dir_tmp, g.dir_mail_in, g.dir_export, g.dir_mail_archives, g.dir_mail_init,
        g.dir_mail_rukovod, g.dir_recovery})
    remove_dirmake_leftover(dir);
  // TMP lies under SPR_user, so that directory is made first, and if that fails TMP is not
  // attempted. tmp.txt leaves TMP non-empty, so the next start skips this whole block.
  if (!dir_has_files(g.dir_tmp)) {
    const bool user_ok = dir_has_files(g.SPR_user) || make_user_dir(g, prompter);
    if (user_ok && DIRMAKE(g.dir_tmp))
      memowrit(join_path(resolve_path(g.dir_tmp), QStringLiteral("tmp.txt")),
               QStringLiteral("DIRECTORY FOR ") + g.prg_name + QStringLiteral(" TEMPORARY FILES"));
  }

  // These get no marker: an empty one is made again at every start. A directory whose setting
  // is empty would land in the file system's root, so it is left alone.
  const bool has_back = !trim_right(g.SPR_back).isEmpty();
  const bool has_soft = !trim_right(g.SPR_soft).isEmpty();
  // Each directory is paired with the flag of the setting it was derived from; one added here
  // needs the flag of its own base.
  for (const auto& [dir, base_set] :
       {std::pair{g.dir_mail_in, has_back}, std::pair{g.dir_export, has_back},
        std::pair{g.dir_mail_archives, has_back}, std::pair{g.dir_mail_init, has_back},
        std::pair{g.dir_mail_rukovod, has_back}, std::pair{g.dir_recovery, has_soft}}) {
    if (base_set && !dir_has_files(dir)) DIRMAKE(dir);
  }

  g.name_incoming = QStringLiteral("ВХОДЯЩАЯ ПОЧТА");
  g.name_outgoing = QStringLiteral("ИСХОДЯЩАЯ ПОЧТА");
  g.name_ControlDocs = QStringLiteral("Документы на Контроле");
  g.name_Office = QStringLiteral("ДОКУМЕНТЫ ОФИСА");
  // From here on, pending additions are dropped and the tables are replaced, so changes made to
  // them in g do not survive another call.
  g.cNextKey_add.clear();
  g.cParent_add.clear();
  g.aTempl_when = templ_when_table();
  g.aTempl_who = templ_who_table();
  g.aPosition = position_table();
}

bool ok_path_program_present(const QString& spr_user) {
  for (const char* name : {"rud_ized.exe", "ism.exe", "ism", "rud_ized", "d.txt"})
    if (file_exists(join_path(spr_user, QString::fromLatin1(name)))) return true;
  return false;
}

// The tests stop at the first failure, and the empty setting comes first so that no file is looked
// up without a base directory.
bool ok_path_usable(const Globals& g) {
  return !trim_right(g.SPR_user).isEmpty() && ok_path_program_present(g.SPR_user) &&
         file_exists(join_path(g.SPR_klas, QStringLiteral("shipfile.dbf"))) &&
         file_exists(join_path(g.SPR_soft, QStringLiteral("VESSEL/head.dbf"))) &&
         file_exists(join_path(g.SPR_soft, QStringLiteral("new_year/userdocs.dbf")));
}

bool ok_path(Globals& g, Prompter& prompter) {
  TitleScope title(prompter);
  if (ok_path_usable(g)) {
    if (!dir_has_files(g.SPR_user)) return make_user_dir(g, prompter);
    return true;
  }
  // No is the default button. Answering it returns false, so the caller has to deal with unusable
  // directories itself.
  if (prompter.question(QStringLiteral("Program Directories Are Not Correct ... Quit ? "),
                        Buttons::YesNo, Button::No, Icon::Question) == Button::Yes)
    throw ProgramExit{0};
  return false;
}

}  // namespace ism
