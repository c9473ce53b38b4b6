// The entry program's logic before the application object takes over: the user name from the
// command line, the start directory from "ism.ini" / "reservat.ini" in the launch directory,
// and the program's own directory as the working directory.
#pragma once

#include <QString>
#include <QStringList>

#include "settings/Globals.h"

namespace ism {

// The command-line argument trimmed, upper-cased and cut to 8 characters; "RADA" when empty.
QString startup_user_name(const QString& argument);

// The start directory named by "reservat.ini" in launch_dir, with a trailing separator; empty
// unless "ism.ini" exists there too. The last line beginning (upper-cased) with "MAINDIR" and
// holding "=" gives the directory after the first "=", blanks trimmed; it is dropped when it
// holds no files. Upper-casing the name does not lose the directory: it is found without
// regard to case and returned with its real name.
QString read_start_directory(const QString& launch_dir);

// Start-up steps 1 and 2: user_name from arguments (those after the program name), comp_name
// "RADA", user_code empty, user_rht 0, korv_editlibr empty, korv_startdir from launch_dir.
void startup_globals(Globals& g, const QStringList& arguments, const QString& launch_dir);

// The directory of the running program with a trailing separator (pictures, icons and report
// layouts are found relative to it).
QString program_directory();

// Makes dir the working directory; false when that fails.
bool enter_program_directory(const QString& dir);

}  // namespace ism
