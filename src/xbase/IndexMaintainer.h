// The hook through which a table keeps its indexes current. The index engine implements it
// and attaches it to a Table; the table calls it after each change is on disk.
#pragma once

#include <cstdint>
#include <string_view>

#include "xbase/Result.h"

namespace xbase {

class IndexMaintainer {
 public:
  virtual ~IndexMaintainer() = default;

  // The table is about to change its files (before the first byte of an append, a record
  // write, a pack or a zap reaches them). An error refuses the change.
  virtual Status on_write_begin() { return {}; }

  // A record was appended (its bytes as written, delete flag included). recno counts from 1.
  virtual Status on_append(uint32_t recno, std::string_view record) = 0;
  // A record's bytes changed (fields or the delete flag). Both views are whole records.
  virtual Status on_change(uint32_t recno, std::string_view old_record,
                           std::string_view new_record) = 0;
  // Pack removed deleted records and renumbered the rest: every tag must be rebuilt.
  virtual Status on_pack() = 0;
  // Zap removed every record.
  virtual Status on_zap() = 0;
};

}  // namespace xbase
