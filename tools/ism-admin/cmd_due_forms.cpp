// ism-admin due-forms [--vessel NAME | --all] [--date YYYY-MM-DD] [--horizon DAYS] --json: the
// forms due and overdue as the window "Чек-Листы, требующие оперативного заполнения" lists
// them, one object per vessel and form: vessel, base, section, key, name, periodicity, last,
// next (YYYY-MM-DD or null), state ("overdue", "due", "ahead", "event"), count, plan_min,
// flagged.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "due_session.h"

namespace ism::admin {
namespace {

nlohmann::json date_or_null(const QDate& d) {
  if (!d.isValid()) return nullptr;
  return d.toString(Qt::ISODate).toStdString();
}

struct DueForms final : Command {
  DueOptions options;
  bool json = false;
  void setup(CLI::App& cmd) override {
    add_due_options(cmd, options);
    cmd.add_flag("--json", json, "print the forms as JSON (the only output there is)");
  }
  int run(Context& ctx) override {
    auto s = open_data_session(ctx);
    if (!s) return 1;
    const auto request = due_request(*s, options, "due-forms");
    if (!request) return 1;
    const DueResult result = collect_due_forms(*s->env, *request);
    if (!result.error.isEmpty()) return fail(result.error);
    nlohmann::json out = nlohmann::json::array();
    for (const DueForm& f : result.forms)
      out.push_back({{"vessel", f.vessel.toStdString()},
                     {"base", f.base},
                     {"section", f.section},
                     {"key", f.key.toStdString()},
                     {"name", f.name.toStdString()},
                     {"periodicity", f.periodicity},
                     {"last", date_or_null(f.verdict.last)},
                     {"next", date_or_null(f.verdict.next)},
                     {"state", due_state_name(f.verdict.state).toStdString()},
                     {"count", f.count},
                     {"plan_min", f.verdict.plan_min},
                     {"flagged", f.verdict.flagged}});
    std::printf("%s\n", out.dump(1).c_str());
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(DueForms, "due-forms", "the forms due and overdue per vessel as JSON");

}  // namespace ism::admin
