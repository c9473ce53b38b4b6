// The settings' part of start-up and of the settings form's two buttons, without the form:
// the form calls these and only shows itself when told to.
#pragma once

#include <QString>

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"

namespace ism {

enum class StorOutcome {
  Ready,     // the settings file was read, the directories are usable, init_public has run
  ShowForm,  // the form must be shown for correction (init_public runs when it is left)
};

// Start-up ("STOR"): the settings file (settings_file_path with installation_root) is read
// additively and ok_path checks it; usable: init_public runs. A missing file gives the
// settings of a new installation under installation_root. ok_path's "Quit" throws ProgramExit.
StorOutcome settings_restore_stor(Globals& g, Prompter& prompter, const Clock& clock,
                                  const QString& installation_root);

// "SAVE" (save true) or "CANCEL": the settings are normalised, then written to path or, when
// the file exists, read back from it; then init_public and ok_path. True when the form may
// close. A file that cannot be written is reported ("ERROR! File " + path + " Can't Be Saved
// ...") and keeps the form open.
bool settings_leave_form(Globals& g, bool save, Prompter& prompter, const Clock& clock,
                         const QString& path);

}  // namespace ism
