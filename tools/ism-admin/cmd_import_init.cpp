// ism-admin import-init FILE [--yes]: on board, imports the initialisation file into VES_DATA
// and, as "Init Ship" does, takes the ship's name from the imported vessel reference into
// SPR_city; the settings file is saved with it.
#include "cmd_exchange_site.h"
#include "exchange/PackageImport.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism::admin {
namespace {

struct ImportInit final : Command {
  QString file;
  bool yes = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "FILE", file, "the initialisation file")->required();
    cmd.add_flag("--yes", yes, "answer questions Yes");
  }
  int run(Context& ctx) override {
    answer_questions(ctx, yes);
    auto s = open_exchange(ctx, {}, "import-init");
    if (!s) return 1;
    Globals& g = s->data->g;
    if (!g.is_ship) return fail(QStringLiteral("import-init: only on board"));
    const ImportResult r = import_init(
        *s->site, file, [&](double f, const QString& t) { return s->site->progress(f, t); });
    if (!r.result.ok)
      return fail(r.result.message.isEmpty() ? QStringLiteral("import-init: nothing imported")
                                             : r.result.message);
    if (!r.ship_name.isEmpty()) {
      g.SPR_city = r.ship_name;
      const QString root =
          ctx.installation.isEmpty() ? default_installation_root() : ctx.installation;
      const auto st = write_settings_file(join_path(root, settings_file_name(true)), g);
      if (!st.ok()) return fail(QString::fromStdString(st.error().message));
      print_line(r.ship_name);
    }
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(ImportInit, "import-init", "on board: import the initialisation file");

}  // namespace ism::admin
