/*
 * Builds an installation on disk in a fixed order: check the options, set up g_, make the
 * directories and pictures, write the settings file, create the tables, then fill them with the
 * demo data or with one administrator. The order matters because each stage writes into what the
 * stage before it made. A failing stage ends the run with its error, and what was already written
 * stays on disk. The year directory function stands apart: it copies the year template, so it
 * needs an installation whose tables have been made.
 */
#include "installation/Installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/Catalogue.h"
#include "data/DataEnv.h"
#include "data/Opener.h"
#include "data/Pause.h"
#include "data/Records.h"
#include "data/Workspace.h"
#include "installation/DemoInstallation.h"
#include "installation/InitPublic.h"
#include "installation/InstallationCodes.h"
#include "installation/InstallationPictures.h"
#include "installation/InstallationTable.h"
#include "installation/InstallationTables.h"
#include "platform/Paths.h"
#include "settings/CommonProcedures.h"
#include "settings/Login.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism {

namespace {

xbase::Error io_error(const QString& text) {
  return xbase::make_error(xbase::ErrorKind::Io, text.toStdString());
}

// mkpath also makes missing parents and succeeds when the directory is already there, so nested
// names such as MAIL/IMPORT need no earlier step and a forced run can repeat the layout.
xbase::Status make_dir(const QString& path) {
  if (!QDir().mkpath(path)) return io_error(QStringLiteral("cannot create directory ") + path);
  return {};
}

// Replaces the whole file. A write that stores fewer bytes than given counts as a failure, just
// like a failed open.
xbase::Status write_file(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    return io_error(QStringLiteral("cannot write ") + path);
  return {};
}

// Removes a table file with its memo and index files, in whatever case they exist, so that a
// forced run starts its tables from nothing.
void remove_table_files(const QString& path) {
  const QFileInfo info(path);
  const QString base = info.completeBaseName();
  for (const char* ext : {".dbf", ".fpt", ".cdx", ".dbt"}) {
    const QString candidate = QDir(info.path()).filePath(base + QLatin1String(ext));
    if (auto existing = find_path(candidate)) QFile::remove(*existing);
  }
}

// Creates a delivered table (one the opener does not create) and then opens it through the
// opener, which builds its index tags.
xbase::Status create_delivered(DataEnv& env, const QString& name, const QString& year_path = {}) {
  // The catalogue decides where the table lies and who makes it. year_path is passed on for tables
  // of a year directory and stays empty for the others.
  const CatalogueEntry* entry = catalogue::find(name);
  if (!entry) return io_error(QStringLiteral("no catalogue entry ") + name);
  const QString path = table_path(env, *entry, year_path);
  remove_table_files(path);
  // Only Creation::None needs a structure from here. With any other value the old files are
  // already gone, so the open below finds no table and makes a new one.
  if (entry->creation == Creation::None) {
    const auto structure = delivered_structure(name);
    if (!structure) return io_error(QStringLiteral("no structure for ") + name);
    XBASE_TRY(create_table(path, *structure));
  }
  // Tables the opener creates itself are made here by their first open.
  InstallationTable table(env, name, year_path);
  return table.finish();
}

// Section 1 carries no number: 1 gives DOCUM, 2 gives DOCUM2. The template tables follow the same
// rule.
QString page_table(int section) {
  return section == 1 ? QStringLiteral("DOCUM") : QStringLiteral("DOCUM%1").arg(section);
}

QString template_table(int section) {
  return section == 1 ? QStringLiteral("TEMPLAT") : QStringLiteral("TEMPLAT%1").arg(section);
}

}  // namespace

// A missing directory counts as empty. Hidden and system entries are listed too, so a directory
// holding just a hidden file is not taken for an empty one.
bool Installation::is_empty_dir(const QString& dir) {
  const QDir d(dir);
  return !d.exists() ||
         d.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Pads with zeros to five digits, so 1 gives BR_00001. A longer number is not cut.
QString Installation::branch_dir(int number) {
  return QStringLiteral("BR_%1").arg(number, 5, 10, QLatin1Char('0'));
}

QString Installation::year_path(const QString& branch, int year) {
  return join_path(branch, QString::number(year));
}

xbase::Status Installation::make_year_dir(const Globals& g, const QString& branch, int year) {
  const QString dir = join_path(trim_right(g.SPR_soft), year_path(branch, year));
  XBASE_TRY(make_dir(dir));
  const QString templ = join_path(trim_right(g.SPR_soft), QStringLiteral("new_year"));
  const QStringList files = QDir(templ).entryList(QDir::Files);
  // A missing template directory also lists no files, so it ends here too. The year directory
  // itself has been created by then.
  if (files.isEmpty()) return io_error(QStringLiteral("the year template is empty: ") + templ);
  for (const QString& file : files) {
    const QString to = QDir(dir).filePath(file);
    // QFile::copy refuses to overwrite, so an existing file of the same name is removed first.
    // Calling this for a year already in use therefore replaces its files with the template's.
    QFile::remove(to);
    if (!QFile::copy(QDir(templ).filePath(file), to))
      return io_error(QStringLiteral("cannot copy ") + file + QStringLiteral(" to ") + dir);
  }
  return {};
}

xbase::Status Installation::create(const InstallationOptions& options) {
  // The root is made absolute first, so the paths derived from it do not depend on the current
  // directory.
  const QString root = QDir::cleanPath(QFileInfo(options.root).absoluteFilePath());
  if (!options.force && !is_empty_dir(root))
    return xbase::make_error(
        xbase::ErrorKind::Exists,
        (root + QStringLiteral(" already holds files; use --force to create the installation "
                               "there anyway (its tables are replaced)"))
            .toStdString());
  // Checked before anything is written, so a missing password leaves the disk untouched.
  if (!options.demo && options.admin_password.trimmed().isEmpty())
    return xbase::make_error(xbase::ErrorKind::Invalid, "the administrator needs a password");

  // Starts from fresh globals, so a second call on the same object inherits nothing from the
  // first.
  g_ = Globals{};
  settings_new_installation(g_, root);
  if (!options.ship.isEmpty()) {
    g_.is_ship = true;
    // Cut to 20 characters and then padded to 20, so the field has the same width for short and
    // long names.
    g_.SPR_city = pad_right(options.ship.trimmed().toUpper().left(20), 20);
    g_.SPR_klas = pad_right(join_path(root, QStringLiteral("VES_DATA/CLASS")), 40);
  }
  if (options.demo) g_.SPR_comp = pad_right(QStringLiteral("ЛУМА Шиппинг ГмбХ"), 45);

  XBASE_TRY(make_layout(options));
  init_public(g_, prompter_, clock_);

  settings_path_ = settings_file_path(g_, root);
  {
    // Stored as the settings form stores them: the paths without the padding of the defaults.
    Globals stored = g_;
    // The trimming is done on the copy; g_ keeps its padded values for the steps that follow.
    for (QString* s : {&stored.SPR_soft, &stored.SPR_klas, &stored.SPR_pict, &stored.SPR_user})
      *s = s->trimmed();
    XBASE_TRY(write_settings_file(settings_path_, stored));
  }

  Workspace ws;
  Pause pause;
  DataEnv env{g_, ws, prompter_, clock_, pause};
  // Both branches below append records, so the tables must exist first.
  XBASE_TRY(make_tables(env, options));
  if (options.demo) {
    DemoInstallation demo(env);
    XBASE_TRY(demo.fill());
    // An empty std::function must not be called, so the extras run only when the caller supplied
    // them.
    if (options.demo_extras) XBASE_TRY(options.demo_extras(env));
  } else {
    XBASE_TRY(make_admin(env, options));
  }
  // The tables are closed before success is reported, and the first base is made current again
  // whatever the filling steps selected.
  ws.close_all();
  g_.dir_bas = g_.dir_bas1;
  return {};
}

xbase::Status Installation::make_layout(const InstallationOptions& options) {
  const QString soft = trim_right(g_.SPR_soft);
  for (const char* dir :
       {"COMPANY", "IMO", "SCHEMA", "OFFICE", "VESSEL", "new_year", "PICT", "HELP", "RECOVERY",
        "TMP", "MAIL/IMPORT", "MAIL/EXPORT", "MAIL/ARCHIVES", "MAIL/INITFILE", "MAIL/RUKOVOD"})
    XBASE_TRY(make_dir(join_path(soft, QString::fromLatin1(dir))));
  // The references directory is a setting of its own, not one of the fixed names above; on board
  // it is VES_DATA/CLASS under the root.
  XBASE_TRY(make_dir(trim_right(g_.SPR_klas)));
  if (!options.ship.isEmpty()) XBASE_TRY(make_dir(join_path(soft, QStringLiteral("VES_DATA"))));
  XBASE_TRY(InstallationPictures::write_pictures(join_path(soft, QStringLiteral("PICT"))));
  return write_file(join_path(soft, QStringLiteral("zzz.gif")),
                    InstallationPictures::placeholder_gif());
}

xbase::Status Installation::make_tables(DataEnv& env, const InstallationOptions& options) {
  Globals& g = env.g;
  // The shared references and the tables of the user's directory.
  for (const CatalogueEntry& e : catalogue::entries()) {
    // The remaining tables need a base or a year path, which this loop does not supply; they are
    // created by name below.
    if (e.dir != DirKind::Klas && e.dir != DirKind::User) continue;
    XBASE_TRY(create_delivered(env, e.name));
  }
  const QString acc_inf =
      join_path(trim_right(g.SPR_klas), QString::fromLatin1(catalogue::kAccInfFile));
  // ACC_INF is created directly, without the opener. InstallationCodes::store opens it later and
  // appends the counters.
  remove_table_files(acc_inf);
  XBASE_TRY(create_table(acc_inf, catalogue::acc_inf_structure()));

  // The template store: HEAD of every base, the page and template tables of its sections.
  for (int base = 1; base <= 5; ++base) {
    // create_delivered has no parameter for the base, so the base is selected through dir_bas
    // before each group of tables.
    g.dir_bas = g.base_dir(base);
    XBASE_TRY(create_delivered(env, QStringLiteral("HEAD")));
    // The base's own section table sets the count: three sections give DOCUM, DOCUM2, DOCUM3 and
    // the three matching template tables.
    const int sections = static_cast<int>(g.section_table(base).size());
    for (int s = 1; s <= sections; ++s) {
      XBASE_TRY(create_delivered(env, page_table(s)));
      XBASE_TRY(create_delivered(env, template_table(s)));
    }
  }
  g.dir_bas = g.dir_bas1;

  // The year template.
  for (const char* name : {"USERDOCS", "USERBMP", "USERJOUR"})
    XBASE_TRY(create_delivered(env, QString::fromLatin1(name), QStringLiteral("new_year")));

  // On board, the vessel's own row in the departments and its working directory.
  if (!options.ship.isEmpty() && !options.demo) {
    InstallationTable ships(env, QStringLiteral("VESSEL"));
    ships.append()
        .text("shipname", options.ship.trimmed().toUpper().left(20))
        .text("dir_br", branch_dir(1))
        .logical("sh_hide", false);
    XBASE_TRY(ships.finish());
  }
  return {};
}

xbase::Status Installation::make_admin(DataEnv& env, const InstallationOptions& options) {
  InstallationCodes codes(env);
  // The password is upper-cased and then padded or cut to exactly ten characters. A check at login
  // must prepare the typed password the same way to get the same result.
  const QString stored = uspass(options.admin_password.toUpper().leftJustified(10, u' ', true),
                                env.g.SPR_uskey.toUtf8());
  // The encoded text must be two 14-character numbers side by side. The first half goes to user3
  // and the second to user1, so any other length would split them wrongly.
  if (stored.size() != 28) return io_error(QStringLiteral("the password cannot be encoded"));
  const double user3 = stored.left(14).trimmed().toDouble();
  const double user1 = stored.mid(14).trimmed().toDouble();
  InstallationTable users(env, QStringLiteral("USERLIST"));
  users.append()
      .text("us_name", options.admin_name.trimmed().toUpper().left(8))
      .raw("us_code", codes.next(QStringLiteral("USER")))
      .number("user3", user3)
      .number("user1", user1)
      .number("user2", rights_field(user3, 7));
  XBASE_TRY(users.finish());
  // Stored last, after the user record is finished, so the counter includes the code that record
  // uses.
  return codes.store();
}

}  // namespace ism
