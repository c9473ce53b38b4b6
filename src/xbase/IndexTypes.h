// The shapes the index side of the engine shares with tables: how a record is laid out, one
// record's stored bytes, and a way to visit every record. A table fills these in; key
// expressions and CDX tags read records only through them, so they never depend on how the
// DBF file is read or locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "xbase/Result.h"

namespace xbase {

// One field of a record. `offset` counts from the start of the record buffer, whose byte 0 is
// the delete flag, so the first field normally has offset 1.
struct FieldLayout {
  std::string name;  // as stored (case is ignored when expressions look it up)
  char type = 'C';   // descriptor letter: C N F D T L M G I B Y ...
  uint32_t offset = 0;
  uint16_t width = 0;
  uint8_t decimals = 0;
};

// The stored bytes of one whole record (delete flag included) and its 1-based number.
// The bytes belong to the caller and stay valid only for the duration of the call they are
// passed to.
struct RecordView {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint32_t recno = 0;

  bool deleted() const { return size > 0 && data[0] == '*'; }
};

// Every record of a table, by number (1..record_count()). Builds and checks read a table only
// through this.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual uint32_t record_count() = 0;
  // The view stays valid until the next call.
  virtual Result<RecordView> record(uint32_t recno) = 0;
};

}  // namespace xbase
