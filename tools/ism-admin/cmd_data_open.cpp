// ism-admin open NAME [--year PATH]: opens a table by its logical name as the program does
// (creating it or building its index file when the catalogue says so) and prints its path.
// A name beginning with "REINDEX" runs that reindex mode.
#include "cmd_data_env.h"
#include "data/Opener.h"
#include "platform/ProgramExit.h"

#include <cstdio>

namespace ism::admin {
namespace {

int run(Context& ctx) {
  QStringList args = ctx.args;
  OpenArgs open;
  const int year = args.indexOf(QStringLiteral("--year"));
  if (year >= 0) {
    if (year + 1 >= args.size()) return fail(QStringLiteral("--year needs a path"));
    open.year_path = args[year + 1];
    args.remove(year, 2);
  }
  if (args.size() != 1) return fail(QStringLiteral("usage: open NAME [--year PATH]"));
  auto s = open_data_session(ctx);
  if (!s) return 1;
  const QString name = args[0].trimmed().toUpper();
  try {
    const QString result = opn_basa(*s->env, name, open);
    if (result.isEmpty()) return fail(QStringLiteral("%1 could not be opened").arg(name));
    if (name.startsWith(u'?') || name.startsWith(QLatin1String("REINDEX"))) {
      std::printf("%s\n", qUtf8Printable(result));
    } else {
      std::printf("%s\n", qUtf8Printable(s->ws.find(result)->path()));
    }
    return 0;
  } catch (const ProgramExit& e) {
    return e.status == 0 ? 1 : e.status;
  }
}

}  // namespace

ISM_ADMIN_COMMAND("open", "open NAME [--year PATH]  open a table through the catalogue", run);

}  // namespace ism::admin
