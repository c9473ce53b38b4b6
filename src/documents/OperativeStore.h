// The operative store: USERDOCS of one branch and year, in SPR_user \ branch \ year. While the
// documents window is open cur_year holds the branch directory and cur_year_fixt the year, and
// every operative table is opened with the year path cur_year \ cur_year_fixt.
#pragma once

#include "data/DataEnv.h"

#include <QString>

namespace ism {

// The branch directory on board.
inline constexpr const char* kShipBranch = "VES_DATA";

// cur_year \ cur_year_fixt: the relative path the opener resolves operative tables with.
QString operative_year_path(const Globals& g);

// newkey("USER"): the key after the largest key of USERDOCS of the current branch and year
// (deleted records not counted); empty when the file cannot be opened.
QString newkey_user(DataEnv& env);

}  // namespace ism
