#include "cmd_data_env.h"

#include "installation/InitPublic.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism::admin {

std::unique_ptr<DataSession> open_data_session(Context& ctx) {
  auto s = std::make_unique<DataSession>();
  const QString root = ctx.installation.isEmpty() ? default_installation_root() : ctx.installation;
  if (!dir_exists(root)) {
    fail(QStringLiteral("installation %1 not found").arg(root));
    return nullptr;
  }
  settings_new_installation(s->g, root);
  // A settings file from before the journal recorded keeps it off.
  s->g.SPR_jour = Globals().SPR_jour;
  for (bool ship : {false, true}) {
    const QString file = join_path(root, settings_file_name(ship));
    if (file_exists(file)) {
      s->g.is_ship = ship;
      read_settings_file(file, s->g);
      break;
    }
  }
  init_public(s->g, ctx.prompter, s->clock);
  ctx.prompter.set_title(s->g.prg_name);
  s->env =
      std::make_unique<DataEnv>(DataEnv{s->g, s->ws, ctx.prompter, s->clock, s->pause, nullptr});
  return s;
}

}  // namespace ism::admin
