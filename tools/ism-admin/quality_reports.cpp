/*
 * Produces the key-area analysis reports and the nonconformities register as PDF files.
 * quality_report() sends a name to one of two paths, which both open a session, settle vessel and
 * year, fill a print buffer and write it with the same heading properties. The analysis path also
 * needs a temporary statistics table, created before the analysis starts. The register path reads
 * its rows directly.
 */
#include "quality_reports.h"

#include <cstdio>

#include "quality/KeyAreaPrintList.h"
#include "quality/NonconfRegister.h"
#include "quality/TmpStatTable.h"
#include "quality_session.h"
#include "reports/ui/ReportPreview.h"

namespace ism::admin {
namespace {

// A trailing G marks the chart variant. analysis_report() relies on this, so no plain name in the
// list may end in G.
const QStringList& analysis_reports() {
  static const QStringList names{"FACTORS", "ANALYS", "TOT_AN", "FACTORSG", "ANALYSG", "TOT_ANG"};
  return names;
}

ReportProperties properties(DataSession& s, const QString& heading) {
  ReportProperties p;
  p.company = s.g.SPR_comp.trimmed();
  p.printed_at = s.clock.now();
  p.print_zag = heading;
  return p;
}

int analysis_report(Context& ctx, const QString& name, const std::optional<QString>& vessel,
                    const std::optional<QString>& year, const QString& pdf) {
  // "ANALYSG" gives charts and the base "ANALYS", hence Checkl; "TOT_ANG" gives "TOT_AN", which
  // falls to Areas as the remaining case.
  const bool charts = name.endsWith(u'G');
  const QString base = charts ? name.chopped(1) : name;
  const AnalysisMode mode = base == QLatin1String("FACTORS")  ? AnalysisMode::Fact
                            : base == QLatin1String("ANALYS") ? AnalysisMode::Checkl
                                                              : AnalysisMode::Areas;
  auto s = open_data_session(ctx);
  if (!s) return 1;
  // Vessel and year are passed on even when absent, leaving the defaults to vessel_year(); the
  // register below insists on them instead.
  const auto vy = vessel_year(*s, vessel, year);
  if (!vy) return 1;
  auto tmp_stat = TmpStatTable::create(s->g, s->clock);
  if (!tmp_stat) return fail(QString::fromStdString(tmp_stat.error().message));
  const auto result = start_analysis(*s->env, {mode, vy->branch, vy->year}, **tmp_stat);
  if (!result.data) return fail(result.error);
  PrintBuffer rows;
  fill_analysis_print_list(*result.data, charts, rows);
  QString heading;
  // The Fact mode keeps an empty heading. For the others an empty vessel name is replaced by the
  // installation's own from the settings.
  if (mode != AnalysisMode::Fact)
    heading = QStringLiteral("Судно: %1. Год: %2")
                  .arg(vy->vessel.isEmpty() ? s->g.SPR_city.trimmed() : vy->vessel, vy->year);
  const auto status = program_report_writer().write_pdf(name, rows, properties(*s, heading), pdf);
  if (!status) return fail(QString::fromStdString(status.error().message));
  std::printf("ism-admin: %s written to %s (%zu TMP_STAT records)\n", qUtf8Printable(name),
              qUtf8Printable(pdf), result.data->tmp_stat.size());
  return 0;
}

int register_report(Context& ctx, const QString& name, const std::optional<QString>& vessel,
                    const std::optional<QString>& year, const QString& pdf) {
  auto s = open_data_session(ctx);
  if (!s) return 1;
  // On board no vessel is asked for, but the year is required in both places.
  if (!s->g.is_ship && (!vessel || vessel->trimmed().isEmpty()))
    return fail(QStringLiteral("report %1: --vessel NAME is required").arg(name));
  if (!year) return fail(QStringLiteral("report %1: --year YYYY is required").arg(name));
  const auto vy = vessel_year(*s, vessel, year);
  if (!vy) return 1;
  const RegisterMode mode =
      name == QLatin1String("NONCONF") ? RegisterMode::Nonconf : RegisterMode::Crew;
  const auto rows = register_session_rows(*s, *vy, mode, false);
  if (!rows) return 1;
  PrintBuffer buffer;
  fill_register_print_list(*rows, buffer);
  const QString heading =
      register_caption(vy->vessel.isEmpty() ? s->g.SPR_city : vy->vessel, mode, false) +
      QStringLiteral(", ") + vy->year;
  const auto status = program_report_writer().write_pdf(name, buffer, properties(*s, heading), pdf);
  if (!status) return fail(QString::fromStdString(status.error().message));
  std::printf("ism-admin: %s written to %s (%zu entries)\n", qUtf8Printable(name),
              qUtf8Printable(pdf), rows->size());
  return 0;
}

}  // namespace

// The comparison is case-sensitive, so the name must already be in upper case.
bool is_quality_report(const QString& name) {
  return analysis_reports().contains(name) || name == QLatin1String("NONCONF") ||
         name == QLatin1String("OFFICER");
}

// Call it only for names is_quality_report() accepts: any name outside the analysis list goes to
// the register, where everything but NONCONF is taken as the Crew mode.
int quality_report(Context& ctx, const QString& name, const std::optional<QString>& vessel,
                   const std::optional<QString>& year, const QString& pdf) {
  if (analysis_reports().contains(name)) return analysis_report(ctx, name, vessel, year, pdf);
  return register_report(ctx, name, vessel, year, pdf);
}

}  // namespace ism::admin
