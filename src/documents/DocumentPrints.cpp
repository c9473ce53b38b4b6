#include "documents/DocumentPrints.h"

#include "documents/OperativeSide.h"
#include "documents/TemplateList.h"
#include "platform/Paths.h"

namespace ism {

ReportProperties document_print_properties(const Globals& g, const Clock& clock) {
  ReportProperties props;
  props.company = g.SPR_comp.trimmed();
  props.printed_at = clock.now();
  return props;
}

ReportProperties project_report(DataEnv& env, PrintBuffer& print, bool english, int base,
                                int section) {
  print_tree(env, print, english, base, section);
  return document_print_properties(env.g, env.clock);
}

QString userdocs_heading(const QString& vessel, int year) {
  return QStringLiteral(" [ ") + vessel + QStringLiteral(" ] ") +
         QString::number(year).rightJustified(4, u'0');
}

QString userdocs_report(DataEnv& env, const QString& vessel, int year, int month,
                        PrintBuffer& print, ReportProperties& props) {
  const QString kept_year = env.g.cur_year, kept_fixt = env.g.cur_year_fixt;
  struct Restore {
    Globals& g;
    QString year, fixt;
    ~Restore() {
      g.cur_year = year;
      g.cur_year_fixt = fixt;
    }
  } restore{env.g, kept_year, kept_fixt};

  OperativeHooks hooks;
  // A report reads what is there: a year without documents is not made for it.
  hooks.year_check = [&env] {
    const QString dir = join_path(join_path(trim_right(env.g.SPR_user), env.g.cur_year.trimmed()),
                                  env.g.cur_year_fixt.trimmed());
    return file_exists(join_path(dir, QStringLiteral("userdocs.dbf")));
  };
  OperativeSide side(env, hooks);
  env.g.cur_year_fixt = QString::number(year);
  side.open();
  if (!env.g.is_ship) side.storclas(vessel);
  if (!side.has_branch()) return QStringLiteral("vessel %1 not found").arg(vessel.trimmed());
  if (side.working_year() != year || !hooks.year_check())
    return QStringLiteral("%1 has no documents of %2").arg(side.mves()).arg(year);
  if (month >= 1 && month <= 12) side.set_month_entry(month + 1);
  print.zap_print_rp();
  side.refresh_oleuser({}, QStringLiteral("PRINT"), &print);
  props = document_print_properties(env.g, env.clock);
  props.print_zag = userdocs_heading(side.mves(), year);
  return {};
}

}  // namespace ism
