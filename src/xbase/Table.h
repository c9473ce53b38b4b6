// A dBASE-family table file (DBF) with its memo file (FPT, or DBT for reading).
//
// Contract:
//  - Text crosses the API in UTF-8 and is stored in the table's code page (CodePage.h); raw
//    stored bytes are available for keys (field_bytes, record_bytes).
//  - The current record is held in a buffer. replace()/set_deleted() change the buffer; the
//    record is written when the table moves, unlocks, flushes or closes, memo blocks before
//    the record that points to them, record bytes before the header's record count.
//  - Shared opens exclude exclusive opens of other processes and vice versa (OFD locks, also
//    between two opens in one process). In a shared open a record must be locked (lock_record
//    or lock_table) to be written; replace() on an unlocked record takes the lock once, without
//    waiting, and drops it when the record is written.
//  - Nothing read is trusted across a lock boundary: taking a lock re-reads the record, the
//    record count is re-read before appending and before moving past the known end, and
//    go/top/bottom read the disk again.
//  - Deleted records are hidden from top/bottom/skip unless show_deleted(true); go() reaches
//    any record.
//  - lock waits: wait_seconds > 0 retries for that long, 0 tries once; failure is
//    ErrorKind::InUse.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/Field.h"
#include "xbase/IndexMaintainer.h"
#include "xbase/Order.h"
#include "xbase/Result.h"
#include "xbase/Value.h"

namespace xbase {

class CodePage;
class File;
class MemoFile;

enum class OpenMode { Shared, Exclusive };

struct CreateOptions {
  uint8_t codepage_mark = 0xC9;  // 1251
  bool dbase3 = false;           // dBASE III layout (0x03/0x83 + DBT) instead of Visual FoxPro
  bool overwrite = false;        // replace an existing file instead of failing with Exists
};

struct OpenOptions {
  OpenMode mode = OpenMode::Shared;
  double wait_seconds = 0;          // retry time for the open lock; 0 = one attempt
  bool read_only = false;           // open the files read-only (no writes at all)
  int codepage = 0;                 // code page for tables whose mark is 0 (0 = 1251)
  bool allow_missing_memo = false;  // open without the memo file; memo reads then fail
  // Open a damaged table as far as it reads: a record count beyond the file is cut to the
  // records present, a missing memo file is allowed. For checks and repairs.
  bool lenient = false;
};

struct TableInfo {
  uint8_t version = 0;               // byte 0
  int year = 0, month = 0, day = 0;  // last update
  uint32_t record_count = 0;         // as in the header
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint8_t table_flags = 0;    // byte 28
  uint8_t codepage_mark = 0;  // byte 29
  int codepage = 0;           // the code page in use
  bool vfp = false;
  int memo_block_size = 0;    // 0 = no memo file
  int nullflags_offset = -1;  // record offset of the hidden _NullFlags column, -1 = none
};

class Table {
 public:
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Creates an empty table (and its memo file when a field needs one).
  static Status create(const std::filesystem::path& path, const std::vector<FieldSpec>& fields,
                       const CreateOptions& options = {});
  static Result<std::unique_ptr<Table>> open(const std::filesystem::path& path,
                                             const OpenOptions& options = {});
  // Writes what is pending and releases every lock. Also done by the destructor.
  Status close();

  const std::filesystem::path& path() const;
  const std::filesystem::path& memo_path() const;  // empty when the table has no memo
  TableInfo info() const;
  bool exclusive() const;
  const CodePage& codepage() const;

  // Fields visible to callers (the hidden _NullFlags column is not among them).
  const std::vector<FieldDescriptor>& fields() const;
  // Case-insensitive lookup; -1 when there is no such field.
  int field_index(std::string_view name) const;

  // Record count as now on disk (re-read in shared opens).
  Result<uint32_t> record_count();
  uint32_t recno() const;  // current record; record_count()+1 at eof (1 on an empty table)
  bool eof() const;
  bool bof() const;

  // Navigation. top/bottom/skip follow the active order when one is set and skip records
  // that are deleted (unless shown) or rejected by the filter.
  Status go(uint32_t recno);  // 1..count; count+1 = eof
  Status top();
  Status bottom();
  Status skip(int64_t n = 1);
  void show_deleted(bool show);
  bool showing_deleted() const;
  // A row filter: records for which it returns false are passed over by top/bottom/skip.
  void set_filter(std::function<bool(Table&)> filter);

  // The current record.
  bool deleted() const;
  std::string_view record_bytes() const;          // whole record, delete flag at byte 0
  std::string_view field_bytes(int index) const;  // stored bytes (memo: the block pointer)
  bool is_null(int index) const;
  Result<Value> get(int index);
  Result<std::string> get_string(int index);  // C V M: UTF-8 text, right blanks kept for C
  // The same into `out`, reusing its capacity (full scans decode without allocating).
  Status get_string(int index, std::string& out);
  Result<std::string> get_bytes(int index);  // stored bytes; memo kinds: the memo's data
  Result<double> get_number(int index);      // N F B Y I
  Result<Date> get_date(int index);
  Result<DateTime> get_datetime(int index);
  Result<bool> get_logical(int index);

  // Changes to the current record (see the contract above).
  Status replace(int index, const Value& value);
  Status replace_bytes(int index, std::string_view stored);  // raw bytes / memo data, no conversion
  Status set_null(int index);
  Status set_deleted(bool deleted);
  Status flush();
  // flush() and the appends an exclusive open still buffers: everything is in the file.
  Status commit();

  // Appends a blank record under the append lock and makes it current.
  Status append_blank(double wait_seconds = 0);

  // Locks. The current record for lock_record(); recno 0 = current.
  Status lock_record(uint32_t recno = 0, double wait_seconds = 0);
  Status unlock_record(uint32_t recno = 0);
  bool record_locked(uint32_t recno = 0) const;
  Status lock_table(double wait_seconds = 0);
  Status unlock_all();

  // Whole-table operations; REQUIRE an exclusive open.
  Status pack();  // removes deleted records, compacts the memo file
  Status zap();
  // Sets or clears the structural-index flag (byte 28, 0x01).
  Status set_structural_index_flag(bool on);
  // Sets the binary flag (no code-page translation) of a memo field in the header of a Visual
  // FoxPro table. REQUIRES: opened exclusively for writing. Blocks written afterwards are marked
  // as raw bytes; the blocks already stored are left as they are.
  Status mark_memo_binary(int index);
  bool structural_index_flag() const;

  // Reads record recno's bytes without moving (bulk index builds).
  Status read_record(uint32_t recno, std::string& out);
  // Reads n consecutive records from `first` in one go into `out` (n * record length bytes),
  // each as read_record() would return it. For bulk index builds.
  Status read_records(uint32_t first, uint32_t n, std::string& out);

  // Index hooks. The table does not own them.
  void attach_index(IndexMaintainer* maintainer);
  void detach_index(IndexMaintainer* maintainer);
  void set_order(Order* order);  // nullptr = record order
  Order* order() const;

 private:
  struct Impl;
  explicit Table(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d_;
};

// Creates an empty table with the structure (and code page) of an open one.
Status copy_structure(Table& from, const std::filesystem::path& to, bool overwrite = false);
// Appends every record of `from` (deleted ones when `include_deleted`) to `to`, matching
// fields by name; values are converted between the two code pages.
Status copy_records(Table& from, Table& to, bool include_deleted = false);
// Adds fields to an existing table, keeping all records (rewrites the files; the table must
// not be open anywhere else).
Status add_fields(const std::filesystem::path& path, const std::vector<FieldSpec>& fields);

}  // namespace xbase
