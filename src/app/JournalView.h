// The journal viewer `jour` without its widgets: the journal of one branch and year filtered by
// user and period, and what its print buttons hand to the report "Journal". The window shows
// what this object holds and hands every user action to one of its methods; ism-admin's
// "report Journal" drives the same object.
//
// The period: with the check box off the dates are 1 January of the shown year and today (the
// current year) or 31 December, and cannot be edited; with it on both dates can be edited and
// the filter follows them. Rows pass from the "ОТ" date at 00:00 to the "ДО" date at 23:59:59.
#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <vector>

#include "data/DataEnv.h"
#include "data/UserJournal.h"
#include "reports/ReportProperties.h"
#include "reports/ReportSource.h"

namespace ism {

inline constexpr int kJournalFirstYear = 1992;

class JournalView {
 public:
  // branch: the branch whose journal is shown; empty: journal_branch(env).
  explicit JournalView(DataEnv& env, QString branch = {});

  // Opening: the current user, the current year with the period off; loads the year.
  void open();

  const QString& branch() const { return branch_; }

  // --- Year ------------------------------------------------------------------------------
  // Loads the journal of year (kJournalFirstYear .. the current year) of the branch when it
  // differs from the shown one (or `force`): the year directory is checked as the documents
  // window checks it (an archived year is refused with its message; a missing one is made
  // after the question). False, keeping the shown year, when refused.
  bool load_year(int year, bool force = false);
  int year() const { return year_; }
  int year_maximum() const;

  // --- Period ----------------------------------------------------------------------------
  void set_period(bool on);
  bool period() const { return period_; }
  // With the period on: a new date, and the filter follows. Ignored while it is off.
  void set_from(const QDate& d);
  void set_to(const QDate& d);
  const QDate& from() const { return from_; }
  const QDate& to() const { return to_; }

  // --- User ------------------------------------------------------------------------------
  // The user of the filter by code; empty: every user.
  void set_user(const QString& code);
  const QString& user_code() const { return user_code_; }
  // The name of a user code from the user list ("" when it is not there).
  QString user_name(const QString& code) const;
  // Every user of the list: code (trimmed) -> name.
  const QMap<QString, QString>& users() const { return users_; }
  // The code of a user name; empty when there is no such user.
  QString user_code_of(const QString& name) const;

  // --- Rows ------------------------------------------------------------------------------
  const std::vector<JournalRow>& rows() const { return rows_; }
  // Why the shown year's journal could not be read (empty when it could).
  const QString& error() const { return error_; }

  // --- Printing ("Journal") --------------------------------------------------------------
  // One row per entry: text1 the date and time, zag the user's name, text the action.
  MemoryReportSource report_rows() const;
  // print_zag "Журнал от " + from + " до " + to, both as date-time texts.
  ReportProperties report_properties() const;

 private:
  void apply_filter();
  void period_defaults();
  void read_users();

  DataEnv& env_;
  QString branch_;
  int year_ = 0;
  bool period_ = false;
  QDate from_, to_;
  QString user_code_;
  QMap<QString, QString> users_;  // code (trimmed) -> name
  std::vector<JournalRow> rows_;
  QString error_;
};

}  // namespace ism
