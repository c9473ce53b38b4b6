// Creating a new installation: the directory layout (the five bases, the year template
// new_year, PICT with the menu and tree pictures, RECOVERY, the references directory, the mail
// directories, TMP), every table of the catalogue with its structure and index tags, the
// counters table ACC_INF, the year template's empty USERDOCS, USERBMP and USERJOUR, the
// administrator, and the settings file pointing at it all. Optionally the demo data set
// (DemoInstallation.h) on top.
//
// Every table is created and opened through the catalogue and the table opener, exactly as
// the program opens it later, so the tags are those the program expects.
#pragma once

#include <QString>
#include <functional>

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"
#include "xbase/Result.h"

namespace ism {

struct DataEnv;

struct InstallationOptions {
  QString root;        // the installation directory (created when missing)
  QString ship;        // non-empty: an installation on board of this vessel
  bool demo = false;   // add the demo data set
  bool force = false;  // allow a directory that already holds files (ours are replaced)
  QString admin_name = QStringLiteral("ADMIN");
  QString admin_password;  // REQUIRED unless demo (the demo brings its own users)
  // Demo content of the layers above this one (the PDF library), added after the demo data.
  std::function<xbase::Status(DataEnv& env)> demo_extras;
};

class Installation {
 public:
  Installation(Prompter& prompter, const Clock& clock) : prompter_(prompter), clock_(clock) {}

  // Creates the installation. Refuses (ErrorKind::Exists) a directory that already holds
  // anything unless options.force. On success globals() are those of the new installation,
  // as init_public leaves them.
  xbase::Status create(const InstallationOptions& options);

  Globals& globals() { return g_; }
  // The settings file that was written.
  const QString& settings_path() const { return settings_path_; }

  // True when dir is missing or holds nothing (no file, no subdirectory).
  static bool is_empty_dir(const QString& dir);
  // The branch directory of the first department, the next after it, ...: "BR_" + 5 digits.
  static QString branch_dir(int number);
  // The directory of an installation's branch and year, relative to SPR_user (the year path).
  static QString year_path(const QString& branch, int year);

  // Creates the directory of a year of a branch from the year template (every file of
  // SPR_soft/new_year is copied), as a working year is created when first opened.
  static xbase::Status make_year_dir(const Globals& g, const QString& branch, int year);

 private:
  xbase::Status make_layout(const InstallationOptions& options);
  xbase::Status make_tables(DataEnv& env, const InstallationOptions& options);
  xbase::Status make_admin(DataEnv& env, const InstallationOptions& options);

  Prompter& prompter_;
  const Clock& clock_;
  Globals g_;
  QString settings_path_;
};

}  // namespace ism
