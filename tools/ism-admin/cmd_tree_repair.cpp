// ism-admin tree-repair --base N | --vessel NAME --year YYYY: what the tree repair window's START
// does, for HEAD of base N (1 COMPANY .. 5 VESSEL) or for USERDOCS of a vessel's year. Prints the
// window's final message; a missing or busy table is refused with status 1.
#include "cmd_admin_common.h"
#include "documents/TreeRepair.h"
#include "platform/ProgramExit.h"

namespace ism::admin {
namespace {

struct TreeRepairCmd final : Command {
  int base = 0;
  QString vessel;
  QString year;
  void setup(CLI::App& cmd) override {
    auto* b = cmd.add_option("--base", base, "the document base 1..5")->check(CLI::Range(1, 5));
    auto* v = add_option(cmd, "--vessel", vessel, "the vessel")->type_name("NAME");
    add_option(cmd, "--year", year, "the year of the vessel's documents")->type_name("YYYY");
    b->excludes(v);
  }
  int run(Context& ctx) override {
    auto s = open_data_session(ctx);
    if (!s) return 1;
    try {
      TreeRepairResult r;
      if (base > 0) {
        r = repair_head(*s->env, s->g.base_dir(base));
      } else {
        if (year.trimmed().isEmpty())
          return fail(QStringLiteral("tree-repair needs --base N or --vessel NAME --year YYYY"));
        auto branch = branch_of_vessel(*s, vessel);
        if (!branch) return 1;
        const QString note =
            s->g.is_ship ? QStringLiteral("Документы Подразделения") : vessel.trimmed();
        r = repair_userdocs(*s->env, *branch, year, note);
      }
      if (r.outcome != TreeRepairOutcome::Done)
        return fail(r.message.isEmpty() ? QStringLiteral("the tree has not been repaired")
                                        : r.message);
      print_message(r.message);
      return 0;
    } catch (const ProgramExit& e) {
      return e.status == 0 ? 1 : e.status;
    }
  }
};

}  // namespace

ISM_ADMIN_COMMAND(TreeRepairCmd, "tree-repair", "repair the document tree of a base or a year");

}  // namespace ism::admin
