// The print buffer of the printing windows: a list of rows, each of a kind ("DIR", "ZAG",
// "LEVEL1".."LEVEL9", "TOTAL") with text columns, that a window fills and a report layout prints.
//
// A row is started with new_pnam(kind) and its text columns are filled in order by
// new_plist(texts): the first text goes to `text`, then `num_pg`, `zag`, `amo`, `text1` ..
// `text10` (plist_columns()). Every row gets the running number `nm` in the order it was added;
// the rows are read in that order unless set_order() names another column (the journal orders
// by `text1`). Rows can be removed again (a section heading whose elements all were left out).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/ReportSource.h"

namespace ism {

class PrintBuffer final : public ReportSource {
 public:
  // The columns new_plist fills, in order.
  static const QStringList& plist_columns();

  // Removes every row (`zap_print_rp`).
  void zap_print_rp();
  // Starts a new row of the kind (cut to the width of `id`, 11); it becomes the current row.
  // `width` is the width the kind is padded to, as the callers pass it (10 or 20).
  void new_pnam(const QString& kind, int width = 10);
  // Fills the current row's text columns in the order of plist_columns(); extra texts beyond
  // the last column are ignored. Without a current row a row of kind "LEVEL1" is started.
  void new_plist(const QStringList& texts);

  // The current row's number `nm` (1-based); 0 when the buffer is empty.
  int nm() const { return current_; }
  // Reads and writes a column of row `nm`; a row that does not exist reads empty and is not
  // written.
  QString value(int nm, const QString& column) const;
  void replace(int nm, const QString& column, const QString& value);
  // Removes row `nm` (its number is not given out again).
  void remove(int nm);

  // Orders the rows by a column (compared as text, ties in `nm` order); "nm" or empty restores
  // the order of adding.
  void set_order(const QString& column);
  const QString& order() const { return order_; }

  // ReportSource: the rows that are not removed, in the current order.
  qsizetype size() const override;
  ReportRow row(qsizetype index) const override;

 private:
  struct Line {
    int nm = 0;
    bool removed = false;
    ReportRow row;
  };
  Line* find(int nm);
  const Line* find(int nm) const;
  void rebuild_view() const;

  std::vector<Line> lines_;  // by nm - 1
  int current_ = 0;
  QString order_;
  mutable std::vector<int> view_;  // nm of the visible rows in order
  mutable bool view_valid_ = false;
};

}  // namespace ism
