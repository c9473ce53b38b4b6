// The command line of the ism program.
//
//   ism [NAME]                               the user NAME (the office default is "RADA")
//   ism --ship ...  or the program named rud_ized ...   the installation runs on board
//   ism --installation DIR                   the installation root (settings file and data)
//   ism --user NAME --screenshot FILE [--open WINDOW[:ARG]]...
//                                            log in without questions (password from the
//                                            environment variable ISM_PASSWORD), open the named
//                                            windows, save a picture of the main window, exit
//   --open also works in an interactive start (the windows open after the login)
//   --yes                                    a non-interactive start answers its questions
//                                            Yes (without a usable installation: the demo is
//                                            made); without it they are answered No
//   any other --KEY VALUE                    passed to the windows that --open names
//
// Whether the installation runs on board is known before the settings are read, because the
// name of the settings file depends on it.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ism {

struct OpenRequest {
  QString name;      // a window name of DoSinglForm ("ism", "admin") or a command
  QString argument;  // text after the first ":" (the mode, a reference code), may be empty
};

struct ApplicationOptions {
  QString user_argument;  // raw: the start-up rule trims, upper-cases and cuts it
  bool user_given = false;
  bool is_ship = false;
  QString installation;
  QString screenshot;
  QList<OpenRequest> open;
  bool yes = false;
  QMap<QString, QString> extra;  // "--base 2" -> {"base", "2"}
  QString error;                 // non-empty: the command line could not be read
  // Where the workstation remembers the last session (window places, open windows); empty:
  // nothing is remembered (tests and pictures).
  QString session_file;

  bool non_interactive() const { return !screenshot.isEmpty(); }
};

// args are the arguments after the program path; program_path decides the on-board name.
ApplicationOptions parse_application_options(const QStringList& args, const QString& program_path);

// True when the program file is named rud_ized (any case, any extension).
bool is_ship_program(const QString& program_path);

// The password of a non-interactive start: ISM_PASSWORD, never the command line.
QString non_interactive_password();

}  // namespace ism
