// The operative store: USERDOCS of one branch and year, in SPR_user \ branch \ year. While the
// documents window is open cur_year holds the branch directory and cur_year_fixt the year, and
// every operative table is opened with the year path cur_year \ cur_year_fixt.
#pragma once

#include <QString>

#include "data/DataEnv.h"

namespace ism {

// The branch directory on board.
inline constexpr const char* kShipBranch = "VES_DATA";

// cur_year \ cur_year_fixt: the relative path the opener resolves operative tables with.
QString operative_year_path(const Globals& g);

// newkey("USER"): the key after the largest key of USERDOCS of the current branch and year
// (deleted records not counted); empty when the file cannot be opened.
QString newkey_user(DataEnv& env);

inline constexpr const char* kUpgradeUserdocsText = "UPGRADE TABLE USERDOCS, WAIT,PLS...";

// Adds the columns an older USERDOCS lacks, in this order: doc_syst (character 1, without a
// wait text), condition (character 1), doc_numb (character 15), num_dp (numeric 2,0; every
// record then evaluates to 5). USERDOCS must not be open in the workspace (it is closed).
// OperativeFile::open runs it when it opens a year's USERDOCS.
bool upgrade_userdocs(DataEnv& env, const QString& userdocs_path);

}  // namespace ism
