/*
 * Asks the quit question, lists the windows to release and starts the help viewer. helpcall relies
 * on help_file, whose empty result stops it before a process is started.
 */
#include "app/StartupShutdown.h"

#include <QProcess>

#include "platform/Paths.h"

namespace ism {

QStringList korv_exit_windows() {
  return {QStringLiteral("ISM"), QStringLiteral("PDFLIST"), QStringLiteral("ANALYS"),
          QStringLiteral("NON_CONF")};
}

bool confirm_quit(const Globals& g, Prompter& prompter) {
  // The title belongs to the prompter and not to this one question, so it is saved and put back
  // after the answer.
  const QString saved = prompter.title();
  prompter.set_title(g.prg_name);
  const Button b = prompter.question(QStringLiteral("Do You Want To Quit ?"), Buttons::YesNo,
                                     Button::Yes, Icon::Question);
  prompter.set_title(saved);
  return b == Button::Yes;
}

QString help_file(const Globals& g) {
  const auto found = find_path(join_path(g.SPR_soft, QStringLiteral("HELP/ism.chm")));
  return found && file_exists(*found) ? *found : QString();
}

bool helpcall(const Globals& g, const QString& viewer) {
  const QString file = help_file(g);
  if (file.isEmpty()) return false;
  // An argument vector, no shell: the path is never interpreted.
  return QProcess::startDetached(viewer.isEmpty() ? QStringLiteral("xdg-open") : viewer, {file});
}

}  // namespace ism
