// The page store of a compound index: opening and creating the file, the tag directory, the
// CDX lock, the page cache with its write-back, and page allocation. Walking and seeking the
// trees: CdxIndexSeek.cpp; keeping tags current: CdxIndexMaintenance.cpp; whole-file builds:
// CdxIndexBuild.cpp.
#include "xbase/CdxIndex.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include "xbase/CdxIndexParts.h"
#include "xbase/CdxOrder.h"
#include "xbase/CodePage.h"
#include "xbase/Table.h"
#include "xbase/WriteIntent.h"

namespace xbase {

namespace cdx {

std::string upper_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return r;
}

Error corrupt(const std::string& what) { return make_error(ErrorKind::Corrupt, what); }

}  // namespace cdx

using cdx::corrupt;
using cdx::upper_ascii;

namespace {

// The CDX lock byte: read lock while reading pages, write lock while changing them. Far beyond
// any real page, so it never hides data from readers that take no locks.
constexpr uint64_t kLockOffset = 0x7FFFFFFEu;
constexpr double kLockWaitSeconds = 60;
// The change counter in the first bytes of an index file (offset 8, big-endian).
uint32_t counter_in(const uint8_t* head) {
  return (uint32_t{head[8]} << 24) | (uint32_t{head[9]} << 16) | (uint32_t{head[10]} << 8) |
         head[11];
}

// Writes of index pages in this process. An exclusive open trusts its header while the count
// stays where it last saw it, so it is bumped before any write that may change a file an index
// of this process has open (see flush_pages).
std::atomic<uint64_t> g_index_writes{0};

// True when there is no marker beside the index (the common case: one stat).
bool marker_absent(const std::filesystem::path& index) {
  std::error_code ec;
  return !std::filesystem::exists(WriteIntent::path_for(index), ec);
}

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

}  // namespace

CdxIndex::CdxIndex(Table& table, std::filesystem::path path, std::unique_ptr<File> file)
    : table_(table), path_(std::move(path)), file_(std::move(file)), exclusive_(table.exclusive()) {
  for (const FieldDescriptor& f : table.fields()) {
    FieldLayout l;
    l.name = f.name;
    l.type = static_cast<char>(f.type);
    l.offset = f.offset;
    l.width = static_cast<uint16_t>(f.width);
    l.decimals = static_cast<uint8_t>(f.decimals);
    layout_.push_back(std::move(l));
  }
  for (const FieldDescriptor& f : table.fields()) {
    if (f.null_bit >= 0) null_bits_.emplace_back(f.offset, f.null_bit);
  }
  nullflags_offset_ = table.info().nullflags_offset;
  codepage_mark_ = table.info().codepage_mark;
  if (codepage_mark_ == 0) codepage_mark_ = CodePage::mark_for(table.codepage().number());
}

CdxIndex::~CdxIndex() {
  // The marker goes only once the table's records and our pages are all in the files.
  Status st = intent_ ? table_.commit() : Status{};
  Status flushed = flush();
  if (intent_) (void)intent_->release(st.ok() && flushed.ok() && intent_clean_);
  table_.set_order(nullptr);
  table_.detach_index(this);
}

Status CdxIndex::on_write_begin() {
  if (intent_ || read_only_ || fresh_ || no_marker_) return {};
  Result<std::unique_ptr<WriteIntent>> taken = WriteIntent::take(path_, current_definitions());
  if (!taken.ok()) {
    // A directory that lets us write the table but not create files beside it: the writes go
    // on as before, without the marker.
    const int code = taken.error().code;
    if (taken.error().kind == ErrorKind::Io && (code == EACCES || code == EPERM || code == EROFS)) {
      no_marker_ = true;
      return {};
    }
    return taken.error();
  }
  intent_ = std::move(*taken);
  return {};
}

std::vector<TagSpec> CdxIndex::current_definitions() const {
  std::vector<TagSpec> definitions;
  const CodePage& cp = table_.codepage();
  for (const auto& t : tags_) {
    definitions.push_back(TagSpec{t->name, cp.to_utf8(t->hdr.key_expr), cp.to_utf8(t->hdr.for_expr),
                                  (t->hdr.options & kCdxUnique) != 0, t->hdr.descending});
  }
  return definitions;
}

Status CdxIndex::recover() {
  // A shared open holds the table still: no other writer is between a record and its keys.
  const bool lock = !exclusive_;
  if (lock) XBASE_TRY(table_.lock_table(kLockWaitSeconds));
  Status st = [&]() -> Status {
    Result<bool> still = WriteIntent::stale(path_);  // another process may have done it
    if (!still.ok()) return still.error();
    if (*still) {
      // Our own slot first: dying in the rebuild leaves the marker for the next open.
      XBASE_TRY(on_write_begin());
      bool rebuild = false;
      std::vector<TagSpec> definitions;
      Status loaded;
      {
        Guard g(*this, false);
        loaded = g.status();
      }
      if (!loaded.ok()) {
        definitions = WriteIntent::definitions(path_);
        if (definitions.empty()) return loaded;
        rebuild = true;
      } else {
        definitions = current_definitions();
        bool comparable = true;
        for (const auto& t : tags_) comparable = comparable && t->error.empty();
        if (comparable) {
          Result<IndexCheck> report = check();
          rebuild = !report.ok() || !report->ok();
        }
      }
      if (rebuild) {
        XBASE_TRY(build_replacing(definitions));
        notice_ = "index rebuilt after an interrupted write";
      }
      XBASE_TRY(intent_->clear_stale());
      // The index agrees with the table again: our slot goes until we write ourselves.
      Status released = intent_->release(true);
      intent_.reset();
      XBASE_TRY(released);
    }
    Guard g(*this, false);
    return g.status();
  }();
  if (lock) (void)table_.unlock_all();
  return st;
}

Status CdxIndex::build_replacing(const std::vector<TagSpec>& definitions) {
  if (!exclusive_) {
    // Other processes keep the file open: it is rewritten in place under the write lock.
    fresh_ = true;
    Status st;
    {
      Guard g(*this, true);
      st = g.status();
      if (st.ok()) st = build_file(definitions);
    }
    fresh_ = false;
    XBASE_TRY(st);
    return flush();
  }
  const std::filesystem::path tmp = path_.string() + ".new";
  Result<std::unique_ptr<File>> created = File::open(tmp, File::Mode::CreateTruncate);
  if (!created.ok()) return created.error();
  std::unique_ptr<File> old = std::move(file_);
  file_ = std::move(*created);
  fresh_ = true;
  Status st = [&]() -> Status {
    {
      Guard g(*this, true);
      XBASE_TRY(g.status());
      XBASE_TRY(build_file(definitions));
    }
    XBASE_TRY(flush_pages());
    std::error_code ec;
    std::filesystem::rename(tmp, path_, ec);
    if (ec)
      return make_error(ErrorKind::Io, "cannot replace " + path_.string() + ": " + ec.message());
    return {};
  }();
  fresh_ = false;
  if (!st.ok()) {
    // The old file is still the index; what the build left in memory describes the new one.
    file_ = std::move(old);
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    if (current_ >= 0) table_.set_order(nullptr);
    current_ = -1;
    orders_.clear();
    tags_.clear();
    directory_.reset();
    drop_cache();
    dirty_.clear();
    header_dirty_ = false;
    (void)load();
    return st;
  }
  file_->set_path(path_);
  if (intent_) (void)intent_->record(definitions);
  return {};
}

std::filesystem::path CdxIndex::structural_path(const Table& table) {
  const std::filesystem::path& p = table.path();
  std::string stem = p.stem().string();
  std::filesystem::path found = find_file_nocase(p.parent_path(), stem + ".cdx");
  if (!found.empty()) return found;
  return p.parent_path() / (stem + ".cdx");
}

Result<std::unique_ptr<CdxIndex>> CdxIndex::open(Table& table, std::filesystem::path path) {
  if (path.empty()) path = structural_path(table);
  bool read_only = false;
  Result<std::unique_ptr<File>> file = File::open(path, File::Mode::ReadWrite);
  if (!file.ok() && file.error().kind != ErrorKind::NotFound) {
    file = File::open(path, File::Mode::ReadOnly);
    read_only = true;
  }
  if (!file.ok()) return file.error();
  std::unique_ptr<CdxIndex> index(new CdxIndex(table, path, std::move(*file)));
  index->read_only_ = read_only;
  Result<bool> stale = WriteIntent::stale(path);
  if (!stale.ok()) return stale.error();
  if (*stale && !read_only) {
    // Attached first, so that the rebuild sees the table as its hooks do.
    table.attach_index(index.get());
    Status st = index->recover();
    if (!st.ok()) {
      table.detach_index(index.get());
      return st.error();
    }
    return index;
  }
  if (!read_only && !marker_absent(path)) WriteIntent::tidy(path);
  {
    Guard g(*index, false);
    XBASE_TRY(g.status());
  }
  table.attach_index(index.get());
  return index;
}

Result<std::unique_ptr<CdxIndex>> CdxIndex::create(Table& table, const std::vector<TagSpec>& tags,
                                                   std::filesystem::path path) {
  bool structural = path.empty();
  if (path.empty()) path = structural_path(table);
  // Exclusive: built beside and renamed into place, so that an older file stays until the new
  // one is complete. Shared: other processes keep the file open, so it is written in place.
  const std::filesystem::path build_path =
      table.exclusive() ? std::filesystem::path(path.string() + ".new") : path;
  // Written in place, the new file goes on from the old one's change counter (see load()).
  uint32_t counter = 0;
  if (build_path == path) {
    if (Result<std::unique_ptr<File>> old = File::open(path, File::Mode::ReadOnly); old.ok()) {
      uint8_t head[12];
      if (Result<size_t> n = (*old)->read_at(0, head, sizeof head); n.ok() && *n == sizeof head) {
        counter = counter_in(head);
      }
    }
  }
  Result<std::unique_ptr<File>> file = File::open(build_path, File::Mode::CreateTruncate);
  if (!file.ok()) return file.error();
  std::unique_ptr<CdxIndex> index(new CdxIndex(table, path, std::move(*file)));
  index->counter_ = counter;
  Status built = index->build_new(tags);
  if (built.ok() && build_path != path) {
    std::error_code ec;
    std::filesystem::rename(build_path, path, ec);
    if (ec)
      built = make_error(ErrorKind::Io, "cannot replace " + path.string() + ": " + ec.message());
    else
      index->file_->set_path(path);
  }
  if (!built.ok()) {
    // A half-written file would be taken for the table's index by the next open: remove it.
    index.reset();
    std::error_code ec;
    std::filesystem::remove(build_path, ec);
    return built.error();
  }
  if (structural && !table.structural_index_flag())
    XBASE_TRY(table.set_structural_index_flag(true));
  table.attach_index(index.get());
  return index;
}

Status CdxIndex::build_new(const std::vector<TagSpec>& tags) {
  fresh_ = true;  // nothing to load yet
  {
    Guard g(*this, true);
    XBASE_TRY(g.status());
    XBASE_TRY(build_file(tags));
  }
  fresh_ = false;
  return flush();
}

Result<std::unique_ptr<CdxIndex>> CdxIndex::open_or_create(Table& table,
                                                           const std::vector<TagSpec>& tags) {
  std::filesystem::path p = structural_path(table);
  std::error_code ec;
  if (std::filesystem::exists(p, ec)) return open(table, p);
  if (tags.empty()) return std::unique_ptr<CdxIndex>();
  return create(table, tags);
}

const std::vector<TagInfo>& CdxIndex::tags() const {
  infos_.clear();
  const CodePage& cp = table_.codepage();
  for (const auto& t : tags_) {
    TagInfo i;
    i.name = t->name;
    i.key = cp.to_utf8(t->hdr.key_expr);
    i.filter = cp.to_utf8(t->hdr.for_expr);
    i.unique = (t->hdr.options & kCdxUnique) != 0;
    i.candidate = (t->hdr.options & kCdxCandidate) != 0;
    i.nullable = (t->hdr.options & kCdxNullable) != 0;
    i.descending = t->hdr.descending;
    i.key_length = t->hdr.key_length;
    i.kind = t->kind;
    i.error = t->error;
    infos_.push_back(std::move(i));
  }
  return infos_;
}

int CdxIndex::find_tag(std::string_view name) const {
  std::string n = upper_ascii(name);
  for (size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i]->name == n) return static_cast<int>(i);
  }
  return -1;
}

// ---- locking and caching -------------------------------------------------------------------

Status CdxIndex::begin_read() {
  if (lock_depth_ > 0) {
    ++lock_depth_;
    return {};
  }
  return begin(false);
}

Status CdxIndex::begin_write() {
  if (lock_depth_ > 0) {
    if (!writing_ && !exclusive_) {
      return make_error(ErrorKind::Invalid, "index: write inside a read operation");
    }
    ++lock_depth_;
    return {};
  }
  return begin(true);
}

Status CdxIndex::begin(bool write) {
  ++lock_depth_;
  writing_ = write;
  if (!exclusive_) {
    Status st =
        file_->lock(kLockOffset, 1, write ? LockKind::Write : LockKind::Read, kLockWaitSeconds);
    if (!st.ok()) {
      --lock_depth_;
      writing_ = false;
      return st;
    }
  }
  Status st = load();
  if (!st.ok()) {
    end();
    return st;
  }
  return {};
}

void CdxIndex::end() {
  if (--lock_depth_ > 0) return;
  if (writing_ && !exclusive_ && !flush_pages().ok()) intent_clean_ = false;
  if (!exclusive_) (void)file_->unlock(kLockOffset, 1);
  writing_ = false;
}

void CdxIndex::drop_cache() {
  // What was changed in place is in dirty_ then, as if it had been written there at once.
  (void)encode_changed();
  cache_.clear();
}

Status CdxIndex::write_page(uint32_t offset, const uint8_t* page) {
  std::memcpy(dirty_[offset].data(), page, kCdxPageSize);
  changed_.erase(offset);
  header_dirty_ = true;
  return {};
}

void CdxIndex::changed_page(uint32_t offset, const Tag& tree) {
  changed_.try_emplace(offset, tree.pad);
  header_dirty_ = true;
}

Status CdxIndex::encode_changed() {
  Status st;
  for (const auto& [off, pad] : changed_) {
    CdxNode* cached = cache_.find(off);
    // Neither happens: changes in place keep their leaves within the page, and changed pages
    // stay cached until they are encoded.
    uint8_t page[kCdxPageSize];
    if (cached == nullptr || !cached->encode(pad, page)) {
      st = make_error(ErrorKind::Invalid, "index: changed page " + std::to_string(off) + " lost");
      continue;
    }
    std::memcpy(dirty_[off].data(), page, kCdxPageSize);
  }
  changed_.clear();
  return st;
}

Status CdxIndex::flush_pages() {
  XBASE_TRY(encode_changed());
  if (!dirty_.empty() || header_dirty_) {
    // Our own writes leave what we know of the file current; another index's writes (an
    // index of the same table opened twice) send us back to the header.
    const uint64_t before = g_index_writes.fetch_add(1, std::memory_order_relaxed);
    if (before == writes_seen_) writes_seen_ = before + 1;
  }
  if (!dirty_.empty()) {
    std::vector<uint32_t> offsets;
    offsets.reserve(dirty_.size());
    for (const auto& [off, page] : dirty_) offsets.push_back(off);
    std::sort(offsets.begin(), offsets.end());
    std::string run;
    size_t i = 0;
    while (i < offsets.size()) {
      // Consecutive pages go out in one write.
      uint32_t start = offsets[i];
      run.clear();
      size_t j = i;
      while (j < offsets.size() && offsets[j] == start + (j - i) * kCdxPageSize &&
             run.size() < (1u << 20)) {
        const auto& page = dirty_[offsets[j]];
        run.append(reinterpret_cast<const char*>(page.data()), kCdxPageSize);
        ++j;
      }
      XBASE_TRY(file_->write_at(start, run));
      i = j;
    }
    dirty_.clear();
  }
  if (header_dirty_) {
    ++counter_;
    XBASE_TRY(write_file_header());
    header_dirty_ = false;
  }
  return {};
}

Status CdxIndex::flush() {
  if (lock_depth_ > 0 && !exclusive_) return {};
  Status st = flush_pages();
  if (!st.ok()) intent_clean_ = false;
  if (lock_depth_ == 0 && exclusive_ && cache_.over_budget()) cache_.trim();
  return st;
}

Status CdxIndex::write_file_header() {
  CdxTagHeader h = directory_ ? directory_->hdr : CdxTagHeader{};
  h.free_list = free_list_;
  h.counter = counter_;
  h.key_length = 10;
  h.options = kCdxCompact | kCdxCompound | kCdxDirectory;
  h.key_expr.clear();
  h.for_expr.clear();
  if (directory_) directory_->hdr = h;
  std::array<uint8_t, kCdxHeaderSize> page{};
  XBASE_TRY(h.encode(page.data()));
  head_known_ = false;
  XBASE_TRY(file_->write_at(
      0, std::string_view(reinterpret_cast<const char*>(page.data()), page.size())));
  // What we wrote is what the next operation expects to find.
  std::memcpy(head_, page.data(), sizeof head_);
  head_known_ = directory_ != nullptr;
  return {};
}

Status CdxIndex::write_tag_header(const Tag& tag) {
  std::array<uint8_t, kCdxHeaderSize> page{};
  XBASE_TRY(tag.hdr.encode(page.data()));
  XBASE_TRY(write_page(tag.header_offset, page.data()));
  return write_page(tag.header_offset + kCdxPageSize, page.data() + kCdxPageSize);
}

Status CdxIndex::load() {
  if (fresh_) {
    // A file rebuilt in place goes on from the counter it had, so that what it ends with is
    // new to every other process that keeps pages of it.
    uint8_t head[12];
    Result<size_t> n = file_->read_at(0, head, sizeof head);
    if (!exclusive_ && n.ok() && *n == sizeof head) {
      counter_ = counter_in(head);
    }
    return {};
  }
  if (exclusive_ && directory_ && head_known_ &&
      writes_seen_ == g_index_writes.load(std::memory_order_relaxed)) {
    // Nobody else has the table, and no index of this process has written a page since we
    // looked: the header is the one we know.
    if (cache_.over_budget()) {
      XBASE_TRY(flush_pages());
      cache_.trim();
    }
    return {};
  }
  writes_seen_ = g_index_writes.load(std::memory_order_relaxed);
  // The first 16 bytes of the file (directory root, free list, change counter, key length and
  // options) as we last read or wrote them: while they are the same, nothing in the file has
  // changed, since every writer bumps the counter with each change. One read, no stat.
  uint8_t head[sizeof head_];
  Result<size_t> got = file_->read_at(0, head, sizeof head);
  if (!got.ok()) return got.error();
  if (*got == sizeof head && directory_ && head_known_ &&
      std::memcmp(head, head_, sizeof head) == 0) {
    if (cache_.over_budget()) {
      XBASE_TRY(flush_pages());
      cache_.trim();
    }
    return {};
  }
  Result<uint64_t> size = file_->size();
  if (!size.ok()) return size.error();
  if (*size < kCdxHeaderSize) return corrupt("index " + path_.string() + ": file too short");
  const uint32_t rounded = static_cast<uint32_t>(
      std::min<uint64_t>((*size + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize, 0xFFFFFE00u));
  // Another process changed the file (or this is the first look): nothing cached is trusted.
  head_known_ = false;
  drop_cache();
  dirty_.clear();
  file_end_ = rounded;
  std::array<uint8_t, kCdxHeaderSize> page{};
  XBASE_TRY(file_->read_exact(0, page.data(), page.size(), "index header"));
  uint8_t loaded_head[sizeof head_];
  std::memcpy(loaded_head, page.data(), sizeof loaded_head);
  Result<CdxTagHeader> dh = CdxTagHeader::decode(page.data());
  if (!dh.ok()) return corrupt("index " + path_.string() + ": " + dh.error().message);
  auto dir = std::make_unique<Tag>();
  dir->hdr = *dh;
  dir->name = "";
  counter_ = dh->counter;
  free_list_ =
      (dh->free_list == kCdxNone || dh->free_list % kCdxPageSize != 0 || dh->free_list >= file_end_)
          ? 0
          : dh->free_list;
  directory_ = std::move(dir);

  std::vector<std::unique_ptr<Tag>> tags;
  Result<Position> pos = edge(*directory_, false);
  if (!pos.ok())
    return corrupt("index " + path_.string() + ": tag directory: " + pos.error().message);
  size_t guard = 0;
  std::set<uint32_t> seen;
  for (;;) {
    Result<std::optional<IndexEntry>> e = entry_at(*directory_, *pos);
    if (!e.ok()) return e.error();
    if (!e->has_value()) break;
    if (++guard > file_end_ / kCdxPageSize)
      return corrupt("index " + path_.string() + ": tag directory loops");
    const IndexEntry& de = **e;
    auto t = std::make_unique<Tag>();
    t->name = trim_right(de.key);
    t->header_offset = de.recno;
    if (de.recno % kCdxPageSize != 0 || de.recno < kCdxPageSize ||
        uint64_t{de.recno} + kCdxHeaderSize > *size || !seen.insert(de.recno).second) {
      return corrupt("index " + path_.string() + ": tag " + t->name + " points outside the file");
    }
    for (char c : t->name) {
      if (static_cast<unsigned char>(c) < 0x20) {
        return corrupt("index " + path_.string() + ": tag directory names garbage");
      }
    }
    XBASE_TRY(file_->read_exact(de.recno, page.data(), page.size(), "tag header"));
    Result<CdxTagHeader> th = CdxTagHeader::decode(page.data());
    if (!th.ok())
      return corrupt("index " + path_.string() + ": tag " + t->name + ": " + th.error().message);
    t->hdr = *th;
    if (t->hdr.root >= file_end_ || t->hdr.root == 0) {
      return corrupt("index " + path_.string() + ": tag " + t->name + ": root outside the file");
    }
    prepare_tag(*t);
    tags.push_back(std::move(t));
    Result<bool> moved = step(*directory_, *pos, true);
    if (!moved.ok()) return moved.error();
    if (!*moved) break;
  }
  // Tags are listed in the order they were made, which is the order of their headers.
  std::sort(tags.begin(), tags.end(),
            [](const auto& a, const auto& b) { return a->header_offset < b->header_offset; });
  // Orders refer to tags by number: keep them when the same tags are still there.
  bool same = tags.size() == tags_.size();
  for (size_t i = 0; same && i < tags.size(); ++i) same = tags[i]->name == tags_[i]->name;
  if (!same) {
    if (current_ >= 0) table_.set_order(nullptr);
    current_ = -1;
    orders_.clear();
  }
  tags_ = std::move(tags);
  std::memcpy(head_, loaded_head, sizeof head_);
  head_known_ = true;
  return {};
}

void CdxIndex::prepare_tag(Tag& t) {
  t.null_prefix = (t.hdr.options & kCdxNullable) != 0;
  Result<Expr> key = Expr::compile(t.hdr.key_expr, layout_, codepage_mark_);
  if (!key.ok()) {
    t.error = key.error().message;
    t.kind = KeyKind::Character;
  } else {
    t.kind = key->key_kind();
    t.null_bits = null_bits_read_by(*key);
    int expect = key->key_size() + (t.null_prefix ? 1 : 0);
    if (t.kind != KeyKind::Character && expect != t.hdr.key_length) {
      t.error = "key length " + std::to_string(t.hdr.key_length) + " does not fit the expression";
    }
    t.key = std::move(*key);
  }
  t.pad = t.kind == KeyKind::Character ? ' ' : 0;
  if (!t.hdr.for_expr.empty()) {
    Result<Expr> f = Expr::compile(t.hdr.for_expr, layout_, codepage_mark_);
    if (!f.ok()) {
      if (t.error.empty()) t.error = f.error().message;
    } else {
      t.filter = std::move(*f);
    }
  }
}

Result<CdxNode*> CdxIndex::node(uint32_t offset, const Tag& tree) {
  if (CdxNode* cached = cache_.find(offset)) {
    if (cached->key_length != tree.key_length()) return corrupt("index page shared by two tags");
    return cached;
  }
  if (offset % kCdxPageSize != 0 || offset < kCdxPageSize || offset >= file_end_) {
    return corrupt("index " + path_.string() + ": page pointer " + std::to_string(offset) +
                   " outside the file");
  }
  uint8_t page[kCdxPageSize];
  if (auto d = dirty_.find(offset); d != dirty_.end()) {
    std::memcpy(page, d->second.data(), kCdxPageSize);
  } else {
    Result<size_t> n = file_->read_at(offset, page, kCdxPageSize);
    if (!n.ok()) return n.error();
    if (*n < kCdxPageSize) std::memset(page + *n, 0, kCdxPageSize - *n);
  }
  CdxNode decoded;
  Status st = CdxNode::decode(page, tree.key_length(), tree.pad, decoded);
  if (!st.ok())
    return corrupt("index " + path_.string() + " page " + std::to_string(offset) + ": " +
                   st.error().message);
  return &cache_.insert(offset, std::move(decoded));
}

Status CdxIndex::put_node(uint32_t offset, const Tag& tree, CdxNode n) {
  if (!n.fits(tree.pad)) return make_error(ErrorKind::Invalid, "index: node does not fit its page");
  cache_[offset] = std::move(n);
  changed_page(offset, tree);
  return {};
}

Result<uint32_t> CdxIndex::allocate_page() {
  if (free_list_ != 0) {
    uint32_t off = free_list_;
    uint8_t head[4] = {0, 0, 0, 0};
    if (auto d = dirty_.find(off); d != dirty_.end()) {
      std::memcpy(head, d->second.data(), 4);
    } else {
      XBASE_TRY(file_->read_exact(off, head, 4, "free index page"));
    }
    uint32_t next = uint32_t{head[0]} | (uint32_t{head[1]} << 8) | (uint32_t{head[2]} << 16) |
                    (uint32_t{head[3]} << 24);
    free_list_ = (next % kCdxPageSize == 0 && next < file_end_ && next != off) ? next : 0;
    header_dirty_ = true;
    cache_.erase(off);
    return off;
  }
  if (file_end_ > 0xFFFFFFFFu - 2 * kCdxPageSize)
    return make_error(ErrorKind::Invalid, "index file too large");
  uint32_t off = file_end_;
  file_end_ += kCdxPageSize;
  return off;
}

Status CdxIndex::free_page(uint32_t offset) {
  uint8_t page[kCdxPageSize] = {};
  for (int i = 0; i < 4; ++i) page[i] = static_cast<uint8_t>(free_list_ >> (8 * i));
  XBASE_TRY(write_page(offset, page));
  cache_.erase(offset);
  free_list_ = offset;
  header_dirty_ = true;
  return {};
}

}  // namespace xbase
