// The user action journal: one row per action (when, which user, what), kept in the table
// USERJOUR of a branch's year directory (SPR_user \ branch \ year, the same directory as that
// year's USERDOCS). Recording is a setting: SPR_jour "YES" records, anything else (an older
// settings file that lacks it) records nothing.
//
// TO_JOUR never fails the action it records: it asks nothing, waits at most a few seconds for
// another workstation's append lock, and when the row cannot be written it says so once per
// session (Globals::jour_fault_shown) and returns. The journal's year is the year of the
// moment recorded, so that a year's journal holds that year's actions whatever working year
// the user had chosen; a missing year directory of the branch is made from the year template
// (an archived year is never touched). Nothing is ever written outside a branch directory.
//
// Texts: an English verb phrase, then what it concerns, as the documents window writes
// "Replace Document " + name. The usual ones:
//   "Login"                               "New Document " + name
//   "Edit Document " + name               "Rename " + old + " -> " + new
//   "Delete Document " + name             "Delete Folder " + name
//   "New Folder " + name                  "Move Document " + name + " -> " + folder
//   "Copy Document " + name + " -> " ...  "Import " + package or file
//   "Clear Incoming"                      "Replace Image " / "Replace Document " + name
//   "Edit Template " + element            "Delete Template " + element
//   "Edit Reference " + book + ": " + record, "Delete Reference " + book + ": " + record
// A text longer than the field (j_comm, 100 characters) is cut to it.
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "data/DataEnv.h"
#include "xbase/Result.h"

namespace ism {

// Records one action of the logged-in user (user_code) at the clock's now. `branch` is the
// branch directory the action concerns ("VES_DATA", "BR_00002"); empty: journal_branch(env).
// Does nothing while SPR_jour is not "YES" or when no branch can be found.
void TO_JOUR(DataEnv& env, const QString& action, const QString& branch = QString());

// The same for callers that hold no DataEnv (the frame's login).
void TO_JOUR(Globals& g, Prompter& prompter, const Clock& clock, const QString& action,
             const QString& branch = QString());

// True when the setting asks for recording (SPR_jour "YES", without regard to case or blanks).
bool journal_on(const Globals& g);

// The branch whose journal holds the session's actions: on board "VES_DATA"; in the office
// the branch chosen in the documents window (cur_year while it holds a branch directory),
// otherwise the first branch of the departments table that is not hidden. Empty when the
// office has no branch.
QString journal_branch(DataEnv& env);

// The journal file of a branch and year (it need not exist):
// SPR_user \ branch \ year \ userjour.dbf, found without regard to case.
QString journal_path(const DataEnv& env, const QString& branch, int year);

// One journal row as the viewer and the report read it.
struct JournalRow {
  QDateTime when;
  QString user_code;  // 4 characters, as stored
  QString text;       // trimmed
};

// Which rows are read: those of one user (empty: everybody's) from `from` to `to` inclusive
// (an invalid end leaves that side open).
struct JournalFilter {
  QString user_code;
  QDateTime from;
  QDateTime to;
};

// The rows of a journal file that pass the filter, in the order of j_dt (ties in record
// order). A missing file has no rows; an unreadable one is an error.
xbase::Result<std::vector<JournalRow>> read_journal(const QString& path,
                                                    const JournalFilter& filter = {});

}  // namespace ism
