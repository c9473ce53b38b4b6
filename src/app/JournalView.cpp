/*
 * Holds what the journal window shows: a year, a period, a user and the rows that match them. A
 * change to the filter ends in apply_filter, which reads the journal again. load_year has to
 * succeed first, since no journal is read while year_ is 0. The user list is read once, in the
 * constructor, and serves to turn codes into names and back.
 */
#include "app/JournalView.h"

#include "data/Years.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {

JournalView::JournalView(DataEnv& env, QString branch)
    : env_(env), branch_(branch.trimmed().isEmpty() ? journal_branch(env) : branch.trimmed()) {
  read_users();
}

void JournalView::read_users() {
  const auto path =
      find_path(join_path(trim_right(env_.g.SPR_klas), QStringLiteral("userlist.dbf")));
  // Without a user list the map stays empty and the journal can still be shown.
  if (!path) return;
  xbase::OpenOptions options;
  options.read_only = true;
  options.wait_seconds = 5;
  auto opened = xbase::Table::open(path->toStdString(), options);
  if (!opened) return;
  xbase::Table& t = **opened;
  const int f_name = t.field_index("us_name"), f_code = t.field_index("us_code");
  if (f_name < 0 || f_code < 0) return;
  for (auto st = t.top(); st.ok() && !t.eof(); st = t.skip()) {
    auto name = t.get_string(f_name);
    auto code = t.get_string(f_code);
    if (name && code && !t.deleted())
      users_.insert(QString::fromStdString(*code).trimmed(),
                    QString::fromStdString(*name).trimmed());
  }
}

void JournalView::open() {
  user_code_ = env_.g.user_code.trimmed();
  period_ = false;
  // Forced, because the user and period were just reset and the rows must be read again even for
  // the year already shown.
  load_year(env_.clock.today().year(), true);
}

int JournalView::year_maximum() const { return env_.clock.today().year(); }

bool JournalView::load_year(int year, bool force) {
  if (year < kJournalFirstYear || year > year_maximum()) return false;
  if (year == year_ && !force) return true;
  if (branch_.isEmpty()) return false;
  // The year check of the documents window, on the branch's year directory.
  const QString kept = env_.g.cur_year_fixt;
  // NEW_YEAR is given the name of the setting that holds the year, so the year is put there for
  // the call and the former one restored whether the answer is yes or no.
  env_.g.cur_year_fixt = QString::number(year);
  const bool usable = NEW_YEAR(env_, false, QStringLiteral("cur_year_fixt"), u'\\' + branch_);
  env_.g.cur_year_fixt = kept;
  if (!usable) return false;
  year_ = year;
  // The dates are reset even with the period on, and before the filter runs, so that a new year is
  // not read with the old year's dates.
  period_defaults();
  apply_filter();
  return true;
}

void JournalView::period_defaults() {
  from_ = QDate(year_, 1, 1);
  const QDate today = env_.clock.today();
  // With today in 2024, the shown year 2023 ends on 31 December and 2024 ends today.
  to_ = year_ == today.year() ? today : QDate(year_, 12, 31);
}

void JournalView::set_period(bool on) {
  period_ = on;
  if (!on) period_defaults();
  apply_filter();
}

void JournalView::set_from(const QDate& d) {
  if (!period_ || !d.isValid()) return;
  from_ = d;
  apply_filter();
}

void JournalView::set_to(const QDate& d) {
  if (!period_ || !d.isValid()) return;
  to_ = d;
  apply_filter();
}

void JournalView::set_user(const QString& code) {
  user_code_ = code.trimmed();
  apply_filter();
}

QString JournalView::user_name(const QString& code) const { return users_.value(code.trimmed()); }

QString JournalView::user_code_of(const QString& name) const {
  const QString wanted = name.trimmed().toUpper();
  // Codes are visited in ascending order, so the lowest code wins when two users share a name.
  for (auto it = users_.begin(); it != users_.end(); ++it)
    if (it.value().toUpper() == wanted) return it.key();
  return {};
}

void JournalView::apply_filter() {
  // Cleared first, so a failed read leaves an empty list and an error, not the rows of the
  // previous filter.
  rows_.clear();
  error_.clear();
  if (year_ == 0) return;
  JournalFilter f;
  f.user_code = user_code_;
  f.from = QDateTime(from_, QTime(0, 0));
  f.to = QDateTime(to_, QTime(23, 59, 59, 999));
  auto read = read_journal(journal_path(env_, branch_, year_), f);
  if (!read) {
    error_ = QString::fromStdString(read.error().message);
    return;
  }
  rows_ = std::move(*read);
}

MemoryReportSource JournalView::report_rows() const {
  MemoryReportSource out;
  for (const JournalRow& r : rows_) {
    // A code that is not in the user list gives an empty name, and the code itself is printed
    // instead.
    const QString name = user_name(r.user_code);
    out.add(
        ReportRow{{QStringLiteral("id"), QStringLiteral("LEVEL1")},
                  {QStringLiteral("text1"), r.when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))},
                  {QStringLiteral("zag"), name.isEmpty() ? r.user_code.trimmed() : name},
                  {QStringLiteral("text"), r.text}});
  }
  return out;
}

ReportProperties JournalView::report_properties() const {
  ReportProperties p;
  p.company = env_.g.SPR_comp.trimmed();
  p.printed_at = env_.clock.now();
  const QString fmt = QStringLiteral("dd.MM.yyyy hh:mm:ss");
  p.print_zag = QStringLiteral("Журнал от ") + QDateTime(from_, QTime(0, 0)).toString(fmt) +
                QStringLiteral(" до ") + QDateTime(to_, QTime(23, 59, 59)).toString(fmt);
  return p;
}

}  // namespace ism
