// ism-admin report: renders a report of an installation to a PDF file without a display.
// Only the reports that read a table of the installation directly can be made this way: "ISMREM",
// the key-area factors of ISM_REM in the references directory, and the reports of the analysis
// of key areas and of the nonconformities register (quality_reports.h).
#include <QDir>
#include <cstdio>

#include "Command.h"
#include "data/DataEnv.h"
#include "installation/InitPublic.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "quality_reports.h"
#include "reports/IsmremReport.h"
#include "reports/ReportIsmremRows.h"
#include "reports/ui/ReportPreview.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism::admin {
namespace {

struct Report final : Command {
  QString report, pdf;
  std::optional<QString> vessel, year;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "NAME", report,
               "the report (ISMREM, FACTORS, ANALYS, TOT_AN, FACTORSG, ANALYSG, TOT_ANG, "
               "NONCONF, OFFICER)")
        ->required();
    add_option(cmd, "--pdf", pdf, "the PDF file to write")->type_name("FILE");
    add_option(cmd, "--vessel", vessel, "the vessel of the analysis and register reports");
    add_option(cmd, "--year", year, "their year (default: the current one)");
  }
  int run(Context& ctx) override;
};

int Report::run(Context& ctx) {
  const QString name = report.trimmed().toUpper();
  if (pdf.isEmpty()) return fail(QStringLiteral("report: --pdf FILE is required"));
  if (is_quality_report(name)) return quality_report(ctx, name, vessel, year, pdf);
  if (name != QLatin1String("ISMREM"))
    return fail(QStringLiteral("report: %1 cannot be made from the command line").arg(name));

  const QString root =
      ctx.installation.isEmpty() ? default_installation_root() : QDir::cleanPath(ctx.installation);
  // The program's start-up: the settings file (office, else board) and init_public, which
  // derives SPR_klas and the other directories exactly as the program does.
  Globals g;
  bool found = false;
  for (bool ship : {false, true}) {
    g.is_ship = ship;
    if (read_settings_file(settings_file_path(g, root), g).file_found) {
      found = true;
      break;
    }
  }
  if (!found) return fail(QStringLiteral("no settings file in %1").arg(root));
  SystemClock clock;
  init_public(g, ctx.prompter, clock);

  Workspace ws;
  Pause pause;
  DataEnv env{g, ws, ctx.prompter, clock, pause};
  auto rows = ismrem_rows(env);
  if (!rows) return fail(QString::fromStdString(rows.error().message));

  const auto status =
      program_report_writer().write_pdf(name, *rows, ismrem_properties(g, clock), pdf);
  if (!status) return fail(QString::fromStdString(status.error().message));
  std::printf("ism-admin: %s written to %s (%lld factors)\n", qUtf8Printable(name),
              qUtf8Printable(pdf), static_cast<long long>(rows->size()));
  return 0;
}

}  // namespace

ISM_ADMIN_COMMAND(Report, "report",
                  "a report as PDF: ISMREM, the analysis of key areas, the register");

}  // namespace ism::admin
