// ism-admin report: renders a report of an installation to a PDF file without a display:
//   ISMREM                                  the key-area factors of ISM_REM
//   PROJECT --base N [--section M]          the list of templates with their filling rules
//   USERDOCS --vessel NAME --year YYYY [--month M]   the mail and documents journal
//   Journal [--vessel NAME] --year YYYY [--user NAME] [--from D --to D]   the user journal
//   PAGES --base N --section M --key K      every page of a template element
//   DOCUMENT --vessel NAME --year YYYY --key K   the first page of an operative document (as
//                                           DOCUMENT, DOCUMHOR, IMAGE or IMAGEHOR by the record)
//   FACTORS, ANALYS, TOT_AN, FACTORSG, ANALYSG, TOT_ANG, NONCONF, OFFICER [--vessel] [--year]
//                                           the analysis of key areas and the nonconformities
//                                           register (quality_reports.h)
// In the office --vessel chooses the branch; on board it is the installation's own.
#include <QDir>
#include <cstdio>

#include "Command.h"
#include "app/JournalView.h"
#include "cmd_data_env.h"
#include "data/DataEnv.h"
#include "documents/DocumentPrints.h"
#include "documents/OperativeVessels.h"
#include "installation/InitPublic.h"
#include "platform/Clock.h"
#include "platform/DocumentRenderer.h"
#include "platform/Paths.h"
#include "quality_reports.h"
#include "reports/IsmremReport.h"
#include "reports/ReportIsmremRows.h"
#include "reports/ui/ReportPreview.h"
#include "settings/CommonProcedures.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism::admin {
namespace {

// One object serves every report name, so the options of all of them live side by side and each
// report reads only its own. A number left at 0 or a string left empty means the option was not
// given. run() picks the path by name; run_documents() handles the reports that work on an open
// data session, and write() ends each of those.
struct Report final : Command {
  QString report, pdf, user, from, to, key;
  // Optional because the quality reports are handed the difference between "not given" and
  // "given"; run_documents() flattens both to an empty string or 0.
  std::optional<QString> vessel, year;
  int base = 0, section = 0, month = 0;
  void setup(CLI::App& cmd) override {
    // Only the name is required by the parser. Which other options are needed, and in what range,
    // depends on the report, so run() and run_documents() check them after parsing.
    add_option(cmd, "NAME", report,
               "the report (ISMREM, PROJECT, USERDOCS, Journal, PAGES, DOCUMENT, FACTORS, "
               "ANALYS, TOT_AN, FACTORSG, ANALYSG, TOT_ANG, NONCONF, OFFICER)")
        ->required();
    add_option(cmd, "--pdf", pdf, "the PDF file to write")->type_name("FILE");
    cmd.add_option("--base", base, "PROJECT, PAGES: the base 1..5 (PROJECT default: all)");
    cmd.add_option("--section", section, "PROJECT, PAGES: the section of the base");
    add_option(cmd, "--vessel", vessel, "the vessel or department (office)")->type_name("NAME");
    add_option(cmd, "--year", year, "the year (analysis and register default: the current one)")
        ->type_name("YYYY");
    cmd.add_option("--month", month, "USERDOCS: the month 1..12 (default: all)");
    add_option(cmd, "--user", user, "Journal: only this user's entries")->type_name("NAME");
    add_option(cmd, "--from", from, "Journal: the first day (default: 1 January)")
        ->type_name("YYYY-MM-DD");
    add_option(cmd, "--to", to, "Journal: the last day (default: today or 31 December)")
        ->type_name("YYYY-MM-DD");
    add_option(cmd, "--key", key, "PAGES, DOCUMENT: the element's or document's key (3_)")
        ->type_name("K");
  }
  int run(Context& ctx) override;
  int run_documents(Context& ctx, const QString& name);
  int write(const QString& name, const ReportSource& rows, const ReportProperties& props,
            qsizetype count, const char* what);
};

// "3" or "3_": the key as stored.
QString key_of_text(const QString& text) {
  // "3" and " 3_ " both become "3_". Blank text stays empty instead of turning into "_", so
  // callers can test for a missing key before or after the call.
  QString k = text.trimmed();
  if (!k.isEmpty() && !k.endsWith(u'_')) k += u'_';
  return k;
}

// The name given here is also the one shown in the message, so PAGES and DOCUMENT, which pass a
// layout name, report that layout. The count and its noun serve only the message, which is printed
// after the file was written successfully.
int Report::write(const QString& name, const ReportSource& rows, const ReportProperties& props,
                  qsizetype count, const char* what) {
  const auto status = program_report_writer().write_pdf(name, rows, props, pdf);
  if (!status) return fail(QString::fromStdString(status.error().message));
  std::printf("ism-admin: %s written to %s (%lld %s)\n", qUtf8Printable(name), qUtf8Printable(pdf),
              static_cast<long long>(count), what);
  return 0;
}

// The order of the branches matters: PROJECT and PAGES need no year and are served before the year
// check, the others after it. The Journal has no test of its own and takes whatever falls through,
// so a name newly routed here needs a branch above it.
int Report::run_documents(Context& ctx, const QString& name) {
  const QString vessel = this->vessel.value_or(QString());
  // toInt() yields 0 for text that is not a number, so a missing year and one like "20x4" both end
  // at the range check further down.
  const int year = this->year ? this->year->trimmed().toInt() : 0;
  auto s = open_data_session(ctx);
  if (!s) return 1;
  DataEnv& env = *s->env;
  if (name == QLatin1String("PROJECT")) {
    if (base < 0 || base > 5) return fail(QStringLiteral("report: --base is 1..5"));
    if (section < 0 || section > 12) return fail(QStringLiteral("report: --section is 1..12"));
    // A section is counted within a base, so --section 3 alone is ambiguous. With neither option,
    // 0 and 0 go to project_report() and stand for all.
    if (section && !base) return fail(QStringLiteral("report: --section needs --base"));
    PrintBuffer print;
    // This fills the buffer, and it must be a statement of its own: inside the call to write(),
    // the order in which print.size() and this call are evaluated would not be fixed.
    const ReportProperties props = project_report(env, print, false, base, section);
    return write(name, print, props, print.size(), "rows");
  }
  if (name == QLatin1String("PAGES")) {
    // Here 0 is refused as well, since a template element is found only by base, section and key
    // together.
    if (base < 1 || base > 5 || section < 1 || section > 12 || key.trimmed().isEmpty())
      return fail(QStringLiteral("report: PAGES needs --base, --section and --key"));
    // pages_report() is given the section and key but not the base; the base reaches it through
    // the session's globals, so this must come first.
    env.g.dir_bas = env.g.base_dir(base);
    DocumentRenderer renderer(renderer_options_for(env.g.dir_tmp.trimmed()));
    const QString work =
        join_path(env.g.dir_tmp.trimmed(), QStringLiteral("P") + NAME_TMP(s->clock));
    PagesPrint pages = pages_report(env, renderer, section, key_of_text(key), work);
    // Removes the work directory on both the error return and the normal one. The return value is
    // computed before locals are destroyed, so the directory still exists while write() produces
    // the PDF.
    struct Cleanup {
      QString dir;
      ~Cleanup() { QDir(dir).removeRecursively(); }
    } cleanup{work};
    if (!pages.error.isEmpty()) return fail(QStringLiteral("report: ") + pages.error);
    return write(pages.layout, pages.rows, pages.props, pages.rows.size(), "pages");
  }
  if (year < kJournalFirstYear || year > 9999)
    return fail(QStringLiteral("report: --year YYYY is required"));
  if (name == QLatin1String("DOCUMENT")) {
    if (key.trimmed().isEmpty()) return fail(QStringLiteral("report: DOCUMENT needs --key"));
    // On board the branch is fixed and the name shown comes from the settings. In the office both
    // follow from --vessel, and an empty branch means the vessel is unknown.
    QString branch = QStringLiteral("VES_DATA");
    QString shown = env.g.SPR_city.trimmed();
    if (!env.g.is_ship) {
      shown = vessel.trimmed().toUpper();
      branch = vessel_branch(env, shown);
      if (branch.isEmpty())
        return fail(QStringLiteral("report: vessel %1 not found").arg(vessel.trimmed()));
    }
    // The branch goes into cur_year and the year itself into cur_year_fixt. first_page_report()
    // receives neither as an argument, so both must be set before the call.
    env.g.cur_year = branch;
    env.g.cur_year_fixt = QString::number(year);
    DocumentRenderer renderer(renderer_options_for(env.g.dir_tmp.trimmed()));
    const FirstPagePrint first = first_page_report(env, renderer, shown, key_of_text(key));
    if (!first.error.isEmpty()) return fail(QStringLiteral("report: ") + first.error);
    if (first.nothing)
      return fail(QStringLiteral("report: document %1 holds no picture or document; nothing "
                                 "is printed")
                      .arg(key.trimmed()));
    // The page has no rows: its content travels in the layout name and the properties, hence the
    // empty source and the fixed count of 1.
    const MemoryReportSource none;
    return write(first.layout, none, first.props, 1, "page");
  }
  if (name == QLatin1String("USERDOCS")) {
    if (month < 0 || month > 12) return fail(QStringLiteral("report: --month is 1..12"));
    if (!env.g.is_ship && vessel.trimmed().isEmpty())
      return fail(QStringLiteral("report: --vessel NAME is required in the office"));
    PrintBuffer print;
    ReportProperties props;
    // An empty string means success; otherwise it is the reason for the refusal. The rows and
    // properties come back through the last two arguments.
    const QString why = userdocs_report(env, vessel, year, month, print, props);
    if (!why.isEmpty()) return fail(QStringLiteral("report: ") + why);
    return write(name, print, props, print.size(), "rows");
  }
  // Journal
  QString branch;
  // In the office without --vessel the branch stays empty and the view settles on one itself. From
  // here on view.branch() is the one to use, not the local variable.
  if (!env.g.is_ship && !vessel.trimmed().isEmpty()) {
    branch = vessel_branch(env, vessel);
    if (branch.isEmpty())
      return fail(QStringLiteral("report: vessel %1 not found").arg(vessel.trimmed()));
  }
  JournalView view(env, branch);
  if (view.branch().isEmpty()) return fail(QStringLiteral("report: the office has no branch"));
  // Tested before loading so that a year without a journal gets a different message from a journal
  // that cannot be used.
  if (!file_exists(journal_path(env, view.branch(), year)))
    return fail(QStringLiteral("report: no journal of %1 in %2").arg(year).arg(view.branch()));
  if (!view.load_year(year, true))
    return fail(QStringLiteral("report: the journal of %1 cannot be used").arg(year));
  if (!user.trimmed().isEmpty()) {
    // The view filters by code, not by name, so the name must be translated first. An unknown name
    // is refused rather than passed on as an empty code, which is what stands for no user filter.
    const QString code = view.user_code_of(user);
    if (code.isEmpty())
      return fail(QStringLiteral("report: user %1 not found").arg(user.trimmed()));
    view.set_user(code);
  } else {
    view.set_user({});
  }
  if (!from.isEmpty() || !to.isEmpty()) {
    // A bound that was not given keeps the view's own value: with only --from 2024-03-01, the end
    // stays view.to(). Both are read before the setters below change the view. An impossible day
    // such as 2024-02-30 parses to an invalid date and is refused.
    const QDate f = from.isEmpty() ? view.from() : QDate::fromString(from, Qt::ISODate);
    const QDate t = to.isEmpty() ? view.to() : QDate::fromString(to, Qt::ISODate);
    if (!f.isValid() || !t.isValid())
      return fail(QStringLiteral("report: --from and --to are dates YYYY-MM-DD"));
    view.set_period(true);
    view.set_from(f);
    view.set_to(t);
  }
  // Asked after the user and period are set and before the rows are taken, so an error from any of
  // those steps stops the report.
  if (!view.error().isEmpty()) return fail(QStringLiteral("report: ") + view.error());
  const MemoryReportSource rows = view.report_rows();
  // The layout name is spelled in mixed case, unlike the upper-case name run() compares with.
  return write(QStringLiteral("Journal"), rows, view.report_properties(), rows.size(), "entries");
}

// Names are compared in upper case, so "journal" and "Journal" are the same report. The missing
// --pdf is refused before any installation is opened.
int Report::run(Context& ctx) {
  const QString name = report.trimmed().toUpper();
  if (pdf.isEmpty()) return fail(QStringLiteral("report: --pdf FILE is required"));
  if (name == QLatin1String("PROJECT") || name == QLatin1String("USERDOCS") ||
      name == QLatin1String("JOURNAL") || name == QLatin1String("PAGES") ||
      name == QLatin1String("DOCUMENT"))
    return run_documents(ctx, name);
  if (is_quality_report(name)) return quality_report(ctx, name, vessel, year, pdf);
  if (name != QLatin1String("ISMREM"))
    return fail(QStringLiteral("report: %1 cannot be made from the command line").arg(name));

  const QString root =
      ctx.installation.isEmpty() ? default_installation_root() : QDir::cleanPath(ctx.installation);
  // The program's start-up: the settings file (office, else board) and init_public, which
  // derives SPR_klas and the other directories exactly as the program does.
  Globals g;
  bool found = false;
  // is_ship must be set before the path is asked for, because settings_file_path() takes the
  // globals. The loop stops at the first file found, which leaves is_ship matching the settings
  // just read.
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
                  "a report as PDF: ISMREM, PROJECT, USERDOCS, Journal, PAGES, DOCUMENT, the "
                  "analysis of key areas, the register (see report --help)");

}  // namespace ism::admin
