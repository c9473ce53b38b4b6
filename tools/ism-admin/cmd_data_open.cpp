// ism-admin open NAME [--year PATH]: opens a table by its logical name as the program does
// (creating it or building its index file when the catalogue says so) and prints its path.
// A name beginning with "REINDEX" runs that reindex mode. A table of a working year is opened
// only once its year directory is there: an archived year is refused, and a missing one is
// created from the template "new_year" when the question is answered Yes, as the documents
// window does before it opens the year's tables.
#include <cstdio>

#include "cmd_data_env.h"
#include "data/Catalogue.h"
#include "data/Opener.h"
#include "data/Years.h"
#include "platform/ProgramExit.h"

namespace ism::admin {
namespace {

// True when `name` opens tables of a working year.
bool needs_year(const QString& name) {
  if (name.startsWith(QLatin1String("REINDEX")))
    return name.startsWith(QLatin1String("REINDEX_VES"));
  QString table = name;
  if (table.startsWith(u'?')) table.remove(0, 1);
  const CatalogueEntry* e = catalogue::find(table);
  return e && e->dir == DirKind::Year;
}

// NEW_YEAR for a year path "branch\year" (or a bare year); false, with the year's directory in
// *dir, when the year cannot be used.
bool year_ready(DataSession& s, const QString& year_path, QString* dir) {
  QString p = year_path.trimmed();
  p.replace(u'\\', u'/');
  while (p.endsWith(u'/')) p.chop(1);
  const qsizetype slash = p.lastIndexOf(u'/');
  s.g.cur_year_fixt = p.mid(slash + 1);
  const QString branch = slash < 0 ? QString() : QStringLiteral("\\") + p.left(slash);
  *dir = year_dir(*s.env, s.g.cur_year_fixt, branch);
  return NEW_YEAR(*s.env, false, QStringLiteral("cur_year_fixt"), branch);
}

struct Open final : Command {
  QString table;
  OpenArgs open;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "NAME", table, "the table's logical name, or a REINDEX mode")->required();
    add_option(cmd, "--year", open.year_path, "the working year (branch\\year)")->type_name("PATH");
  }
  int run(Context& ctx) override;
};

int Open::run(Context& ctx) {
  auto s = open_data_session(ctx);
  if (!s) return 1;
  const QString name = table.trimmed().toUpper();
  try {
    if (needs_year(name)) {
      const QString year_path = open.year_path.value_or(s->g.cur_year);
      QString dir;
      if (!year_ready(*s, year_path, &dir))
        return fail(QStringLiteral("%1: the year is not available in %2; nothing has been opened")
                        .arg(name, dir));
    }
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

ISM_ADMIN_COMMAND(Open, "open", "open a table through the catalogue and print its path");

}  // namespace ism::admin
