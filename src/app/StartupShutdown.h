// The logic of the shutdown path and the help call, for the application object and the main
// window: the question before closing, the order in which the single-instance windows are
// released, and where the help file is.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/Prompter.h"
#include "settings/Globals.h"

namespace ism {

// The single-instance windows KORV_EXIT releases, in this order.
QStringList korv_exit_windows();

// OnShutdown's question "Do You Want To Quit ?" (Yes and No, question icon, titled prg_name);
// true on Yes.
bool confirm_quit(const Globals& g, Prompter& prompter);

// "ism.chm" in the subdirectory "HELP" of SPR_soft (found case-insensitively); empty when
// missing.
QString help_file(const Globals& g);

// helpcall: opens the help file with the help viewer (viewer, or xdg-open when empty) without
// waiting for it; nothing happens and nothing is reported when the file is missing. True when
// the viewer was started.
bool helpcall(const Globals& g, const QString& viewer = {});

}  // namespace ism
