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

namespace ism {

inline constexpr const char* kUpgradeUserdocsText = "UPGRADE TABLE USERDOCS, WAIT,PLS...";

// Adds the columns an older USERDOCS lacks, in this order: doc_syst (character 1, without a
// wait text), condition (character 1), doc_numb (character 15), num_dp (numeric 2,0; every
// record then evaluates to 5). USERDOCS must not be open in the workspace (it is closed).
bool upgrade_userdocs(DataEnv& env, const QString& userdocs_path);

// First use of a year: when USERDOCS (open under its alias) is empty, the folders of the
// previous year's file of the branch are appended, else those of the following year's; when
// it is still empty, the root folder "1_" named after the vessel.
bool seed_year(DataEnv& env, const QString& branch, int year, const QString& vessel);

// The special folders of an operative file (USERDOCS open under its alias): incoming,
// outgoing and documents under control; on board also the office documents folder with its
// subfolders. Missing ones are appended with the next free keys.
bool ensure_special_folders(DataEnv& env, bool on_board);

}  // namespace ism
