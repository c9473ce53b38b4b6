// ism-admin reindex [--classes] [--bases] [--vessel NAME] [--from YYYY] [--repair]: what the
// reindex window's START does. Without --vessel the manuals: the references and the five bases
// (both unless one of --classes, --bases is given). With --vessel that branch: its references
// and every year directory it has (from YYYY on with --from), repaired first with --repair.
// A table in use elsewhere is waited for; after --wait seconds the question to wait on, skip
// it or stop comes, answered Skip unless --yes (wait again) or --no (stop).
#include "cmd_admin_common.h"
#include "data/ReindexRun.h"
#include "platform/ProgramExit.h"

namespace ism::admin {
namespace {

struct Reindex final : Command {
  bool classes = false, bases = false, repair = false;
  QString vessel;
  int from = 0;
  double wait = 10;
  void setup(CLI::App& cmd) override {
    cmd.add_flag("--classes", classes, "the references");
    cmd.add_flag("--bases", bases, "the five document bases (manuals only)");
    add_option(cmd, "--vessel", vessel, "a vessel's branch instead of the manuals")
        ->type_name("NAME");
    cmd.add_option("--from", from, "only the years from this one on")->type_name("YYYY");
    cmd.add_flag("--repair", repair, "repair each year table by copying it first");
    cmd.add_option("--wait", wait, "seconds to wait for a table in use before asking")
        ->type_name("SECONDS");
  }
  int run(Context& ctx) override {
    auto s = open_data_session(ctx);
    if (!s) return 1;
    ReindexRequest r;
    r.classes = classes || !bases;
    r.bases = bases || !classes;
    r.from_year = from;
    r.ask_after_seconds = wait;
    if (!vessel.isEmpty() || (repair && s->g.is_ship)) {
      auto branch = branch_of_vessel(*s, vessel);
      if (!branch) return 1;
      r.branch = *branch;
      r.repair = repair;
    } else if (repair) {
      return fail(QStringLiteral("--repair needs --vessel: only a branch's tables are repaired"));
    }
    try {
      const ReindexReport report = run_reindex(*s->env, r);
      for (const QString& p : report.processed) print_message(p);
      if (report.outcome == ReindexOutcome::Cancelled) return fail(reindex_cancelled_message());
      print_message(reindex_complete_message());
      if (!report.skipped.isEmpty())
        return fail(QStringLiteral("skipped: %1").arg(report.skipped.join(QStringLiteral(", "))));
      return 0;
    } catch (const ProgramExit& e) {
      return e.status == 0 ? 1 : e.status;
    }
  }
};

}  // namespace

ISM_ADMIN_COMMAND(Reindex, "reindex", "rebuild the indexes of the manuals or of a vessel's years");

}  // namespace ism::admin
