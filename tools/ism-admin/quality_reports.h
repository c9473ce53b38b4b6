// The reports of the analysis of key areas ("FACTORS", "ANALYS", "TOT_AN" and the chart sets
// "FACTORSG", "ANALYSG", "TOT_ANG") and of the nonconformities register ("NONCONF", "OFFICER")
// as the report command makes them: the window's print list filled as START or the register's
// print button fills it, then written as PDF.
#pragma once

#include <QString>
#include <optional>

#include "Command.h"

namespace ism::admin {

bool is_quality_report(const QString& name);

// REQUIRES: is_quality_report(name). Returns the exit status.
int quality_report(Context& ctx, const QString& name, const std::optional<QString>& vessel,
                   const std::optional<QString>& year, const QString& pdf);

}  // namespace ism::admin
