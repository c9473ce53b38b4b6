// An order of a table's records by the stored bytes of some of its fields, for reports that
// print a table (or the print buffer) sorted by a column while the table has no index tag for
// it. The key of a record is the concatenation of the fields' stored bytes (memo kinds: the
// memo's data), compared byte by byte, equal keys in record order: the order an ascending tag
// with the key expression field1+field2+... gives under MACHINE collation.
//
// The order is a snapshot: records appended or changed after build() are not placed anew; build
// a new order after changing the table. Deleted records stay in the order; the table passes
// over them itself (Table::set_order).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xbase/Order.h"
#include "xbase/Table.h"

namespace ism {

class ReportSortOrder final : public xbase::Order {
 public:
  // Reads every record's key. REQUIRES: the field indexes exist in table. The table's current
  // record is left where the build ended; set the order and go to the top afterwards.
  static xbase::Result<std::unique_ptr<ReportSortOrder>> build(xbase::Table& table,
                                                               const std::vector<int>& fields);

  // Record numbers in order.
  const std::vector<uint32_t>& recnos() const { return recnos_; }

  xbase::Result<uint32_t> first() override;
  xbase::Result<uint32_t> last() override;
  xbase::Result<uint32_t> next() override;
  xbase::Result<uint32_t> previous() override;
  xbase::Status sync(uint32_t recno) override;

 private:
  explicit ReportSortOrder(std::vector<uint32_t> recnos);
  uint32_t at(int64_t pos) const;

  std::vector<uint32_t> recnos_;
  std::vector<int64_t> position_of_;  // by recno: index in recnos_
  int64_t pos_ = -1;                  // -1 before the first, size() after the last
};

}  // namespace ism
