// The print buffer of the printing windows (`print_bas`): rows, each of a kind ("DIR", "ZAG",
// "LEVEL1".."LEVEL9", "TOTAL") with text columns, that a window fills and a report layout prints.
//
// A row is started with new_pnam(kind) and its text columns are filled in order by
// new_plist(texts): the first text goes to `text`, then `num_pg`, `zag`, `amo`, `text1` ..
// `text10` (plist_columns()). Every row gets the running number `nm` in the order it was added;
// the rows are read in that order unless set_order() names another column (the journal orders
// by `text1`). Rows can be removed again (a section heading whose elements all were left out).
//
// Two kinds of storage behind one API:
//  - create_table(): the program's buffer, a temporary table file with the structure of
//    table_structure() (character columns cut to their widths, `num_pg` a number, the long
//    texts `text`, `textm1`, `textm2` and the chart data `nina` in memo fields). The table is
//    open exclusively while the buffer lives; the buffer removes its files when destroyed.
//    Character columns read back without their padding. Orders compare the stored bytes.
//  - the default constructor: rows in memory with any columns, for tests and small reports.
// The mutators keep the API of the document (no result); the first failure of the table is
// kept in status() and later writes are still tried.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "reports/ReportSource.h"
#include "xbase/Field.h"
#include "xbase/Result.h"

namespace ism {

class PrintBufferStore;

class PrintBuffer final : public ReportSource {
 public:
  // Rows in memory.
  PrintBuffer();
  // The buffer as a new table at path (the caller makes the name unique: "P" + NAME_TMP in
  // dir_tmp). Fails with ErrorKind::Exists when the file is there already.
  static xbase::Result<PrintBuffer> create_table(const QString& path);
  // The table's structure.
  static const std::vector<xbase::FieldSpec>& table_structure();

  ~PrintBuffer() override;
  PrintBuffer(PrintBuffer&&) noexcept;
  PrintBuffer& operator=(PrintBuffer&&) noexcept;

  // The columns new_plist fills, in order.
  static const QStringList& plist_columns();

  // The table file (`file_p`); empty for rows in memory.
  QString file_p() const;
  // Ok, or the first failure of the table since the buffer was made or emptied.
  const xbase::Status& status() const { return status_; }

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

  // Orders the rows by a column (ties in `nm` order); "nm" or empty restores the order of
  // adding.
  void set_order(const QString& column);
  const QString& order() const { return order_; }

  // ReportSource: the rows that are not removed, in the current order.
  qsizetype size() const override;
  ReportRow row(qsizetype index) const override;

 private:
  explicit PrintBuffer(std::unique_ptr<PrintBufferStore> store);
  void note(xbase::Status status) const;
  void rebuild_view() const;

  std::unique_ptr<PrintBufferStore> store_;
  int current_ = 0;
  QString order_;
  mutable xbase::Status status_;
  mutable std::vector<int> view_;  // nm of the visible rows in order
  mutable bool view_valid_ = false;
};

}  // namespace ism
