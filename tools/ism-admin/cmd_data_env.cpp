/*
 * Builds the session the data commands work in, in a fixed order: defaults for the installation's
 * root, the settings file, init_public, the user, and last the DataEnv, which is handed the
 * session's own members. Each step works on the globals the earlier ones left.
 */
#include "cmd_data_env.h"

#include "app/LoginUserList.h"
#include "installation/InitPublic.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism::admin {

bool identify_user(const Context& ctx, Globals& g) {
  TableUserList users(g.SPR_klas);
  bool ok = false;
  const std::optional<UserEntry> user =
      ctx.user.trimmed().isEmpty() ? users.administrator(ok) : users.find(ctx.user, ok);
  if (!ok) {
    if (ctx.user.trimmed().isEmpty()) return true;  // no list: nobody to name
    fail(QStringLiteral("the user list of %1 cannot be read").arg(g.SPR_klas.trimmed()));
    return false;
  }
  if (!user) {
    if (ctx.user.trimmed().isEmpty()) return true;
    fail(QStringLiteral("user %1 not found").arg(ctx.user.trimmed().toUpper()));
    return false;
  }
  // Reached only with an entry in hand; the earlier returns of true leave these three fields as
  // they were.
  g.user_name = user->us_name;
  g.user_code = user->us_code;
  g.user_rht = rights_level(*user);
  return true;
}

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
  // The first file found wins and the other is not read; is_ship is set before the reading, and
  // without either file the defaults stay.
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
  // The user list is named by SPR_klas, so the lookup has to wait until the settings are in.
  if (!identify_user(ctx, s->g)) return nullptr;
  s->env =
      std::make_unique<DataEnv>(DataEnv{s->g, s->ws, ctx.prompter, s->clock, s->pause, nullptr});
  return s;
}

}  // namespace ism::admin
