#include "quality_reports.h"

#include <cstdio>

#include "quality/KeyAreaPrintList.h"
#include "quality_session.h"
#include "reports/ui/ReportPreview.h"

namespace ism::admin {
namespace {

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
  const bool charts = name.endsWith(u'G');
  const QString base = charts ? name.chopped(1) : name;
  const AnalysisMode mode = base == QLatin1String("FACTORS")  ? AnalysisMode::Fact
                            : base == QLatin1String("ANALYS") ? AnalysisMode::Checkl
                                                              : AnalysisMode::Areas;
  auto s = open_data_session(ctx);
  if (!s) return 1;
  const auto vy = vessel_year(*s, vessel, year);
  if (!vy) return 1;
  const auto result = collect_analysis(*s->env, {mode, vy->branch, vy->year});
  if (!result.data) return fail(result.error);
  PrintBuffer rows;
  fill_analysis_print_list(*result.data, charts, rows);
  QString heading;
  if (mode != AnalysisMode::Fact)
    heading = QStringLiteral("Судно: %1. Год: %2")
                  .arg(vy->vessel.isEmpty() ? s->g.SPR_city.trimmed() : vy->vessel, vy->year);
  const auto status = program_report_writer().write_pdf(name, rows, properties(*s, heading), pdf);
  if (!status) return fail(QString::fromStdString(status.error().message));
  std::printf("ism-admin: %s written to %s (%zu TMP_STAT records)\n", qUtf8Printable(name),
              qUtf8Printable(pdf), result.data->tmp_stat.size());
  return 0;
}

}  // namespace

bool is_quality_report(const QString& name) { return analysis_reports().contains(name); }

int quality_report(Context& ctx, const QString& name, const std::optional<QString>& vessel,
                   const std::optional<QString>& year, const QString& pdf) {
  return analysis_report(ctx, name, vessel, year, pdf);
}

}  // namespace ism::admin
