/*
 * Turns the command-line options for due forms into a request and renders the forms it yields as a
 * PDF. due_request() checks the horizon, then the day, then the vessel, and prints the reason
 * before returning nothing, so callers only need to return a status. due_forms_report() opens the
 * session, builds the request, collects the forms, copies them into a print buffer and writes the
 * file.
 */
#include "due_session.h"

#include <cstdio>

#include "documents/OperativeVessels.h"
#include "quality/DueFormsPrintList.h"
#include "reports/ui/ReportPreview.h"

namespace ism::admin {

void add_due_options(CLI::App& cmd, DueOptions& o) {
  auto* v = add_option(cmd, "--vessel", o.vessel, "one vessel or department (office)");
  auto* a = cmd.add_flag("--all", o.all, "every department that is not hidden (office default)");
  v->excludes(a);
  add_option(cmd, "--date", o.date, "the day looked at (default: today)")->type_name("YYYY-MM-DD");
  cmd.add_option("--horizon", o.horizon, "days ahead that count as due (default 7)")
      ->type_name("DAYS");
}

std::optional<DueRequest> due_request(DataSession& s, const DueOptions& o, const char* command) {
  DueRequest r;
  r.horizon = o.horizon;
  if (r.horizon < 0) {
    fail(QStringLiteral("%1: --horizon is a number of days, 0 or more").arg(command));
    return std::nullopt;
  }
  r.day = o.date ? QDate::fromString(o.date->trimmed(), Qt::ISODate) : s.clock.today();
  if (!r.day.isValid()) {
    // Today's date is valid, so this point is reached only when --date was given and o.date can be
    // dereferenced.
    fail(QStringLiteral("%1: --date %2 is not a date YYYY-MM-DD").arg(command, *o.date));
    return std::nullopt;
  }
  // o.all need not be read: --all excludes --vessel, so it leaves the name empty and leads to the
  // full list.
  const QString name = o.vessel.value_or(QString()).trimmed();
  if (s.g.is_ship || name.isEmpty()) {
    r.vessels = due_vessels(*s.env);
    return r;
  }
  // The upper-case form is tried first, then the name as typed. The request carries the upper-case
  // name whichever one matched.
  QString branch = vessel_branch(*s.env, name.toUpper());
  if (branch.isEmpty()) branch = vessel_branch(*s.env, name);
  if (branch.isEmpty()) {
    fail(QStringLiteral("vessel %1 not found").arg(name));
    return std::nullopt;
  }
  r.vessels.push_back({name.toUpper(), branch});
  return r;
}

int due_forms_report(Context& ctx, const DueOptions& o, const QString& pdf) {
  auto s = open_data_session(ctx);
  if (!s) return 1;
  const auto request = due_request(*s, o, "report DUEFORMS");
  if (!request) return 1;
  const DueResult result = collect_due_forms(*s->env, *request);
  if (!result.error.isEmpty()) return fail(result.error);
  PrintBuffer rows;
  fill_due_forms_print_list(result.forms, rows);
  ReportProperties p;
  p.company = s->g.SPR_comp.trimmed();
  p.printed_at = s->clock.now();
  p.print_zag = due_forms_heading(request->day, request->horizon);
  const auto status = program_report_writer().write_pdf(QStringLiteral("DUEFORMS"), rows, p, pdf);
  if (!status) return fail(QString::fromStdString(status.error().message));
  std::printf("ism-admin: DUEFORMS written to %s (%zu forms)\n", qUtf8Printable(pdf),
              result.forms.size());
  return 0;
}

}  // namespace ism::admin
