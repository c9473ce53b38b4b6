// `TMP_STAT`, the analysis window's work table: a table file in dir_tmp named "O" + NAME_TMP,
// open exclusively while the window lives and removed with its index file when it closes.
// Each START refills it from the collected records and reads them back in the order of its tag
// kod_ism, so the reports print what the table holds.
//
//   kod_ism C 4 | kod_head C 14 | name_head C 130 | importance N 3 | qty_min N 5 | qty_max N 5 |
//   qty_norma N 5 | qty_fact N 7 | qty_notes C 30 | average_dp N 6.3 | qty_err C 30
//   tags: kod_ism (kod_ism), kod_head (kod_head + kod_ism)
//
// The counters are wider than those of the older table (3 digits), which cut plans above 999
// and years with more than 999 documents of one form.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "data/DataEnv.h"
#include "platform/Clock.h"
#include "quality/KeyAreaAnalysis.h"
#include "settings/Globals.h"
#include "xbase/Result.h"

namespace xbase {
class Table;
}

namespace ism {

class TmpStatTable {
 public:
  // A new table in dir_tmp; two made within the same hundredth of a second get the following
  // free names.
  static xbase::Result<std::unique_ptr<TmpStatTable>> create(const Globals& g, const Clock& clock);
  ~TmpStatTable();
  TmpStatTable(const TmpStatTable&) = delete;
  TmpStatTable& operator=(const TmpStatTable&) = delete;

  const QString& path() const { return path_; }
  // Empties the table, appends the records, builds the index and replaces `records` with the
  // table's records in kod_ism order.
  xbase::Status refill(std::vector<TmpStatRecord>& records);

 private:
  TmpStatTable(QString path, std::unique_ptr<xbase::Table> table);
  QString path_;
  std::unique_ptr<xbase::Table> table_;
};

// START: collects the records (collect_analysis) and passes them through the table, so that the
// result holds the table's records in its order. A failure of the table is an error message.
AnalysisResult start_analysis(DataEnv& env, const AnalysisRequest& request, TmpStatTable& table);

}  // namespace ism
