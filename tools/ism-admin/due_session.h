// What ism-admin due-forms and report DUEFORMS share: the vessels and the day from the command
// line (on board the installation's own vessel; in the office --vessel NAME or, without it or
// with --all, every department that is not hidden), the forms computed for them.
#pragma once

#include <QString>
#include <optional>

#include "Command.h"
#include "cmd_data_env.h"
#include "quality/DueForms.h"

namespace ism::admin {

struct DueOptions {
  std::optional<QString> vessel;
  bool all = false;
  std::optional<QString> date;  // YYYY-MM-DD; today when not given
  int horizon = kDueHorizonDays;
};

// Declares --vessel, --all, --date and --horizon on `cmd`.
void add_due_options(CLI::App& cmd, DueOptions& o);

// The request the options name; nullopt (after printing why) for an unknown vessel, a date that
// is not YYYY-MM-DD or a negative horizon.
std::optional<DueRequest> due_request(DataSession& s, const DueOptions& o, const char* command);

// report DUEFORMS: the list as PDF. Returns the exit status.
int due_forms_report(Context& ctx, const DueOptions& o, const QString& pdf);

}  // namespace ism::admin
