// What the reindex window runs: the index files of whole groups of tables rebuilt and their
// deleted records removed, or, for a branch, every operative table repaired by copying it
// record by record first (rep_table) and its index rebuilt without packing.
//
// "Руководства": the shared references of SPR_klas (FIND_KEY, FIND_DOC, SHIPFILE, USERLIST and
// the key-area tables ISM_REM, ISM_TYP), then HEAD, DOCUM* and TEMPLAT* of the five bases.
// A branch: the references in SPR_soft\branch\CLASS, then USERDOCS, USERBMP, USERJOUR, NONCONF
// and PERSON of every year directory the branch has, newest first.
//
// Every table is tested alone (an exclusive open) before it is touched. While another
// workstation holds it, "Waiting File ..." is shown; Esc, or a wait longer than
// ask_after_seconds, asks whether to go on waiting, skip the table or stop the run.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "data/DataEnv.h"

namespace ism {

// An entry of the source list: the manuals (empty branch) or one branch.
struct ReindexSource {
  QString caption;  // "Руководства", a ship's name, or "Документы Подразделения" on board
  QString branch;   // dir_br; empty for the manuals
};

// The source list of the reindex and tree repair windows: "Руководства" first, then on board
// "Документы Подразделения" (VES_DATA), in the office every vessel with a branch directory, in
// the vessels reference's record order.
std::vector<ReindexSource> reindex_sources(DataEnv& env);

struct ReindexRequest {
  bool classes = true;  // the references (SPR_klas, or the branch's CLASS)
  bool bases = true;    // manuals only: the five bases
  QString branch;       // empty: the manuals
  bool repair = false;  // branch only: rep_table before each index is rebuilt
  int from_year = 0;    // branch only: the years from this one on; 0 = every year
  double ask_after_seconds = 10;
  // Polled between tables and between waits; true stops the run.
  std::function<bool()> cancelled;
};

enum class ReindexOutcome { Complete, Cancelled };

struct ReindexReport {
  ReindexOutcome outcome = ReindexOutcome::Complete;
  QStringList processed;  // table files, in the order done
  QStringList skipped;    // in use elsewhere or unreadable, skipped by the user's choice
  QStringList repaired;   // replaced by their repaired copies
};

// The years a branch has, newest first: directories named by four digits that hold tables.
QStringList branch_years(const DataEnv& env, const QString& branch);

// Runs the request. Shows "Reindex Is Complete" at the end (also after a repair). The
// globals it changes on the way (dir_bas, SPR_klas) are put back.
ReindexReport run_reindex(DataEnv& env, const ReindexRequest& request);

// The texts of the run.
QString reindex_complete_message();                    // "Reindex Is Complete"
QString reindex_cancelled_message();                   // the run was stopped
QString reindex_locked_question(const QString& path);  // wait, skip or stop

}  // namespace ism
