// An active order of a table: navigation in index order instead of record order. The index
// engine implements it; Table::set_order() makes it drive top/bottom/skip. The order keeps its
// own cursor; the table asks it for record numbers and filters deleted/filtered records itself.
#pragma once

#include <cstdint>

#include "xbase/Result.h"

namespace xbase {

class Order {
 public:
  virtual ~Order() = default;

  // Each returns the record number at the new cursor position, or 0 when there is none
  // (before the first / after the last entry).
  virtual Result<uint32_t> first() = 0;
  virtual Result<uint32_t> last() = 0;
  virtual Result<uint32_t> next() = 0;
  virtual Result<uint32_t> previous() = 0;
  // The table was positioned directly (go to a record number, an append, a replace of the
  // current record): place the cursor on the entry of that record so that next()/previous()
  // continue from it. recno 0 = eof. A record with no entry (FOR filter) leaves the cursor
  // where the record's key would be.
  virtual Status sync(uint32_t recno) = 0;
};

}  // namespace xbase
