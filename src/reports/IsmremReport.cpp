/*
 * Builds the ISMREM report by reading its rows, returning early if that fails, and passing them to
 * the writer with header properties whose time is taken after the rows are read.
 */
#include "reports/IsmremReport.h"

#include "reports/ReportIsmremRows.h"

namespace ism {

ReportProperties ismrem_properties(const Globals& g, const Clock& clock) {
  ReportProperties props;
  props.company = g.SPR_comp.trimmed();
  props.printed_at = clock.now();
  return props;
}

xbase::Result<ReportDocument> ismrem_report(const ReportWriter& writer, DataEnv& env) {
  auto rows = ismrem_rows(env);
  if (!rows.ok()) return rows.error();
  return writer.compose(QStringLiteral("ISMREM"), rows.value(),
                        ismrem_properties(env.g, env.clock));
}

}  // namespace ism
