// The ism executable: reads the command line, prepares the shared globals as the entry program
// does, creates the application object and runs it until the exit procedure ends it.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/ApplicationOptions.h"
#include "app/Startup.h"
#include "app/WindowSession.h"
#include "app/ui/Application.h"
#include "app/ui/MainWindow.h"
#include "platform/ConsolePrompter.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "platform/ui/QtPrompter.h"
#include "settings/Globals.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: ism [--ship] [--installation DIR] [USER]\n"
               "       ism [--ship] [--installation DIR] --user USER --screenshot FILE "
               "[--open WINDOW[:ARG]]... [--yes]\n"
               "\n"
               "  --ship                the installation runs on board (as when started as rud_ized)\n"
               "  --installation DIR    the installation directory (default $ISM_HOME, else\n"
               "                        $XDG_DATA_HOME/ism)\n"
               "  --user NAME           the user of a non-interactive start\n"
               "  --screenshot FILE     log in, open the --open windows, save a PNG picture, exit\n"
               "  --open NAME[:ARG]     open a window or run a command after the login\n"
               "  --yes                 a non-interactive start answers its questions Yes\n"
               "  --help                this text\n"
               "The password of a non-interactive start comes from ISM_PASSWORD. See ism(1).\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Help needs no display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage();
      return 0;
    }
  }
  QApplication qapp(argc, argv);
  qapp.setApplicationName(QStringLiteral("ism"));
  const QStringList args = qapp.arguments();
  ism::ApplicationOptions options = ism::parse_application_options(args.mid(1), args.value(0));
  if (!options.error.isEmpty() || options.extra.contains(QStringLiteral("help"))) {
    if (!options.error.isEmpty()) std::fprintf(stderr, "ism: %s\n", qUtf8Printable(options.error));
    usage();
    return options.error.isEmpty() ? 0 : 2;
  }

  // The entry program: user name and start directory (read in the launch directory), then the
  // program's own directory becomes the working directory.
  ism::Globals globals;
  const QString launch_dir = QDir::currentPath();
  ism::startup_globals(
      globals, options.user_given ? QStringList{options.user_argument} : QStringList{}, launch_dir);
  ism::enter_program_directory(ism::program_directory());
  // A named installation is where its settings file lies, whatever the launch directory says.
  QString root = ism::default_installation_root();
  if (!options.installation.isEmpty()) {
    root = QDir(launch_dir).absoluteFilePath(options.installation);
    globals.korv_startdir.clear();
  }
  if (!options.screenshot.isEmpty())
    options.screenshot = QDir(launch_dir).absoluteFilePath(options.screenshot);

  // An interactive start remembers the workstation's session in the user's configuration.
  if (!options.non_interactive()) options.session_file = ism::WindowSession::default_file();

  std::unique_ptr<ism::Prompter> prompter;
  ism::QtPrompter* qt_prompter = nullptr;
  if (options.non_interactive()) {
    prompter = std::make_unique<ism::ConsolePrompter>(options.yes ? ism::ConsolePrompter::Mode::Yes
                                                                  : ism::ConsolePrompter::Mode::No);
  } else {
    auto p = std::make_unique<ism::QtPrompter>();
    qt_prompter = p.get();
    prompter = std::move(p);
  }

  ism::SystemClock clock;
  try {
    ism::Application app(globals, *prompter, clock, options, root);
    if (qt_prompter) {
      QObject::connect(&app, &ism::Application::forms_changed, &app,
                       [&app, qt_prompter] { qt_prompter->set_parent(app.main_window()); });
    }
    return app.do_run();
  } catch (const ism::ProgramExit& e) {
    return e.status;
  }
}
