// Repair of a document tree: the template tree of a base (HEAD, every section) or the
// operative tree of one branch and year (USERDOCS). Blank and repeated keys get the next free
// key, records without a parent go to the top (HEAD) or under the root folder (USERDOCS),
// missing parents are recreated as folders and parent cycles are broken by moving the member
// whose parent key is not smaller than its own key to the top. USERDOCS also gets its root
// folder and its system folders back.
//
// The table is opened exclusively before its index file is touched: while another workstation
// has it open the repair is refused with the open error and nothing changes. Holding the table
// alone also means no record lock is ever waited for. The index file is rebuilt from the
// catalogue's tags once the records are mended.
#pragma once

#include <QString>

#include "data/DataEnv.h"

namespace ism {

struct TreeRepairCounts {
  int empty_keys = 0;
  int duplicate_keys = 0;
  int empty_parents = 0;
  int folder_keys = 0;     // root, missing or cyclic parents
  int system_folders = 0;  // USERDOCS only
  // Renumbered duplicates whose key other records named as their parent: those records stay
  // with the first record of the key.
  int duplicates_with_children = 0;

  bool any() const {
    return empty_keys + duplicate_keys + empty_parents + folder_keys + system_folders > 0;
  }
};

enum class TreeRepairOutcome {
  Done,     // repaired, or nothing to repair
  Missing,  // the table does not exist
  Refused,  // the table could not be opened alone (in use elsewhere, unreadable)
  Failed,   // a write failed; the message says which
};

struct TreeRepairResult {
  TreeRepairOutcome outcome = TreeRepairOutcome::Done;
  TreeRepairCounts counts;
  QString message;  // what the user was shown
};

// The final message: one counted line per defect kind, then the completion line; or the
// no-errors line.
QString tree_repair_message(const TreeRepairCounts& counts);

// The file the repair works on: base directory + "HEAD.DBF", or the year's USERDOCS.DBF.
QString head_repair_path(const QString& base_dir);
QString userdocs_repair_path(const DataEnv& env, const QString& branch, const QString& year);

// Repairs HEAD of the base directory. The progress goes to env.reindex when set, else to the
// prompter. Shows the final message (or the refusal) through the prompter.
TreeRepairResult repair_head(DataEnv& env, const QString& base_dir);

// Repairs USERDOCS of branch and year. root_note is the caption of a recreated root folder (the
// ship's name, or "Документы Подразделения" on board); on board the office folders are restored
// as well (env.g.is_ship).
TreeRepairResult repair_userdocs(DataEnv& env, const QString& branch, const QString& year,
                                 const QString& root_note);

}  // namespace ism
