// ism-admin journal: the journal window's logic without the window. Lists the entries of a
// branch's year (one line each: date and time, user, action), filtered as the window filters,
// or, with --add TEXT, records one action of the --user as the program records its own.
//   journal [--vessel NAME] [--year YYYY] [--of NAME] [--from D --to D]
//   journal [--vessel NAME] --add TEXT
// In the office --vessel chooses the branch (default: the branch the program's own actions
// go to); on board it is the installation's own.
#include <QDate>
#include <cstdio>

#include "Command.h"
#include "app/JournalView.h"
#include "cmd_data_env.h"
#include "data/UserJournal.h"
#include "documents/OperativeVessels.h"
#include "platform/Paths.h"

namespace ism::admin {
namespace {

struct Journal final : Command {
  QString vessel, of, from, to, add;
  int year = 0;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel or department (office)")->type_name("NAME");
    cmd.add_option("--year", year, "the year (default: the current one)")->type_name("YYYY");
    add_option(cmd, "--of", of, "only this user's entries")->type_name("NAME");
    add_option(cmd, "--from", from, "the first day (default: 1 January)")->type_name("YYYY-MM-DD");
    add_option(cmd, "--to", to, "the last day (default: today or 31 December)")
        ->type_name("YYYY-MM-DD");
    add_option(cmd, "--add", add, "record this action of the --user instead of listing")
        ->type_name("TEXT");
  }
  int run(Context& ctx) override;
};

int Journal::run(Context& ctx) {
  auto s = open_data_session(ctx);
  if (!s) return 1;
  DataEnv& env = *s->env;
  QString branch;
  if (!env.g.is_ship && !vessel.trimmed().isEmpty()) {
    branch = vessel_branch(env, vessel);
    if (branch.isEmpty())
      return fail(QStringLiteral("journal: vessel %1 not found").arg(vessel.trimmed()));
  }
  if (!add.isEmpty()) {
    if (!journal_on(env.g)) return fail(QStringLiteral("journal: recording is off (SPR_jour)"));
    TO_JOUR(env, add, branch);
    return env.g.jour_fault_shown ? 1 : 0;
  }
  JournalView view(env, branch);
  if (view.branch().isEmpty()) return fail(QStringLiteral("journal: the office has no branch"));
  const int y = year ? year : s->clock.today().year();
  if (!file_exists(journal_path(env, view.branch(), y)))
    return fail(QStringLiteral("journal: no journal of %1 in %2").arg(y).arg(view.branch()));
  if (!view.load_year(y, true))
    return fail(QStringLiteral("journal: the journal of %1 cannot be used").arg(y));
  QString code;
  if (!of.trimmed().isEmpty()) {
    code = view.user_code_of(of);
    if (code.isEmpty()) return fail(QStringLiteral("journal: user %1 not found").arg(of.trimmed()));
  }
  view.set_user(code);
  if (!from.isEmpty() || !to.isEmpty()) {
    const QDate f = from.isEmpty() ? view.from() : QDate::fromString(from, Qt::ISODate);
    const QDate t = to.isEmpty() ? view.to() : QDate::fromString(to, Qt::ISODate);
    if (!f.isValid() || !t.isValid())
      return fail(QStringLiteral("journal: --from and --to are dates YYYY-MM-DD"));
    view.set_period(true);
    view.set_from(f);
    view.set_to(t);
  }
  if (!view.error().isEmpty()) return fail(QStringLiteral("journal: ") + view.error());
  for (const JournalRow& r : view.rows()) {
    const QString name = view.user_name(r.user_code);
    std::printf(
        "%s\t%s\t%s\n", qUtf8Printable(r.when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
        qUtf8Printable(name.isEmpty() ? r.user_code.trimmed() : name), qUtf8Printable(r.text));
  }
  return 0;
}

}  // namespace

ISM_ADMIN_COMMAND(Journal, "journal", "list the user journal of a year, or record an action");

}  // namespace ism::admin
