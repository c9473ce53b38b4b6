// The working year of the operative side: the spinner's range and the check of a branch's year
// directory (create it from the new-year template, or refuse it when it has been archived).
#pragma once

#include <QDate>
#include <QString>

namespace ism {

struct Globals;
class Prompter;

inline constexpr int kFirstYear = 1992;

// The spinner's range: 1992 up to five years after the current one.
inline int year_minimum() { return kFirstYear; }
inline int year_maximum(const QDate& today) { return today.year() + 5; }

// The year directory of a branch: SPR_user \ branch \ year.
QString operative_year_dir(const Globals& g, const QString& branch, const QString& year);

// The year check for branch `cur_year` and year `cur_year_fixt`: true when the directory holds
// "userdocs.dbf"; refused with the archive message when it holds ".sub" files; otherwise the
// user is asked before the directory is made from SPR_soft \ "new_year". Without a branch
// nothing is checked or created and the answer is false.
bool operative_year_check(const Globals& g, Prompter& prompter);

}  // namespace ism
