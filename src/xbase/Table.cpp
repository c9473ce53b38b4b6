// A table's header and records: create and open, navigation in record or index order, reading
// and changing fields, appends and the index hooks. Locks: TableLock.cpp; pack and zap:
// TablePack.cpp; table-to-table copies: TableCopy.cpp.
#include "xbase/Table.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

#include "xbase/CodePage.h"
#include "xbase/DbfHeader.h"
#include "xbase/FieldCodec.h"
#include "xbase/File.h"
#include "xbase/MemoFile.h"
#include "xbase/TableParts.h"

namespace xbase {
namespace {

// The append lock is held only for the few writes of an append.
constexpr double kAppendWaitMinimum = 10;

// Folds ASCII letters only; bytes of national alphabets must match exactly.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Matches the expected memo name without regard to case; an empty path means there is none.
std::filesystem::path find_memo(const std::filesystem::path& dbf, MemoKind kind) {
  const auto wanted = memo_path_for(dbf, kind);
  return find_file_nocase(dbf.parent_path(), wanted.filename().string());
}

}  // namespace

Table::Table(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
// A failure to write the last changes is dropped here. Callers that need to know of it call
// close() themselves first; the second call then does nothing.
Table::~Table() { (void)close(); }

// The header is built before the file is touched, so bad field definitions leave nothing behind.
// Without the overwrite option an existing table makes the open fail before its memo file is
// reached.
Status Table::create(const std::filesystem::path& path, const std::vector<FieldSpec>& fields,
                     const CreateOptions& options) {
  auto header = DbfHeader::build(fields, options.dbase3, options.codepage_mark);
  if (!header) return header.error();
  auto file =
      File::open(path, options.overwrite ? File::Mode::CreateTruncate : File::Mode::CreateNew);
  if (!file) return file.error();
  std::string bytes = header->encode();
  bytes.push_back(static_cast<char>(kEofByte));
  if (header->has_memo_fields())
    XBASE_TRY(MemoFile::create(memo_path_for(path, header->memo_kind()), header->memo_kind()));
  XBASE_TRY((*file)->write_at(0, bytes));
  return {};
}

// Builds the whole state in a local Impl and hands it to a Table only at the end, so an early
// return closes what was opened. The lock comes before the header is read, and the header before
// the memo, whose kind it determines.
Result<std::unique_ptr<Table>> Table::open(const std::filesystem::path& given,
                                           const OpenOptions& options) {
  auto d = std::make_unique<Impl>();
  d->options = options;
  d->exclusive = options.mode == OpenMode::Exclusive;
  d->path = given;
  if (!std::filesystem::exists(d->path)) {
    auto found = find_file_nocase(given.parent_path(), given.filename().string());
    if (found.empty()) return make_error(ErrorKind::NotFound, given.string() + " not found");
    d->path = found;
  }
  if (d->exclusive && options.read_only)
    return make_error(ErrorKind::Invalid, "an exclusive open needs write access");

  XBASE_TRY(finish_interrupted_pack(d->path));

  // Take the open lock; a pack or upgrade by another process may have replaced the file
  // while we waited, so the lock only counts when the path still names our file.
  for (int attempt = 0;; ++attempt) {
    auto file =
        File::open(d->path, options.read_only ? File::Mode::ReadOnly : File::Mode::ReadWrite);
    if (!file) return file.error();
    auto st = (*file)->lock(kOpenLock, 1, d->exclusive ? LockKind::Write : LockKind::Read,
                            options.wait_seconds);
    // Only a lock held by someone else gets the friendlier message; other errors pass unchanged.
    if (!st.ok()) {
      Error e = st.error();
      if (e.kind == ErrorKind::InUse)
        e.message = "File " + d->path.string() + " is in use by another";
      return e;
    }
    if ((*file)->same_file_as_path()) {
      d->dbf = std::move(*file);
      break;
    }
    // A file replaced during the wait is dropped with its lock at the end of the pass, and the
    // path is opened anew. The limit keeps a constantly replaced table from holding the caller
    // forever.
    if (attempt > 20)
      return make_error(ErrorKind::InUse, "File " + d->path.string() + " keeps being replaced");
  }

  // Two reads: the fixed prefix tells how long the header is, then the whole header is read. Both
  // strings are cut to what was really read, so the decoder sees a short file as short.
  std::string prefix(kDbfPrefixSize, '\0');
  auto got = d->dbf->read_at(0, prefix.data(), prefix.size());
  if (!got) return got.error();
  prefix.resize(*got);
  auto hl = DbfHeader::header_length_of(prefix);
  if (!hl) return Error{hl.error().kind, d->path.string() + ": " + hl.error().message};
  std::string hbytes(*hl, '\0');
  got = d->dbf->read_at(0, hbytes.data(), hbytes.size());
  if (!got) return got.error();
  hbytes.resize(*got);
  auto header = DbfHeader::decode(hbytes);
  if (!header) return Error{header.error().kind, d->path.string() + ": " + header.error().message};
  d->header = std::move(*header);
  auto size = d->dbf->size();
  if (!size) return size.error();
  // Whole records the file has room for: 1000 bytes with a header of 296 and records of 50 leave
  // 704, so 14. A trailing end-of-file byte does not count, and a file shorter than its header
  // gives 0 instead of wrapping.
  const uint64_t room = *size > d->header.header_length ? *size - d->header.header_length : 0;
  const uint64_t fits = room / d->header.record_length;
  if (d->header.record_count > fits) {
    if (!options.lenient)
      return make_error(ErrorKind::Corrupt, d->path.string() + ": the header counts " +
                                                std::to_string(d->header.record_count) +
                                                " records but the file holds " +
                                                std::to_string(fits));
    // In lenient mode the count is cut to the records that are there; the header on disk is not
    // changed here.
    d->header.record_count = static_cast<uint32_t>(fits);
  }
  d->count = d->header.record_count;

  int cpn = CodePage::from_mark(d->header.codepage_mark);
  // The table's own mark wins, then the caller's choice, then 1251.
  if (cpn == 0) cpn = options.codepage != 0 ? options.codepage : 1251;
  d->cp = &CodePage::get(cpn);

  if (d->header.has_memo_fields()) {
    const auto memo = find_memo(d->path, d->header.memo_kind());
    // When a missing memo file is tolerated, d->memo stays null; records with empty memos still
    // read, others fail in get_bytes().
    if (memo.empty()) {
      if (!options.allow_missing_memo && !options.lenient)
        return make_error(ErrorKind::NotFound,
                          "memo file " + memo_path_for(d->path, d->header.memo_kind()).string() +
                              " of " + d->path.string() + " is missing");
    } else {
      auto m = MemoFile::open(memo, d->header.memo_kind(), !options.read_only);
      if (!m) return m.error();
      d->memo = std::move(*m);
      d->memo_path = memo;
    }
  }
  for (size_t i = 0; i < d->header.fields.size(); ++i) {
    // Fields of type '0' hold internal flags and are hidden from callers. The public field number
    // therefore counts visible fields only, and visible_index leads back to the position in the
    // header.
    if (static_cast<char>(d->header.fields[i].type) == '0') continue;
    d->visible.push_back(d->header.fields[i]);
    d->visible_index.push_back(static_cast<int>(i));
  }
  // Template for appended records. Byte 0 stays a space, the mark of a live record, and each field
  // gets the blank form of its type.
  d->blank.assign(d->header.record_length, ' ');
  for (const auto& f : d->header.fields) {
    const std::string b = blank_field(f);
    std::memcpy(d->blank.data() + f.offset, b.data(), b.size());
  }
  std::unique_ptr<Table> table(new Table(std::move(d)));
  XBASE_TRY(table->top());
  return table;
}

// May be called repeatedly: once dbf is gone it returns at once. The current record is flushed
// before the pending appends, since it may be one of them. The first error is returned, but locks
// and files are released in any case.
Status Table::close() {
  if (!d_ || !d_->dbf) return {};
  Status result = d_->flush();
  if (result.ok()) result = d_->commit_pending();
  if (result.ok() && d_->wrote) {
    if (d_->exclusive) {
      result = d_->write_count();
    } else {
      // Only the date: the count on disk may already include other workstations' appends.
      d_->header.set_today();
      // The three bytes from offset 1 are year, month and day; the count begins at offset 4 and is
      // left out.
      result = d_->dbf->write_at(1, d_->header.encode_date_and_count().substr(0, 3));
    }
  }
  (void)unlock_all();
  d_->memo.reset();
  d_->dbf.reset();
  return result;
}

const std::filesystem::path& Table::path() const { return d_->path; }
const std::filesystem::path& Table::memo_path() const { return d_->memo_path; }
bool Table::exclusive() const { return d_->exclusive; }
const CodePage& Table::codepage() const { return *d_->cp; }
const std::vector<FieldDescriptor>& Table::fields() const { return d_->visible; }

TableInfo Table::info() const {
  TableInfo i;
  const auto& h = d_->header;
  i.version = h.version;
  // Header years are one byte in two conventions: 24 gives 2024, 99 gives 1999 and 124, counted
  // from 1900, gives 2024 as well. From 200 up the number is passed on as stored.
  i.year = h.year < 80 ? 2000 + h.year : (h.year < 200 ? 1900 + h.year : h.year);
  i.month = h.month;
  i.day = h.day;
  // The count in memory, which includes buffered appends; unlike record_count() this does not look
  // at the file again.
  i.record_count = d_->count;
  i.header_length = h.header_length;
  i.record_length = h.record_length;
  i.table_flags = h.table_flags;
  i.codepage_mark = h.codepage_mark;
  i.codepage = d_->cp->number();
  i.vfp = h.vfp();
  i.memo_block_size = d_->memo ? static_cast<int>(d_->memo->block_size()) : 0;
  if (h.nullflags_field >= 0)
    i.nullflags_offset = static_cast<int>(h.fields[h.nullflags_field].offset);
  return i;
}

// The position among the visible fields, or -1. The search is linear, so loops over records should
// look a name up once and keep the number.
int Table::field_index(std::string_view name) const {
  for (size_t i = 0; i < d_->visible.size(); ++i)
    if (iequals(d_->visible[i].name, name)) return static_cast<int>(i);
  return -1;
}

Result<uint32_t> Table::record_count() {
  XBASE_TRY(d_->refresh_count());
  return d_->count;
}

uint32_t Table::recno() const { return d_->recno; }
bool Table::eof() const { return d_->eof; }
bool Table::bof() const { return d_->bof; }
void Table::show_deleted(bool show) { d_->show_deleted = show; }
bool Table::showing_deleted() const { return d_->show_deleted; }
// The current record stays where it is, even if the new filter would hide it.
void Table::set_filter(std::function<bool(Table&)> filter) { d_->filter = std::move(filter); }

// Goes to a record whether or not it is deleted or filtered out. With 10 records, 11 is accepted
// and means eof; 0 and 12 are errors. The count is read again only when n lies beyond the known
// one, as another process may have appended.
Status Table::go(uint32_t n) {
  XBASE_TRY(d_->flush());
  if (n > d_->count) XBASE_TRY(d_->refresh_count());
  if (n == 0 || n > d_->count + 1)
    return make_error(ErrorKind::NotFound,
                      "record " + std::to_string(n) + " does not exist in " + d_->path.string());
  // In shared use the read-ahead is dropped, so that a direct move reads the record afresh; in
  // exclusive use nobody else can have changed it.
  d_->ra_n = d_->exclusive ? d_->ra_n : 0;
  XBASE_TRY(d_->load(n, false));
  d_->bof = false;
  if (d_->order) XBASE_TRY(d_->order->sync(d_->eof ? 0 : n));
  return {};
}

// Walks from the first entry or record until one passes the deleted and filter tests, so a strict
// filter can cost a pass over the whole table. With none visible both eof and bof are set.
Status Table::top() {
  XBASE_TRY(d_->flush());
  XBASE_TRY(d_->refresh_count());
  if (!d_->exclusive) d_->ra_n = 0;
  if (d_->order) {
    auto r = d_->order->first();
    for (;;) {
      if (!r) return r.error();
      if (*r == 0) break;
      // Index order jumps about in the file, so nothing is read ahead; the loop in record order
      // below asks for it.
      XBASE_TRY(d_->load(*r, false));
      if (d_->visible_now(*this)) return {};
      r = d_->order->next();
    }
  } else {
    for (uint32_t n = 1; n <= d_->count; ++n) {
      XBASE_TRY(d_->load(n, true));
      if (d_->visible_now(*this)) return {};
    }
  }
  XBASE_TRY(d_->load(0, false));
  d_->bof = true;
  return {};
}

// The mirror of top(), walking backwards. An empty table skips the loop, because the unsigned n
// starts at 0, and ends with eof and bof set like top().
Status Table::bottom() {
  XBASE_TRY(d_->flush());
  XBASE_TRY(d_->refresh_count());
  if (!d_->exclusive) d_->ra_n = 0;
  if (d_->order) {
    auto r = d_->order->last();
    for (;;) {
      if (!r) return r.error();
      if (*r == 0) break;
      XBASE_TRY(d_->load(*r, false));
      if (d_->visible_now(*this)) return {};
      r = d_->order->previous();
    }
  } else {
    for (uint32_t n = d_->count; n >= 1; --n) {
      XBASE_TRY(d_->load(n, false));
      if (d_->visible_now(*this)) return {};
    }
  }
  XBASE_TRY(d_->load(0, false));
  d_->bof = true;
  return {};
}

// Moves n visible records forward or, when n is negative, back; hidden ones do not count. Running
// off either end is no error: the remaining steps are dropped and eof or bof tells. From record 8
// of 10 visible ones, skip(5) passes 9 and 10 and ends at eof.
Status Table::skip(int64_t n) {
  if (d_->dirty) XBASE_TRY(d_->flush());
  for (; n > 0; --n) {
    if (d_->eof) {
      d_->bof = false;
      return {};
    }
    bool found = false;
    if (d_->order) {
      for (auto r = d_->order->next();; r = d_->order->next()) {
        if (!r) return r.error();
        if (*r == 0) break;
        XBASE_TRY(d_->load(*r, false));
        if (d_->visible_now(*this)) {
          found = true;
          break;
        }
      }
    } else {
      for (uint32_t next = d_->recno + 1;; ++next) {
        // At the known end the count is read once more, so a scan also meets records that other
        // processes appended meanwhile.
        if (next > d_->count) {
          XBASE_TRY(d_->refresh_count());
          if (next > d_->count) break;
        }
        if (!d_->load_read_ahead(next)) XBASE_TRY(d_->load(next, true));
        if (d_->visible_now(*this)) {
          found = true;
          break;
        }
      }
    }
    if (!found) {
      XBASE_TRY(d_->load(0, false));
      // Puts the index cursor behind the last entry too, so that a later step back starts from
      // there.
      if (d_->order) XBASE_TRY(d_->order->sync(0));
      return {};
    }
  }
  for (; n < 0; ++n) {
    const uint32_t start = d_->recno;
    const bool was_eof = d_->eof;
    bool found = false;
    if (d_->order) {
      // From eof the cursor must stand behind the last entry for previous() to return the last
      // one.
      if (was_eof) XBASE_TRY(d_->order->sync(0));
      for (auto r = d_->order->previous();; r = d_->order->previous()) {
        if (!r) return r.error();
        if (*r == 0) break;
        XBASE_TRY(d_->load(*r, false));
        if (d_->visible_now(*this)) {
          found = true;
          break;
        }
      }
    } else {
      // The cap makes eof start at the last record: with 10 records, recno 11 gives 10, and recno
      // 5 gives 4. From record 1 the start is 0 and the loop does not run.
      for (uint32_t prev = std::min(start, d_->count + 1) - 1; prev >= 1; --prev) {
        XBASE_TRY(d_->load(prev, false));
        if (d_->visible_now(*this)) {
          found = true;
          break;
        }
      }
    }
    if (!found) {
      // Before the first record: stay on the first visible one with bof set.
      if (was_eof) {
        // Nothing visible lies before eof, so there is no first record to stand on, and eof stays
        // set together with bof.
        XBASE_TRY(d_->load(0, false));
      } else {
        XBASE_TRY(top());
      }
      d_->bof = true;
      return {};
    }
  }
  return {};
}

bool Table::deleted() const { return !d_->eof && d_->rec[0] == static_cast<char>(kDeletedFlag); }
// A view of the record buffer, including changes not yet flushed; it holds only until the buffer
// changes or the table moves.
std::string_view Table::record_bytes() const { return d_->rec; }

// The stored bytes as a view into the record buffer, under the same limit as record_bytes(). For a
// memo field they are the block pointer, not the text. A bad index gives an empty view.
std::string_view Table::field_bytes(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= d_->visible.size()) return {};
  const auto& f = d_->visible[index];
  return std::string_view(d_->rec).substr(f.offset, static_cast<size_t>(f.width));
}

bool Table::is_null(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= d_->visible.size()) return false;
  return d_->nullflag(d_->visible[index].null_bit);
}

namespace {
Error no_field(int index) {
  return make_error(ErrorKind::NotFound, "no field number " + std::to_string(index));
}
}  // namespace

// The field's raw content without code page conversion, memos resolved to their data. Block 0 is
// answered before the memo file is asked for, so empty memos work without one.
Result<std::string> Table::get_bytes(int index) {
  if (index < 0 || static_cast<size_t>(index) >= d_->visible.size()) return no_field(index);
  const auto& f = d_->visible[index];
  const auto stored = field_bytes(index);
  if (!f.is_memo()) return std::string(stored);
  auto block = decode_memo_pointer(f, stored);
  if (!block) return block.error();
  if (*block == 0) return std::string();
  if (!d_->memo)
    return make_error(ErrorKind::NotFound, "memo file of " + d_->path.string() + " is missing");
  return d_->memo->read(*block);
}

// NULL is tested first, because a NULL field's bytes are merely blanks and would decode as an
// ordinary empty value. Text memos come back as UTF-8; binary memos and other memo types as raw
// bytes.
Result<Value> Table::get(int index) {
  if (index < 0 || static_cast<size_t>(index) >= d_->visible.size()) return no_field(index);
  const auto& f = d_->visible[index];
  if (is_null(index)) return Value{Null{}};
  if (f.is_memo()) {
    auto data = get_bytes(index);
    if (!data) return data.error();
    if (f.type == FieldType::Memo && !f.binary()) return Value{d_->cp->to_utf8(*data)};
    return Value{Bytes{std::move(*data)}};
  }
  return decode_field(f, field_bytes(index), *d_->cp, d_->nullflag(f.varlen_bit));
}

// Plain character fields are converted directly, without the detour through a Value. NULL reads as
// an empty string; a number, date or logical is an error, not formatted as text.
Result<std::string> Table::get_string(int index) {
  if (index >= 0 && static_cast<size_t>(index) < d_->visible.size()) {
    const auto& f = d_->visible[index];
    if (f.type == FieldType::Character && !f.binary() && !is_null(index))
      return d_->cp->to_utf8(field_bytes(index));
  }
  auto v = get(index);
  if (!v) return v.error();
  if (auto* s = std::get_if<std::string>(&*v)) return std::move(*s);
  if (auto* b = std::get_if<Bytes>(&*v)) return std::move(b->data);
  if (std::holds_alternative<Null>(*v)) return std::string();
  return make_error(ErrorKind::Invalid, "field " + d_->visible[index].name + " is not text");
}

// For scans: the result goes into the caller's string, whose memory can be reused from record to
// record. What scan_field() turns down takes the general path, and out is left alone if that
// fails.
Status Table::get_string(int index, std::string& out) {
  if (const FieldDescriptor* f = d_->scan_field(index)) {
    if (f->type == FieldType::Character && !f->binary()) {
      d_->cp->to_utf8(d_->stored(*f), out);
      return {};
    }
  }
  auto s = get_string(index);
  if (!s) return s.error();
  out = std::move(*s);
  return {};
}

// Tries the quick parser, then the full decoder, then get(). A failure in the first two is not
// reported, since get() repeats the work and supplies the error or the value. NULL reads as 0, and
// integers beyond 2^53 are rounded by the conversion.
Result<double> Table::get_number(int index) {
  if (const FieldDescriptor* f = d_->scan_field(index)) {
    double x;
    if (number_fast(*f, d_->stored(*f), x)) return x;
    if (auto r = decode_number(*f, d_->stored(*f))) return std::move(*r);
  }
  auto v = get(index);
  if (!v) return v.error();
  if (auto* x = std::get_if<double>(&*v)) return *x;
  if (auto* i = std::get_if<int64_t>(&*v)) return static_cast<double>(*i);
  if (std::holds_alternative<Null>(*v)) return 0.0;
  return make_error(ErrorKind::Invalid, "field " + d_->visible[index].name + " is not a number");
}

// A date-time field yields its day and loses the time. NULL gives a default Date.
Result<Date> Table::get_date(int index) {
  if (const FieldDescriptor* f = d_->scan_field(index)) {
    if (f->type == FieldType::Date) return decode_date(*f, d_->stored(*f));
  }
  auto v = get(index);
  if (!v) return v.error();
  if (auto* x = std::get_if<Date>(&*v)) return *x;
  if (auto* t = std::get_if<DateTime>(&*v)) return Date{t->jdn};
  if (std::holds_alternative<Null>(*v)) return Date{};
  return make_error(ErrorKind::Invalid, "field " + d_->visible[index].name + " is not a date");
}

// A plain date becomes that day at time 0, and NULL a default DateTime.
Result<DateTime> Table::get_datetime(int index) {
  auto v = get(index);
  if (!v) return v.error();
  if (auto* t = std::get_if<DateTime>(&*v)) return *t;
  if (auto* x = std::get_if<Date>(&*v)) return DateTime{x->jdn, 0};
  if (std::holds_alternative<Null>(*v)) return DateTime{};
  return make_error(ErrorKind::Invalid, "field " + d_->visible[index].name + " is not a date-time");
}

Result<bool> Table::get_logical(int index) {
  auto v = get(index);
  if (!v) return v.error();
  if (auto* b = std::get_if<bool>(&*v)) return *b;
  if (std::holds_alternative<Null>(*v)) return false;
  return make_error(ErrorKind::Invalid, "field " + d_->visible[index].name + " is not logical");
}

// Changes the record in memory only and marks it dirty; flush() writes it. The value is encoded
// before ensure_writable(), so one that does not fit the field leaves the record untouched. NULL
// for a memo that is not nullable stores an empty memo.
Status Table::replace(int index, const Value& value) {
  if (index < 0 || static_cast<size_t>(index) >= d_->visible.size()) return no_field(index);
  const auto& f = d_->visible[index];
  if (std::holds_alternative<Null>(value) && f.nullable()) return set_null(index);
  if (f.is_memo()) {
    std::string data;
    if (auto* s = std::get_if<std::string>(&value)) {
      if (f.binary() || f.type != FieldType::Memo) {
        data = *s;
      } else {
        // Text memos are kept in the table's code page; text that cannot be converted is refused
        // with the field's name in the message.
        auto enc = d_->cp->from_utf8(*s);
        if (!enc)
          return make_error(ErrorKind::Invalid, "field " + f.name + ": " + enc.error().message);
        data = std::move(*enc);
      }
    } else if (auto* b = std::get_if<Bytes>(&value)) {
      data = b->data;
    } else if (!std::holds_alternative<Null>(value)) {
      return make_error(ErrorKind::Invalid, "wrong kind of value for memo field " + f.name);
    }
    return replace_bytes(index, data);
  }
  bool varlen = false;
  auto bytes = encode_field(f, value, *d_->cp, varlen);
  if (!bytes) return bytes.error();
  XBASE_TRY(d_->ensure_writable());
  std::memcpy(d_->rec.data() + f.offset, bytes->data(), bytes->size());
  d_->set_nullflag(f.varlen_bit, varlen);
  // Any stored value ends a NULL; without this the field would go on reading as NULL despite its
  // new bytes.
  d_->set_nullflag(f.null_bit, false);
  d_->dirty = true;
  return {};
}

// Stores bytes as given, without conversion. Memo data goes to the memo file at once, while the
// pointer to it waits in the record buffer for the flush.
Status Table::replace_bytes(int index, std::string_view stored) {
  if (index < 0 || static_cast<size_t>(index) >= d_->visible.size()) return no_field(index);
  const auto& f = d_->visible[index];
  XBASE_TRY(d_->ensure_writable());
  if (f.is_memo()) {
    if (!d_->memo)
      return make_error(ErrorKind::NotFound, "memo file of " + d_->path.string() + " is missing");
    auto old_block = decode_memo_pointer(f, field_bytes(index));
    // A memo flagged binary holds raw bytes: its blocks are marked as such, so that readers
    // that decode text blocks in the table's code page leave them alone.
    const uint32_t type = f.type == FieldType::General                 ? kMemoTypeObject
                          : f.type == FieldType::Picture || f.binary() ? kMemoTypePicture
                                                                       : kMemoTypeText;
    // An old pointer that cannot be decoded counts as 0, so the memo gets new blocks instead of
    // overwriting some other memo.
    auto block = d_->memo->write(old_block ? *old_block : 0, stored, type, d_->shared());
    if (!block) return block.error();
    const std::string ptr = encode_memo_pointer(f, *block);
    std::memcpy(d_->rec.data() + f.offset, ptr.data(), ptr.size());
  } else {
    // Cut or padded with spaces to the exact width, so neighbouring fields stay intact: "ABC" in a
    // field of 10 gets 7 spaces.
    std::string bytes(stored.substr(0, static_cast<size_t>(f.width)));
    bytes.resize(static_cast<size_t>(f.width), ' ');
    std::memcpy(d_->rec.data() + f.offset, bytes.data(), bytes.size());
    if (f.varlen_bit >= 0) d_->set_nullflag(f.varlen_bit, false);
  }
  d_->set_nullflag(f.null_bit, false);
  d_->dirty = true;
  return {};
}

// The field is blanked as well as flagged, so the old value does not linger in the record.
Status Table::set_null(int index) {
  if (index < 0 || static_cast<size_t>(index) >= d_->visible.size()) return no_field(index);
  const auto& f = d_->visible[index];
  if (!f.nullable()) return make_error(ErrorKind::Invalid, "field " + f.name + " cannot hold NULL");
  XBASE_TRY(d_->ensure_writable());
  const std::string b = blank_field(f);
  std::memcpy(d_->rec.data() + f.offset, b.data(), b.size());
  d_->set_nullflag(f.varlen_bit, false);
  d_->set_nullflag(f.null_bit, true);
  d_->dirty = true;
  return {};
}

// Only sets the mark in byte 0; the record keeps its number and its data, and passing false brings
// it back.
Status Table::set_deleted(bool deleted) {
  XBASE_TRY(d_->ensure_writable());
  d_->rec[0] = static_cast<char>(deleted ? kDeletedFlag : kLiveFlag);
  d_->dirty = true;
  return {};
}

Status Table::flush() { return d_->flush(); }

// flush() must come first: the current record may belong to the buffered appends that
// commit_pending() writes out.
Status Table::commit() {
  XBASE_TRY(d_->flush());
  return d_->commit_pending();
}

// Adds a record and makes it current, ready for replace(). Exclusive tables collect new records in
// memory and write them in bulk; shared ones write each at once under the append lock, so that
// other processes see it and no number is given twice.
Status Table::append_blank(double wait_seconds) {
  if (d_->options.read_only)
    return make_error(ErrorKind::Invalid, d_->path.string() + " is open read-only");
  XBASE_TRY(d_->flush());
  if (!d_->maintainers.empty()) XBASE_TRY(d_->notify_write_begin());
  auto& h = d_->header;
  std::string rec = d_->blank;
  // Gives the new record the next number of each autoincrement field and stores the advanced
  // counter straight away. With next 7 and step 1 the record gets 7 and the file 8. If the append
  // then fails, a number is lost but not repeated.
  auto take_autoinc = [&]() -> Status {
    for (size_t i = 0; i < h.fields.size(); ++i) {
      auto& f = h.fields[i];
      if (f.type != FieldType::Integer || !(f.flags & 0x08) || f.autoinc_step == 0) continue;
      const uint64_t at = kDbfPrefixSize + kDescriptorSize * i + 19;
      // Another process may have moved the counter, so it is read again; the append lock or table
      // lock held here keeps it still until it is written back.
      if (d_->shared()) {
        uint8_t b[4];
        XBASE_TRY(d_->dbf->read_exact(at, b, 4, "field descriptor"));
        f.autoinc_next = get_le32(b);
      }
      put_le32(rec.data() + f.offset, f.autoinc_next);
      f.autoinc_next += f.autoinc_step;
      std::string b(4, '\0');
      put_le32(b.data(), f.autoinc_next);
      XBASE_TRY(d_->dbf->write_at(at, b));
    }
    return {};
  };
  if (d_->exclusive) {
    // One number is kept free, because count + 1 stands for eof and must still fit in 32 bits.
    if (d_->count == 0xFFFFFFFEu) return make_error(ErrorKind::Invalid, "table is full");
    XBASE_TRY(take_autoinc());
    // The number of the buffer's first record, from which offsets are reckoned: with 11 first,
    // record 13 starts two record lengths in.
    if (d_->pending.empty()) d_->pending_first = d_->count + 1;
    d_->pending.append(rec);
    ++d_->count;
    d_->recno = d_->count;
    if (d_->pending.size() >= kAppendBufferBytes) {
      // Keep the new record in the buffer so that replaces go there first.
      const size_t rl = h.record_length;
      std::string last = d_->pending.substr(d_->pending.size() - rl);
      d_->pending.resize(d_->pending.size() - rl);
      // The count is lowered to match the shortened buffer while it is written. If the buffer held
      // 11 to 500, then 11 to 499 go to the file and 500 stays as its only record.
      --d_->count;
      XBASE_TRY(d_->commit_pending());
      ++d_->count;
      d_->pending_first = d_->count;
      d_->pending = std::move(last);
    }
  } else {
    // A lock on the whole table already keeps other appenders out, so the append lock is taken
    // only without it.
    const bool hold = !d_->table_locked;
    if (hold)
      XBASE_TRY(d_->dbf->lock(kAppendLock, 1, LockKind::Write,
                              wait_seconds > 0 ? wait_seconds : kAppendWaitMinimum));
    // Run as a lambda so that a failure at any step still comes past the unlock below before it is
    // returned.
    Status st = [&]() -> Status {
      // Must happen under the lock: the new record's number follows from the count, and another
      // process may just have appended.
      XBASE_TRY(d_->refresh_count());
      if (d_->count == 0xFFFFFFFEu) return make_error(ErrorKind::Invalid, "table is full");
      XBASE_TRY(take_autoinc());
      const uint32_t n = d_->count + 1;
      std::string bytes = rec;
      // The record overwrites the old end-of-file byte, and a new one goes out in the same write.
      bytes.push_back(static_cast<char>(kEofByte));
      // Record bytes first, then the count: a crash in between leaves the old table.
      XBASE_TRY(d_->dbf->write_at(d_->rec_offset(n), bytes));
      d_->count = n;
      d_->wrote = true;
      XBASE_TRY(d_->write_count());
      if (!d_->table_locked && !d_->locked.count(n) &&
          d_->dbf->lock(kRecordLockBase + n, 1, LockKind::Write, 0).ok()) {
        // The lock was tried without waiting, and failing to get it does not fail the append. A
        // lock obtained this way is noted in auto_lock, apart from those in locked that were asked
        // for.
        d_->locked.insert(n);
        d_->auto_lock = n;
      }
      d_->recno = n;
      return {};
    }();
    if (hold) (void)d_->dbf->unlock(kAppendLock, 1);
    XBASE_TRY(st);
  }
  d_->rec = rec;
  d_->old_rec = rec;
  d_->eof = d_->bof = false;
  // The record counts as changed before the first replace, so a flush deals with it even if it
  // stays blank.
  d_->is_new = true;
  d_->dirty = true;
  if (d_->order) XBASE_TRY(d_->order->sync(d_->recno));
  return {};
}

// Changes one bit of the flags at header offset 28 and writes that byte immediately; the other
// flags are kept.
Status Table::set_structural_index_flag(bool on) {
  if (d_->options.read_only)
    return make_error(ErrorKind::Invalid, d_->path.string() + " is open read-only");
  auto& flags = d_->header.table_flags;
  flags = static_cast<uint8_t>(on ? (flags | kFlagStructuralCdx) : (flags & ~kFlagStructuralCdx));
  return d_->dbf->write_at(28, std::string(1, static_cast<char>(flags)));
}

// Flags a memo field as binary in the table's header, for Visual FoxPro tables open exclusively.
// Only the descriptor changes: memos already stored keep their block type and bytes. A field
// already flagged succeeds without a write.
Status Table::mark_memo_binary(int index) {
  if (index < 0 || static_cast<size_t>(index) >= d_->visible.size()) return no_field(index);
  if (d_->options.read_only || !d_->exclusive)
    return make_error(ErrorKind::Invalid, d_->path.string() + " is not open exclusively");
  FieldDescriptor& f = d_->visible[index];
  if (!f.is_memo() || !d_->header.vfp())
    return make_error(ErrorKind::Invalid, "field " + f.name + " cannot be flagged binary");
  if (f.binary()) return {};
  // Hidden fields also take up a descriptor, so the file position must come from the header's
  // numbering. The third descriptor, stored = 2, has its flags at 32 + 64 + 18 = 114.
  const int stored = d_->visible_index[index];
  FieldDescriptor& in_header = d_->header.fields[stored];
  const uint8_t flags = static_cast<uint8_t>(in_header.flags | 0x04);
  // Descriptors follow the 32-byte header, 32 bytes each; byte 18 holds the flags.
  XBASE_TRY(d_->dbf->write_at(32 + 32 * static_cast<uint64_t>(stored) + 18,
                              std::string(1, static_cast<char>(flags))));
  // Both copies of the descriptor are updated, and only after the write succeeded, so memory and
  // file agree.
  in_header.flags = flags;
  f.flags = flags;
  return {};
}

bool Table::structural_index_flag() const {
  return (d_->header.table_flags & kFlagStructuralCdx) != 0;
}

// Reads a record without moving the table. The current record comes from its buffer with unflushed
// changes, a buffered append from memory, and the rest from the file.
Status Table::read_record(uint32_t n, std::string& out) {
  if (n == d_->recno && !d_->eof) {
    out = d_->rec;
    return {};
  }
  if (n > d_->count) XBASE_TRY(d_->refresh_count());
  if (n == 0 || n > d_->count)
    return make_error(ErrorKind::NotFound, "record " + std::to_string(n) + " does not exist");
  if (d_->in_pending(n)) {
    out.assign(d_->pending, static_cast<size_t>(n - d_->pending_first) * d_->header.record_length,
               d_->header.record_length);
    return {};
  }
  out.resize(d_->header.record_length);
  return d_->dbf->read_exact(d_->rec_offset(n), out.data(), out.size(), "record");
}

// Copies n records in number order into one block, without moving the table or testing for deleted
// marks and filter. Asking for 0 records succeeds whatever first is. After an error the contents
// of out mean nothing.
Status Table::read_records(uint32_t first, uint32_t n, std::string& out) {
  const size_t rl = d_->header.record_length;
  out.resize(static_cast<size_t>(n) * rl);
  if (n == 0) return {};
  // Reckoned in 64 bits, since first + n can exceed 32.
  const uint64_t last = uint64_t{first} + n - 1;
  if (last > d_->count) XBASE_TRY(d_->refresh_count());
  if (first == 0 || last > d_->count)
    return make_error(ErrorKind::NotFound, "records " + std::to_string(first) + " to " +
                                               std::to_string(last) + " do not exist");
  // Records from the file, then the appends still buffered, then the current record as it
  // stands (with changes not yet written), exactly as read_record() sees each of them.
  const uint64_t file_last =
      d_->pending.empty() ? last : std::min<uint64_t>(last, d_->pending_first - 1);
  // For records 95 to 104 with the buffer starting at 100, 95 to 99 come from the file in one read
  // and the loop below copies the other five. If all of them are buffered, the file is not read.
  if (file_last >= first) {
    XBASE_TRY(d_->dbf->read_exact(d_->rec_offset(first), out.data(),
                                  static_cast<size_t>(file_last - first + 1) * rl, "records"));
  }
  for (uint64_t r = std::max<uint64_t>(first, file_last + 1); r <= last; ++r) {
    std::memcpy(out.data() + (r - first) * rl,
                d_->pending.data() + static_cast<size_t>(r - d_->pending_first) * rl, rl);
  }
  if (!d_->eof && d_->recno >= first && d_->recno <= last)
    std::memcpy(out.data() + static_cast<size_t>(d_->recno - first) * rl, d_->rec.data(), rl);
  return {};
}

// Null and repeated pointers are ignored, so a maintainer is registered once. The table does not
// own it: detach it before it is destroyed.
void Table::attach_index(IndexMaintainer* m) {
  if (m && std::find(d_->maintainers.begin(), d_->maintainers.end(), m) == d_->maintainers.end())
    d_->maintainers.push_back(m);
}
void Table::detach_index(IndexMaintainer* m) {
  d_->maintainers.erase(std::remove(d_->maintainers.begin(), d_->maintainers.end(), m),
                        d_->maintainers.end());
}
// Null returns to record order. Neither the current record nor the order's cursor moves here, so
// position with go() or top() before skipping. The order is not owned and must outlive its use by
// the table.
void Table::set_order(Order* order) { d_->order = order; }
Order* Table::order() const { return d_->order; }

}  // namespace xbase
