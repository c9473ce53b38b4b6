// Internal parts of Table shared by its source files: the lock bytes, the open table's state
// (Table::Impl) and the few helpers that opening and packing both need. Not for use outside the
// table code.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "xbase/CodePage.h"
#include "xbase/DbfHeader.h"
#include "xbase/File.h"
#include "xbase/MemoFile.h"
#include "xbase/Table.h"

namespace xbase {

// Lock bytes of a table, far beyond any real file size. Shared opens hold a read lock on
// kOpenLock, exclusive opens a write lock. Record n is byte kRecordLockBase + n; the table
// lock covers the append byte and every record byte.
constexpr uint64_t kLockBase = 0x7F00000000000000ULL;
constexpr uint64_t kOpenLock = kLockBase;
constexpr uint64_t kAppendLock = kLockBase + 1;
constexpr uint64_t kRecordLockBase = kLockBase + 16;
constexpr uint64_t kTableLockLength = kRecordLockBase + (1ULL << 32) + 1 - kAppendLock;
constexpr size_t kReadAheadBytes = 64 * 1024;
constexpr size_t kAppendBufferBytes = 256 * 1024;

inline std::filesystem::path memo_path_for(const std::filesystem::path& dbf, MemoKind kind) {
  auto p = dbf;
  p.replace_extension(kind == MemoKind::Fpt ? ".fpt" : ".dbt");
  return p;
}

// Finishes a pack that died after its commit point (TablePack.cpp); every open calls it first.
Status finish_interrupted_pack(const std::filesystem::path& dbf);

struct Table::Impl {
  std::filesystem::path path;
  std::filesystem::path memo_path;
  OpenOptions options;
  std::unique_ptr<File> dbf;
  std::unique_ptr<MemoFile> memo;
  DbfHeader header;
  std::vector<FieldDescriptor> visible;
  std::vector<int> visible_index;  // visible -> header.fields
  const CodePage* cp = nullptr;
  bool exclusive = false;

  uint32_t count = 0;
  uint32_t recno = 1;
  bool eof = true, bof = true;
  std::string rec, old_rec, blank;
  bool dirty = false;
  bool is_new = false;  // appended, on_append not yet called
  bool wrote = false;

  // Exclusive opens collect appended records here before writing them in one go.
  uint32_t pending_first = 0;
  std::string pending;
  // Records read ahead for sequential moves.
  uint32_t ra_first = 0, ra_n = 0;
  std::string ra;

  std::set<uint32_t> locked;
  bool table_locked = false;
  uint32_t auto_lock = 0;

  bool show_deleted = false;
  std::function<bool(Table&)> filter;
  std::vector<IndexMaintainer*> maintainers;
  Order* order = nullptr;

  uint64_t rec_offset(uint32_t n) const {
    return header.header_length + static_cast<uint64_t>(n - 1) * header.record_length;
  }
  bool shared() const { return !exclusive; }
  uint32_t pending_count() const {
    return static_cast<uint32_t>(pending.size() / header.record_length);
  }
  bool in_pending(uint32_t n) const {
    return !pending.empty() && n >= pending_first && n < pending_first + pending_count();
  }
  bool nullflag(int bit) const {
    if (bit < 0 || header.nullflags_field < 0) return false;
    const auto& nf = header.fields[header.nullflags_field];
    return (static_cast<uint8_t>(rec[nf.offset + bit / 8]) >> (bit % 8)) & 1;
  }
  void set_nullflag(int bit, bool on) {
    if (bit < 0 || header.nullflags_field < 0) return;
    const auto& nf = header.fields[header.nullflags_field];
    auto& c = rec[nf.offset + bit / 8];
    const auto mask = static_cast<uint8_t>(1u << (bit % 8));
    c = static_cast<char>(on ? (static_cast<uint8_t>(c) | mask)
                             : (static_cast<uint8_t>(c) & ~mask));
  }

  Status refresh_count() {
    if (exclusive) return {};
    uint8_t b[4];
    XBASE_TRY(dbf->read_exact(4, b, 4, "table header"));
    uint32_t on_disk = get_le32(b);
    if (options.lenient && on_disk > count) {
      // The open cut a count beyond the file to the records present; keep it cut.
      auto size = dbf->size();
      if (!size) return size.error();
      const uint64_t room = *size > header.header_length ? *size - header.header_length : 0;
      on_disk = static_cast<uint32_t>(std::min<uint64_t>(on_disk, room / header.record_length));
    }
    if (on_disk != count) {
      count = on_disk;
      ra_n = 0;
    }
    return {};
  }

  Status write_count() {
    header.record_count = count;
    header.set_today();
    return dbf->write_at(1, header.encode_date_and_count());
  }

  Status commit_pending() {
    if (pending.empty()) return {};
    std::string bytes = std::move(pending);
    pending.clear();
    bytes.push_back(static_cast<char>(kEofByte));
    XBASE_TRY(dbf->write_at(rec_offset(pending_first), bytes));
    wrote = true;
    return write_count();
  }

  // The current record becomes the record at byte `at` of a buffer.
  void take_record(const std::string& from, size_t at) {
    const size_t rl = header.record_length;
    if (rec.size() != rl) rec.resize(rl);
    std::memcpy(rec.data(), from.data() + at, rl);
  }

  Status read_from_disk(uint32_t n, bool sequential) {
    if (in_pending(n)) {
      take_record(pending, static_cast<size_t>(n - pending_first) * header.record_length);
      return {};
    }
    const size_t rl = header.record_length;
    if ((sequential || exclusive) && ra_n > 0 && n >= ra_first && n < ra_first + ra_n) {
      take_record(ra, static_cast<size_t>(n - ra_first) * rl);
      return {};
    }
    if (sequential || exclusive) {
      uint32_t want = static_cast<uint32_t>(std::max<size_t>(1, kReadAheadBytes / rl));
      want = std::min(want, count - n + 1);
      // Appends still in the buffer are not in the file yet.
      if (!pending.empty() && n < pending_first) want = std::min(want, pending_first - n);
      ra.resize(static_cast<size_t>(want) * rl);
      XBASE_TRY(dbf->read_exact(rec_offset(n), ra.data(), ra.size(), "records"));
      ra_first = n;
      ra_n = want;
      take_record(ra, 0);
      return {};
    }
    rec.resize(rl);
    return dbf->read_exact(rec_offset(n), rec.data(), rl, "record");
  }

  // load(n, true) for a record in the read-ahead block, without the rest of the way; false
  // when it is not there.
  bool load_read_ahead(uint32_t n) {
    if (n - ra_first >= ra_n || n < 1 || n > count || in_pending(n)) return false;
    take_record(ra, static_cast<size_t>(n - ra_first) * header.record_length);
    recno = n;
    eof = false;
    bof = false;
    return true;
  }

  Status load(uint32_t n, bool sequential) {
    if (n < 1 || n > count) {
      recno = count + 1;
      rec = blank;
      old_rec = blank;
      eof = true;
      return {};
    }
    XBASE_TRY(read_from_disk(n, sequential));
    recno = n;
    eof = false;
    bof = false;
    return {};
  }

  Status notify_written() {
    for (auto* m : maintainers) {
      if (is_new)
        XBASE_TRY(m->on_append(recno, rec));
      else
        XBASE_TRY(m->on_change(recno, old_rec, rec));
    }
    is_new = false;
    return {};
  }

  Status notify_write_begin() {
    for (auto* m : maintainers) XBASE_TRY(m->on_write_begin());
    return {};
  }

  Status flush() {
    if (!dirty) return {};
    if (!maintainers.empty()) XBASE_TRY(notify_write_begin());
    if (in_pending(recno)) {
      std::memcpy(
          pending.data() + static_cast<size_t>(recno - pending_first) * header.record_length,
          rec.data(), rec.size());
    } else {
      XBASE_TRY(dbf->write_at(rec_offset(recno), rec));
      wrote = true;
      if (ra_n > 0 && recno >= ra_first && recno < ra_first + ra_n)
        std::memcpy(ra.data() + static_cast<size_t>(recno - ra_first) * header.record_length,
                    rec.data(), rec.size());
    }
    dirty = false;
    XBASE_TRY(notify_written());
    old_rec = rec;
    if (auto_lock != 0) {
      const uint32_t n = auto_lock;
      auto_lock = 0;
      if (!table_locked && locked.erase(n)) XBASE_TRY(dbf->unlock(kRecordLockBase + n, 1));
    }
    return {};
  }

  // Makes the current record writable: in a shared open it must be locked by us.
  Status ensure_writable() {
    if (options.read_only)
      return make_error(ErrorKind::Invalid, path.string() + " is open read-only");
    if (eof) return make_error(ErrorKind::Invalid, "there is no current record (end of file)");
    if (!exclusive && !table_locked && !locked.count(recno)) {
      XBASE_TRY(dbf->lock(kRecordLockBase + recno, 1, LockKind::Write, 0));
      locked.insert(recno);
      auto_lock = recno;
      // Another workstation may have changed the record since we read it.
      if (!dirty) XBASE_TRY(read_from_disk(recno, false));
    }
    // The record as it was before this change, for the index hooks.
    if (!dirty) old_rec = rec;
    return {};
  }

  // The visible field `index` when it exists and is not NULL: what the typed getters decode
  // straight from the record; nullptr sends them the long way.
  const FieldDescriptor* scan_field(int index) const {
    if (static_cast<size_t>(index) >= visible.size()) return nullptr;
    const FieldDescriptor& f = visible[static_cast<size_t>(index)];
    if (f.null_bit >= 0 && nullflag(f.null_bit)) return nullptr;
    return &f;
  }
  std::string_view stored(const FieldDescriptor& f) const {
    return std::string_view(rec.data() + f.offset, static_cast<size_t>(f.width));
  }

  bool visible_now(Table& self) {
    if (!show_deleted && rec[0] == static_cast<char>(kDeletedFlag)) return false;
    return !filter || filter(self);
  }
};

}  // namespace xbase
