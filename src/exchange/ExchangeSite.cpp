/*
 * Gives an exchange its surroundings: a workspace and data environment of its own, the paths of
 * one vessel's data, thinned-out progress reports and the optional callbacks into the window. The
 * path methods build on each other, from branch and year to the year's directory and the test for
 * its documents table. Two free functions scan the vessel reference read-only and answer a table
 * that cannot be opened with an empty result.
 */
#include "exchange/ExchangeSite.h"

#include <algorithm>

#include "data/Opener.h"
#include "data/TableState.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {

// ws_ and pause_ are declared before env_ in the class, so they are already constructed when env_
// receives them; keep that order.
ExchangeSite::ExchangeSite(Globals& g, Prompter& prompter, const Clock& clock, QString vessel,
                           QString branch, ExchangeHooks hooks)
    : env_{g, ws_, prompter, clock, pause_, nullptr},
      vessel_(vessel.trimmed()),
      branch_(branch.trimmed()),
      hooks_(std::move(hooks)) {}

QString ExchangeSite::current_year() const { return QString::number(today().year()); }

QDate ExchangeSite::today() const { return env_.clock.now().date(); }

QString ExchangeSite::vessel_dir() const {
  return resolve_path(join_path(env_.g.SPR_soft.trimmed(), branch_));
}

QString ExchangeSite::year_path(const QString& year) const { return branch_ + u'\\' + year; }

QString ExchangeSite::year_dir(const QString& year) const {
  return table_dir(env_, DirKind::Year, year_path(year));
}

bool ExchangeSite::has_year(const QString& year) const {
  return file_exists(join_path(year_dir(year), QStringLiteral("userdocs.dbf")));
}

bool ExchangeSite::progress(double fraction, const QString& text) {
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
  // A held-back step still returns true, which tells the caller to carry on. After 10, a 12 is
  // held back and a 15 is passed on; an 8 is passed on too, so work that starts again from a lower
  // value shows at once.
  if (percent != 100 && shown_percent_ >= 0 && percent < shown_percent_ + 5 &&
      percent >= shown_percent_)
    return true;
  shown_percent_ = percent;
  return env_.prompter.progress(fraction, text);
}

void ExchangeSite::close_view() const {
  if (hooks_.close_view) hooks_.close_view();
}

void ExchangeSite::refresh(const QString& key) const {
  if (hooks_.refresh_oleuser) hooks_.refresh_oleuser(key);
}

QStringList office_vessels(DataEnv& env) {
  QStringList out;
  const CatalogueEntry* entry = catalogue::find(QStringLiteral("VESSEL"));
  if (!entry) return out;
  xbase::OpenOptions o;
  o.read_only = true;
  auto t = xbase::Table::open(table_path(env, *entry, {}).toStdString(), o);
  if (!t) return out;
  const int name = (*t)->field_index("shipname");
  // Without a shipname field the index is negative and the loop body never runs, so the list stays
  // empty.
  for (auto st = (*t)->top(); name >= 0 && st.ok() && !(*t)->eof(); st = (*t)->skip())
    if (auto n = (*t)->get_string(name)) out << QString::fromStdString(*n).trimmed();
  return out;
}

QString office_vessel_branch(DataEnv& env, const QString& vessel) {
  const CatalogueEntry* entry = catalogue::find(QStringLiteral("VESSEL"));
  if (!entry) return {};
  const QString path = table_path(env, *entry, {});
  xbase::OpenOptions o;
  o.read_only = true;
  auto t = xbase::Table::open(path.toStdString(), o);
  if (!t) return {};
  xbase::Table& table = **t;
  const int name = table.field_index("shipname");
  const int dir = table.field_index("dir_br");
  if (name < 0 || dir < 0) return {};
  const QString wanted = vessel.trimmed().toUpper();
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip()) {
    auto n = table.get_string(name);
    // Letter case and outer blanks do not count, and the first matching record decides.
    if (n && QString::fromStdString(*n).trimmed().toUpper() == wanted) {
      auto d = table.get_string(dir);
      return d ? QString::fromStdString(*d).trimmed() : QString();
    }
  }
  return {};
}

}  // namespace ism
