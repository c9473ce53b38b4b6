// ism-admin init: prepares the installation the program starts on. A directory without a
// settings file becomes a new, empty installation (the settings of a new installation, the
// working directories and their markers made by init_public, the settings file written); an
// existing installation only gets its missing working directories back.
#include <QDir>
#include <cstdio>

#include "Command.h"
#include "installation/InitPublic.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism::admin {
namespace {

struct Init final : Command {
  bool ship = false;
  void setup(CLI::App& cmd) override {
    cmd.add_flag("--ship", ship, "a new installation is one on board");
  }
  int run(Context& ctx) override;
};

int Init::run(Context& ctx) {
  const QString root =
      ctx.installation.isEmpty() ? default_installation_root() : QDir::cleanPath(ctx.installation);
  if (!QDir().mkpath(root)) return fail(QStringLiteral("cannot create %1").arg(root));

  Globals g;
  g.is_ship = ship;
  const QString path = settings_file_path(g, root);
  const bool existing = read_settings_file(path, g).file_found;
  if (!existing) settings_new_installation(g, root);

  SystemClock clock;
  init_public(g, ctx.prompter, clock);
  if (!existing) {
    // Stored as the settings form stores them: without the padding of the defaults.
    for (QString* s : {&g.SPR_soft, &g.SPR_klas, &g.SPR_pict, &g.SPR_user}) *s = s->trimmed();
    if (const auto st = write_settings_file(path, g); !st.ok())
      return fail(QString::fromStdString(st.error().message));
    std::printf("ism-admin: new installation in %s\n", qUtf8Printable(root));
  }
  return 0;
}

}  // namespace

ISM_ADMIN_COMMAND(Init, "init",
                  "create a new empty installation, or restore the working directories of an "
                  "existing one");

}  // namespace ism::admin
