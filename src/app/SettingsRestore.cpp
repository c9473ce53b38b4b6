/*
 * Runs the settings steps at start-up and when the settings form is left, both on the same
 * Globals. At start-up ok_path comes first and init_public runs only if it succeeds; on leaving
 * the form init_public runs first and ok_path decides the result.
 */
#include "app/SettingsRestore.h"

#include "installation/InitPublic.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism {

StorOutcome settings_restore_stor(Globals& g, Prompter& prompter, const Clock& clock,
                                  const QString& installation_root) {
  const QString path = settings_file_path(g, installation_root);
  if (!file_exists(path)) {
    settings_new_installation(g, installation_root);
    return StorOutcome::ShowForm;
  }
  read_settings_file(path, g);
  if (!ok_path(g, prompter)) return StorOutcome::ShowForm;
  init_public(g, prompter, clock);
  return StorOutcome::Ready;
}

bool settings_leave_form(Globals& g, bool save, Prompter& prompter, const Clock& clock,
                         const QString& path) {
  // Done before the branch, so the file receives the normalised values. A cancel without a file
  // keeps them in g.
  settings_normalise(g);
  if (save) {
    if (!write_settings_file(path, g).ok()) {
      prompter.message(
          QStringLiteral("ERROR! File ") + path + QStringLiteral(" Can't Be Saved ..."),
          Icon::Stop);
      return false;
    }
  } else if (file_exists(path)) {
    read_settings_file(path, g);
  }
  init_public(g, prompter, clock);
  return ok_path(g, prompter);
}

}  // namespace ism
