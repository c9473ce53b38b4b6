// The forms due and overdue ("Чек-Листы, требующие оперативного заполнения"): for each template
// element that is a form (periodicity n5 1..16) and each vessel, the last document made from it,
// the count made this year and the day it is next due.
//
// The rule (due_verdict) is a pure function of the facts of one form and the day looked at:
//  - last: the date of the last document made from the element (kod_head) over the current
//    and the previous year's USERDOCS, counting only documents dated on or before the day; a
//    form never filled in those two years takes 1 January of the day's year as its last date;
//  - next = last + the periodicity's norm in days (aTempl_when); overdue when next is before
//    the day, due when it falls within the horizon (the horizon's last day included), ahead
//    otherwise; a periodicity with norm 0 ("by event") has no next date and the state event;
//  - plan_min = floor(inyear_min x day of the year / days in the year); a form filled fewer
//    times this year than that is flagged, whatever its state.
// Deleted records and the copies in the outgoing folder are not documents of the vessel.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "data/DataEnv.h"
#include "documents/OperativeCommands.h"

namespace ism {

inline constexpr int kDueHorizonDays = 7;

enum class DueState { Overdue, Due, Ahead, Event };

// "overdue", "due", "ahead", "event".
QString due_state_name(DueState state);
std::optional<DueState> due_state_from_name(const QString& name);

// What is known of one form of one vessel.
struct DueFacts {
  int norm_days = 0;          // 0: by event
  std::optional<QDate> last;  // last document dated on or before the day, this year or last
  int count = 0;              // documents of this year dated on or before the day
  int inyear_min = 0;
};

struct DueVerdict {
  DueState state = DueState::Event;
  QDate last;  // the last date the rule used (1 January for a form never filled); invalid for
               // an event form never filled
  QDate next;  // invalid for an event form
  int days_overdue = 0;  // > 0 only when overdue
  int plan_min = 0;
  bool flagged = false;
};

// REQUIRES: day valid, horizon >= 0.
DueVerdict due_verdict(const DueFacts& facts, const QDate& day, int horizon = kDueHorizonDays);

// A vessel (or office department) and its branch directory.
struct DueVessel {
  QString name;
  QString branch;
};

// One row: a form of one vessel.
struct DueForm {
  QString vessel;
  QString branch;
  int base = 0;     // 1..5
  int section = 0;  // 1..12
  QString section_title;
  QString key;       // prj_key, trimmed
  QString full_key;  // prj_kod + prj_key as USERDOCS' kod_head holds it
  QString name;
  int periodicity = 0;       // n5
  QString periodicity_name;  // the adverb form of aTempl_when
  int inyear_min = 0;
  int count = 0;
  QString last_key;  // doc_key of this year's last document; empty when none
  DueVerdict verdict;
};

struct DueRequest {
  std::vector<DueVessel> vessels;
  QDate day;
  int horizon = kDueHorizonDays;
};

struct DueResult {
  std::vector<DueForm> forms;  // per vessel in the request's order; then base, section, tree
  QString error;               // a table that cannot be read; forms is then empty
};

// Reads HEAD of the five bases once and the two years' USERDOCS of each vessel (a missing year
// file is a year without documents). dir_bas is as before afterwards.
DueResult collect_due_forms(DataEnv& env, const DueRequest& request);

// "New document" on a row: the document made at once from the form's template in the vessel's
// file of the day's year, as the documents window's command makes it with the header dialog
// saved unchanged; it goes beside this year's last document of the form, else into the root
// folder. Messages (no template, no year file) go through the prompter. dir_bas is as before.
CommandResult new_due_document(DataEnv& env, const DueForm& form, const QDate& day);

// The vessels the office looks at: the departments of the vessels reference that are not
// hidden, in name order. On board: the installation's own vessel in "VES_DATA".
std::vector<DueVessel> due_vessels(DataEnv& env);

}  // namespace ism
