#include "xbase/CdxIndex.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "xbase/CdxIndexParts.h"
#include "xbase/CdxOrder.h"
#include "xbase/CodePage.h"
#include "xbase/Table.h"

namespace xbase {

namespace {

// The CDX lock byte: read lock while reading pages, write lock while changing them. Far beyond
// any real page, so it never hides data from readers that take no locks.
constexpr uint64_t kLockOffset = 0x7FFFFFFEu;
constexpr double kLockWaitSeconds = 60;
constexpr size_t kCacheLimit = 16384;  // decoded pages kept between operations
constexpr int kMaxDepth = 64;
constexpr size_t kBuildReadBytes = 1u << 20;  // records read at once by a build

std::string upper_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return r;
}

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

Error corrupt(const std::string& what) { return make_error(ErrorKind::Corrupt, what); }

// Entry numbers in key order, equal keys in entry order (which is record order in a build).
// The first eight key bytes, read as one big-endian number, settle nearly every comparison
// without reaching into the key array, which a sort of a million keys would otherwise spend
// most of its time waiting for.
std::vector<uint32_t> sorted_entries(const std::string& bytes, size_t klen) {
  struct Item {
    uint64_t head;
    uint32_t entry;
  };
  const size_t n = klen == 0 ? 0 : bytes.size() / klen;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t head_len = std::min<size_t>(klen, 8);
  std::vector<Item> items(n);
  for (size_t e = 0; e < n; ++e) {
    uint64_t h = 0;
    for (size_t b = 0; b < 8; ++b) h = (h << 8) | (b < head_len ? p[e * klen + b] : 0);
    items[e] = {h, static_cast<uint32_t>(e)};
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    if (klen > 8) {
      int c = std::memcmp(p + a.entry * klen + 8, p + b.entry * klen + 8, klen - 8);
      if (c != 0) return c < 0;
    }
    return a.entry < b.entry;
  });
  std::vector<uint32_t> order(n);
  for (size_t e = 0; e < n; ++e) order[e] = items[e].entry;
  return order;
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
  (void)flush();
  table_.set_order(nullptr);
  table_.detach_index(this);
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
  (void)read_only;
  std::unique_ptr<CdxIndex> index(new CdxIndex(table, path, std::move(*file)));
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
  Result<std::unique_ptr<File>> file = File::open(path, File::Mode::CreateTruncate);
  if (!file.ok()) return file.error();
  std::unique_ptr<CdxIndex> index(new CdxIndex(table, path, std::move(*file)));
  Status built = index->build_new(tags);
  if (!built.ok()) {
    // A half-written file would be taken for the table's index by the next open: remove it.
    index.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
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
  if (writing_ && !exclusive_) {
    (void)flush_pages();
  }
  if (!exclusive_) (void)file_->unlock(kLockOffset, 1);
  writing_ = false;
}

void CdxIndex::drop_cache() { cache_.clear(); }

Status CdxIndex::write_page(uint32_t offset, const uint8_t* page) {
  std::memcpy(dirty_[offset].data(), page, kCdxPageSize);
  header_dirty_ = true;
  return {};
}

Status CdxIndex::flush_pages() {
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
  if (lock_depth_ == 0 && exclusive_ && cache_.size() > kCacheLimit) drop_cache();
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
  return file_->write_at(0,
                         std::string_view(reinterpret_cast<const char*>(page.data()), page.size()));
}

Status CdxIndex::write_tag_header(const Tag& tag) {
  std::array<uint8_t, kCdxHeaderSize> page{};
  XBASE_TRY(tag.hdr.encode(page.data()));
  XBASE_TRY(write_page(tag.header_offset, page.data()));
  return write_page(tag.header_offset + kCdxPageSize, page.data() + kCdxPageSize);
}

Status CdxIndex::load() {
  if (fresh_) return {};
  Result<uint64_t> size = file_->size();
  if (!size.ok()) return size.error();
  if (*size < kCdxHeaderSize) return corrupt("index " + path_.string() + ": file too short");
  uint8_t head[16];
  XBASE_TRY(file_->read_exact(0, head, sizeof head, "index header"));
  uint32_t counter =
      (uint32_t{head[8]} << 24) | (uint32_t{head[9]} << 16) | (uint32_t{head[10]} << 8) | head[11];
  if (directory_ && counter == counter_ && (exclusive_ || *size == file_end_)) {
    if (cache_.size() > kCacheLimit) {
      XBASE_TRY(flush_pages());
      drop_cache();
    }
    return {};
  }
  // Another process changed the file (or this is the first look): nothing cached is trusted.
  drop_cache();
  dirty_.clear();
  file_end_ = static_cast<uint32_t>(
      std::min<uint64_t>((*size + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize, 0xFFFFFE00u));
  std::array<uint8_t, kCdxHeaderSize> page{};
  XBASE_TRY(file_->read_exact(0, page.data(), page.size(), "index header"));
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
  auto it = cache_.find(offset);
  if (it != cache_.end()) {
    if (it->second.key_length != tree.key_length()) return corrupt("index page shared by two tags");
    return &it->second;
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
  auto [pos, inserted] = cache_.emplace(offset, std::move(decoded));
  (void)inserted;
  return &pos->second;
}

Status CdxIndex::put_node(uint32_t offset, const Tag& tree, CdxNode n) {
  uint8_t page[kCdxPageSize];
  if (!n.encode(tree.pad, page))
    return make_error(ErrorKind::Invalid, "index: node does not fit its page");
  XBASE_TRY(write_page(offset, page));
  cache_[offset] = std::move(n);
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

// ---- B-tree walking ------------------------------------------------------------------------

namespace {

// Whether entry (k, r) sorts at or after the target; a target shorter than the key length
// is a prefix, which every key beginning with it reaches.
bool at_or_after(const uint8_t* k, uint32_t r, int key_length, const uint8_t* key, size_t key_len,
                 uint32_t recno) {
  size_t n = std::min(key_len, static_cast<size_t>(key_length));
  int c = std::memcmp(k, key, n);
  if (c != 0) return c > 0;
  if (key_len < static_cast<size_t>(key_length)) return true;
  return r >= recno;
}

// The first entry of a node at or after (key, recno): the branch to follow in an interior node,
// the insertion point in a leaf.
size_t lower_bound(const CdxNode& n, int key_length, const uint8_t* key, size_t key_len,
                   uint32_t recno) {
  size_t lo = 0;
  size_t hi = n.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (at_or_after(n.key(mid), n.recnos[mid], key_length, key, key_len, recno)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

}  // namespace

Result<CdxIndex::Position> CdxIndex::locate(const Tag& t, const uint8_t* key, size_t key_len,
                                            uint32_t recno) {
  uint32_t off = t.hdr.root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Result<CdxNode*> r = node(off, t);
    if (!r.ok()) return r.error();
    const CdxNode& n = **r;
    size_t lo = lower_bound(n, t.key_length(), key, key_len, recno);
    if (n.leaf()) return Position{off, static_cast<int>(lo)};
    if (n.size() == 0) return Position{0, 0};
    if (lo == n.size()) lo = n.size() - 1;
    off = n.children[lo];
  }
  return corrupt("index " + path_.string() + ": tree deeper than " + std::to_string(kMaxDepth) +
                 " levels");
}

Result<CdxIndex::Position> CdxIndex::edge(const Tag& t, bool last) {
  uint32_t off = t.hdr.root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Result<CdxNode*> r = node(off, t);
    if (!r.ok()) return r.error();
    const CdxNode& n = **r;
    if (n.leaf()) return Position{off, last ? static_cast<int>(n.size()) - 1 : 0};
    if (n.size() == 0) return Position{0, 0};
    off = last ? n.children.back() : n.children.front();
  }
  return corrupt("index " + path_.string() + ": tree deeper than " + std::to_string(kMaxDepth) +
                 " levels");
}

Result<bool> CdxIndex::step(const Tag& t, Position& pos, bool forward) {
  if (pos.leaf == 0) return false;
  Result<CdxNode*> r = node(pos.leaf, t);
  if (!r.ok()) return r.error();
  const CdxNode* n = *r;
  int next = pos.index + (forward ? 1 : -1);
  if (next >= 0 && next < static_cast<int>(n->size())) {
    pos.index = next;
    return true;
  }
  // Over to the sibling leaf; empty leaves are passed over, a chain longer than the file loops.
  for (uint32_t hops = 0; hops <= file_end_ / kCdxPageSize; ++hops) {
    uint32_t sib = forward ? n->right : n->left;
    if (sib == kCdxNone || sib == 0) {
      pos.index = forward ? static_cast<int>(n->size()) : -1;
      return false;
    }
    if (sib == pos.leaf) return corrupt("index " + path_.string() + ": leaf chain loops");
    const CdxNode* from = n;
    Result<CdxNode*> s = node(sib, t);
    if (!s.ok()) return s.error();
    if (!(*s)->leaf()) return corrupt("index " + path_.string() + ": leaf sibling is not a leaf");
    n = *s;
    // Keys only grow along the chain, so a chain that turns back (a loop) is noticed at once.
    if (from->size() > 0 && n->size() > 0) {
      const CdxNode& lo = forward ? *from : *n;
      const CdxNode& hi = forward ? *n : *from;
      size_t klen = static_cast<size_t>(t.key_length());
      int c = std::memcmp(lo.key(lo.size() - 1), hi.key(0), klen);
      if (c > 0 || (c == 0 && lo.recnos.back() >= hi.recnos.front())) {
        return corrupt("index " + path_.string() + ": leaf chain out of order");
      }
    }
    pos.leaf = sib;
    if (n->size() > 0) {
      pos.index = forward ? 0 : static_cast<int>(n->size()) - 1;
      return true;
    }
  }
  return corrupt("index " + path_.string() + ": leaf chain loops");
}

Result<std::optional<IndexEntry>> CdxIndex::entry_at(const Tag& t, const Position& pos) {
  if (pos.leaf == 0) return std::optional<IndexEntry>();
  Result<CdxNode*> r = node(pos.leaf, t);
  if (!r.ok()) return r.error();
  const CdxNode& n = **r;
  if (pos.index < 0) return std::optional<IndexEntry>();
  if (pos.index >= static_cast<int>(n.size())) {
    // Past this leaf: the entry is the first of the next non-empty leaf.
    Position p = pos;
    p.index = static_cast<int>(n.size()) - 1;
    if (n.size() == 0) {
      Result<bool> moved = step(t, p, true);
      if (!moved.ok()) return moved.error();
      if (!*moved) return std::optional<IndexEntry>();
      return entry_at(t, p);
    }
    Result<bool> moved = step(t, p, true);
    if (!moved.ok()) return moved.error();
    if (!*moved) return std::optional<IndexEntry>();
    return entry_at(t, p);
  }
  IndexEntry e;
  e.key.assign(reinterpret_cast<const char*>(n.key(static_cast<size_t>(pos.index))),
               static_cast<size_t>(t.key_length()));
  e.recno = n.recnos[static_cast<size_t>(pos.index)];
  return std::optional<IndexEntry>(std::move(e));
}

// ---- changing the tree -----------------------------------------------------------------------

namespace {

struct PathStep {
  uint32_t offset;
  size_t index;
};

void set_entry(CdxNode& n, size_t i, const uint8_t* key, uint32_t recno) {
  std::memcpy(n.keys.data() + i * static_cast<size_t>(n.key_length), key,
              static_cast<size_t>(n.key_length));
  n.recnos[i] = recno;
}

void insert_at(CdxNode& n, size_t i, const uint8_t* key, uint32_t recno, uint32_t child) {
  n.keys.insert(i * static_cast<size_t>(n.key_length), reinterpret_cast<const char*>(key),
                static_cast<size_t>(n.key_length));
  n.recnos.insert(n.recnos.begin() + static_cast<std::ptrdiff_t>(i), recno);
  if (!n.leaf()) n.children.insert(n.children.begin() + static_cast<std::ptrdiff_t>(i), child);
}

void erase_at(CdxNode& n, size_t i) {
  n.keys.erase(i * static_cast<size_t>(n.key_length), static_cast<size_t>(n.key_length));
  n.recnos.erase(n.recnos.begin() + static_cast<std::ptrdiff_t>(i));
  if (!n.leaf()) n.children.erase(n.children.begin() + static_cast<std::ptrdiff_t>(i));
}

CdxNode slice(const CdxNode& n, size_t from, size_t to) {
  CdxNode r;
  r.attributes = n.attributes;
  r.key_length = n.key_length;
  r.keys.assign(n.keys, from * static_cast<size_t>(n.key_length),
                (to - from) * static_cast<size_t>(n.key_length));
  r.recnos.assign(n.recnos.begin() + static_cast<std::ptrdiff_t>(from),
                  n.recnos.begin() + static_cast<std::ptrdiff_t>(to));
  if (!n.leaf()) {
    r.children.assign(n.children.begin() + static_cast<std::ptrdiff_t>(from),
                      n.children.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return r;
}

}  // namespace

Status CdxIndex::insert_entry(Tag& t, const uint8_t* key, uint32_t recno) {
  std::vector<PathStep> path;
  uint32_t off = t.hdr.root;
  size_t klen = static_cast<size_t>(t.key_length());
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxDepth) return corrupt("index " + path_.string() + ": tree too deep");
    Result<CdxNode*> r = node(off, t);
    if (!r.ok()) return r.error();
    const CdxNode& n = **r;
    size_t lo = lower_bound(n, t.key_length(), key, klen, recno);
    if (n.leaf()) {
      path.push_back({off, lo});
      break;
    }
    if (n.size() == 0) {
      // An emptied interior root becomes a leaf again.
      CdxNode leaf;
      leaf.attributes = 3;
      leaf.key_length = t.key_length();
      path.push_back({off, 0});
      XBASE_TRY(put_node(off, t, leaf));
      break;
    }
    if (lo == n.size()) lo = n.size() - 1;
    path.push_back({off, lo});
    off = n.children[lo];
  }

  // Insert into the leaf, then carry splits and new maxima up the path.
  size_t level = path.size() - 1;
  Result<CdxNode*> leaf_r = node(path[level].offset, t);
  if (!leaf_r.ok()) return leaf_r.error();
  CdxNode n = **leaf_r;
  size_t pos = path[level].index;
  bool new_max = pos == n.size();
  insert_at(n, pos, key, recno, 0);
  uint32_t child_off = 0;
  for (;;) {
    uint32_t offset = path[level].offset;
    uint8_t page[kCdxPageSize];
    if (n.encode(t.pad, page)) {
      XBASE_TRY(write_page(offset, page));
      const uint8_t* last_key = n.key(n.size() - 1);
      std::string last(reinterpret_cast<const char*>(last_key), klen);
      uint32_t last_recno = n.recnos.back();
      cache_[offset] = std::move(n);
      if (!new_max || level == 0) return {};
      // The node's largest entry changed: so does its entry in the parent.
      --level;
      Result<CdxNode*> pr = node(path[level].offset, t);
      if (!pr.ok()) return pr.error();
      n = **pr;
      size_t idx = path[level].index;
      set_entry(n, idx, reinterpret_cast<const uint8_t*>(last.data()), last_recno);
      new_max = idx == n.size() - 1;
      continue;
    }
    // Split: the first half stays, the second half moves to a new page on the right.
    if (n.size() < 2) return make_error(ErrorKind::Invalid, "index: key does not fit a page");
    size_t mid = n.size() / 2;
    CdxNode left = slice(n, 0, mid);
    CdxNode right = slice(n, mid, n.size());
    Result<uint32_t> roff = allocate_page();
    if (!roff.ok()) return roff.error();
    bool was_root = n.root();
    uint16_t kind = n.leaf() ? 2 : 0;
    left.attributes = right.attributes = kind;
    right.left = offset;
    right.right = n.right;
    left.left = n.left;
    left.right = *roff;
    if (n.right != kCdxNone && n.right != 0) {
      Result<CdxNode*> nb = node(n.right, t);
      if (!nb.ok()) return nb.error();
      CdxNode neighbour = **nb;
      neighbour.left = *roff;
      XBASE_TRY(put_node(n.right, t, std::move(neighbour)));
    }
    std::string lkey(reinterpret_cast<const char*>(left.key(left.size() - 1)), klen);
    uint32_t lrec = left.recnos.back();
    std::string rkey(reinterpret_cast<const char*>(right.key(right.size() - 1)), klen);
    uint32_t rrec = right.recnos.back();
    XBASE_TRY(put_node(offset, t, std::move(left)));
    XBASE_TRY(put_node(*roff, t, std::move(right)));
    child_off = *roff;
    if (was_root) {
      Result<uint32_t> root_off = allocate_page();
      if (!root_off.ok()) return root_off.error();
      CdxNode root;
      root.attributes = 1;
      root.key_length = t.key_length();
      insert_at(root, 0, reinterpret_cast<const uint8_t*>(lkey.data()), lrec, offset);
      insert_at(root, 1, reinterpret_cast<const uint8_t*>(rkey.data()), rrec, child_off);
      XBASE_TRY(put_node(*root_off, t, std::move(root)));
      t.hdr.root = *root_off;
      if (&t == directory_.get()) {
        header_dirty_ = true;
      } else {
        XBASE_TRY(write_tag_header(t));
      }
      return {};
    }
    --level;
    Result<CdxNode*> pr = node(path[level].offset, t);
    if (!pr.ok()) return pr.error();
    n = **pr;
    size_t idx = path[level].index;
    set_entry(n, idx, reinterpret_cast<const uint8_t*>(lkey.data()), lrec);
    insert_at(n, idx + 1, reinterpret_cast<const uint8_t*>(rkey.data()), rrec, child_off);
    new_max = idx + 1 == n.size() - 1;
  }
}

Result<bool> CdxIndex::erase_entry(Tag& t, const uint8_t* key, uint32_t recno) {
  std::vector<PathStep> path;
  uint32_t off = t.hdr.root;
  size_t klen = static_cast<size_t>(t.key_length());
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxDepth) return corrupt("index " + path_.string() + ": tree too deep");
    Result<CdxNode*> r = node(off, t);
    if (!r.ok()) return r.error();
    const CdxNode& n = **r;
    size_t lo = lower_bound(n, t.key_length(), key, klen, recno);
    if (n.leaf()) {
      if (lo == n.size() || n.recnos[lo] != recno || std::memcmp(n.key(lo), key, klen) != 0) {
        return false;  // not there (a record the tag never held)
      }
      path.push_back({off, lo});
      break;
    }
    if (lo == n.size()) return false;
    path.push_back({off, lo});
    off = n.children[lo];
  }
  size_t level = path.size() - 1;
  Result<CdxNode*> lr = node(path[level].offset, t);
  if (!lr.ok()) return lr.error();
  CdxNode n = **lr;
  size_t pos = path[level].index;
  bool was_last = pos == n.size() - 1;
  erase_at(n, pos);
  for (;;) {
    uint32_t offset = path[level].offset;
    if (n.size() == 0 && level > 0) {
      // Unlink the empty node from its level and give its page back.
      if (n.left != kCdxNone && n.left != 0) {
        Result<CdxNode*> nb = node(n.left, t);
        if (!nb.ok()) return nb.error();
        CdxNode x = **nb;
        x.right = n.right;
        XBASE_TRY(put_node(n.left, t, std::move(x)));
      }
      if (n.right != kCdxNone && n.right != 0) {
        Result<CdxNode*> nb = node(n.right, t);
        if (!nb.ok()) return nb.error();
        CdxNode x = **nb;
        x.left = n.left;
        XBASE_TRY(put_node(n.right, t, std::move(x)));
      }
      XBASE_TRY(free_page(offset));
      --level;
      Result<CdxNode*> pr = node(path[level].offset, t);
      if (!pr.ok()) return pr.error();
      n = **pr;
      size_t idx = path[level].index;
      was_last = idx == n.size() - 1;
      erase_at(n, idx);
      continue;
    }
    if (n.size() == 0) {  // the root: an empty tree is one empty leaf
      n.attributes = 3;
      n.children.clear();
      XBASE_TRY(put_node(offset, t, std::move(n)));
      return true;
    }
    std::string last(reinterpret_cast<const char*>(n.key(n.size() - 1)), klen);
    uint32_t last_recno = n.recnos.back();
    XBASE_TRY(put_node(offset, t, std::move(n)));
    // The node's largest entry went away: the parents' entries follow it up.
    while (was_last && level > 0) {
      --level;
      Result<CdxNode*> ur = node(path[level].offset, t);
      if (!ur.ok()) return ur.error();
      CdxNode u = **ur;
      size_t i = path[level].index;
      set_entry(u, i, reinterpret_cast<const uint8_t*>(last.data()), last_recno);
      was_last = i == u.size() - 1;
      XBASE_TRY(put_node(path[level].offset, t, std::move(u)));
    }
    return true;
  }
}

// Writes sorted entries as a fresh tree at the end of the file; returns the root offset.
Result<uint32_t> CdxIndex::bulk_load(Tag& t, std::vector<uint32_t>& order, const std::string& keys,
                                     const std::vector<uint32_t>& recnos) {
  const size_t klen = static_cast<size_t>(t.key_length());
  auto key_of = [&](uint32_t i) {
    return reinterpret_cast<const uint8_t*>(keys.data()) + i * klen;
  };
  struct Child {
    uint32_t offset;
    uint32_t last;  // index of its last entry
  };
  std::vector<Child> level;
  std::string out;  // pages of this tree, written in one go
  uint32_t base = file_end_;
  auto new_page = [&]() {
    out.append(kCdxPageSize, '\0');
    return static_cast<uint32_t>(base + out.size() - kCdxPageSize);
  };
  CdxLeafSizer sizer(t.key_length(), t.pad);
  CdxNode leaf;
  leaf.key_length = t.key_length();
  size_t i = 0;
  std::vector<uint32_t> leaf_offsets;
  std::vector<std::pair<size_t, size_t>> ranges;
  while (i < order.size() || ranges.empty()) {
    size_t start = i;
    sizer.reset();
    while (i < order.size() && sizer.add(key_of(order[i]), recnos[order[i]])) ++i;
    if (i == start && i < order.size())
      return make_error(ErrorKind::Invalid, "index: key does not fit a page");
    ranges.emplace_back(start, i);
    if (order.empty()) break;
  }
  for (size_t r = 0; r < ranges.size(); ++r) leaf_offsets.push_back(new_page());
  for (size_t r = 0; r < ranges.size(); ++r) {
    leaf.attributes = ranges.size() == 1 ? 3 : 2;
    leaf.left = r == 0 ? kCdxNone : leaf_offsets[r - 1];
    leaf.right = r + 1 == ranges.size() ? kCdxNone : leaf_offsets[r + 1];
    leaf.keys.clear();
    leaf.recnos.clear();
    for (size_t k = ranges[r].first; k < ranges[r].second; ++k) {
      leaf.keys.append(reinterpret_cast<const char*>(key_of(order[k])), klen);
      leaf.recnos.push_back(recnos[order[k]]);
    }
    auto* page = reinterpret_cast<uint8_t*>(out.data()) + (leaf_offsets[r] - base);
    if (!leaf.encode(t.pad, page)) return make_error(ErrorKind::Invalid, "index: leaf overflow");
    if (ranges[r].second > ranges[r].first)
      level.push_back({leaf_offsets[r], order[ranges[r].second - 1]});
  }
  uint32_t root = leaf_offsets.front();
  const size_t cap = static_cast<size_t>(CdxNode::interior_capacity(t.key_length()));
  while (level.size() > 1) {
    std::vector<Child> up;
    size_t groups = (level.size() + cap - 1) / cap;
    std::vector<uint32_t> offs;
    for (size_t g = 0; g < groups; ++g) offs.push_back(new_page());
    for (size_t g = 0; g < groups; ++g) {
      CdxNode in;
      in.key_length = t.key_length();
      in.attributes = groups == 1 ? 1 : 0;
      in.left = g == 0 ? kCdxNone : offs[g - 1];
      in.right = g + 1 == groups ? kCdxNone : offs[g + 1];
      // Spread the children evenly over the group pages.
      size_t from = level.size() * g / groups;
      size_t to = level.size() * (g + 1) / groups;
      for (size_t c = from; c < to; ++c) {
        in.keys.append(reinterpret_cast<const char*>(key_of(level[c].last)), klen);
        in.recnos.push_back(recnos[level[c].last]);
        in.children.push_back(level[c].offset);
      }
      auto* page = reinterpret_cast<uint8_t*>(out.data()) + (offs[g] - base);
      if (!in.encode(t.pad, page))
        return make_error(ErrorKind::Invalid, "index: interior overflow");
      up.push_back({offs[g], level[to - 1].last});
    }
    level = std::move(up);
    root = level.front().offset;
  }
  if (uint64_t{base} + out.size() > 0xFFFFF000u)
    return make_error(ErrorKind::Invalid, "index file too large");
  XBASE_TRY(file_->write_at(base, out));
  file_end_ = static_cast<uint32_t>(base + out.size());
  return root;
}

// ---- keys of records -------------------------------------------------------------------------

Status CdxIndex::tag_key(const Tag& t, std::string_view record, uint32_t recno, std::string& key,
                         bool& included) {
  if (!t.error.empty() || !t.key) {
    return make_error(ErrorKind::Unsupported,
                      "tag " + t.name + " cannot be kept current: " + t.error);
  }
  RecordView rv{reinterpret_cast<const uint8_t*>(record.data()), record.size(), recno};
  included = !t.filter || t.filter->test(rv);
  if (t.null_prefix && key_is_null(t, record)) {
    // NULL sorts before every value: indicator 0x00, the rest pad bytes (a NULL date key is
    // all zero bytes in the files Visual FoxPro writes).
    key.assign(1, '\0');
    key.append(static_cast<size_t>(t.key_length()) - 1, static_cast<char>(t.pad));
    return {};
  }
  t.key->key(rv, key);
  size_t want = static_cast<size_t>(t.key_length()) - (t.null_prefix ? 1 : 0);
  if (key.size() != want) key.resize(want, static_cast<char>(t.pad));
  if (t.null_prefix) key.insert(key.begin(), '\x80');
  return {};
}

std::vector<int> CdxIndex::null_bits_read_by(const Expr& e) const {
  std::vector<int> bits;
  for (uint32_t off : e.field_offsets()) {
    for (const auto& [field_offset, bit] : null_bits_) {
      if (field_offset == off) bits.push_back(bit);
    }
  }
  return bits;
}

// NULL propagates through every function a key may use, so the key is NULL when any
// nullable field it reads is.
bool CdxIndex::key_is_null(const Tag& t, std::string_view record) const {
  if (nullflags_offset_ < 0) return false;
  for (int bit : t.null_bits) {
    const size_t at = static_cast<size_t>(nullflags_offset_) + static_cast<size_t>(bit / 8);
    if (at < record.size() && ((static_cast<uint8_t>(record[at]) >> (bit % 8)) & 1)) return true;
  }
  return false;
}

Status CdxIndex::fill_unique_gap(Tag& t, const std::string& key, uint32_t removed) {
  Result<uint32_t> count = table_.record_count();
  if (!count.ok()) return count.error();
  std::string rec;
  std::string k;
  for (uint32_t r = 1; r <= *count; ++r) {
    if (r == removed) continue;
    XBASE_TRY(table_.read_record(r, rec));
    bool included = false;
    XBASE_TRY(tag_key(t, rec, r, k, included));
    if (included && k == key) return insert_entry(t, reinterpret_cast<const uint8_t*>(k.data()), r);
  }
  return {};
}

Status CdxIndex::on_append(uint32_t recno, std::string_view record) {
  Guard g(*this, true);
  XBASE_TRY(g.status());
  std::string key;
  for (auto& tp : tags_) {
    Tag& t = *tp;
    bool included = false;
    XBASE_TRY(tag_key(t, record, recno, key, included));
    if (included) XBASE_TRY(add_key(t, key, recno));
  }
  return {};
}

Status CdxIndex::add_key(Tag& t, const std::string& key, uint32_t recno) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(key.data());
  if (t.hdr.options & kCdxUnique) {
    // A unique tag holds each key once, for the lowest record number that has it.
    Result<Position> p = locate(t, bytes, key.size(), 0);
    if (!p.ok()) return p.error();
    Result<std::optional<IndexEntry>> e = entry_at(t, *p);
    if (!e.ok()) return e.error();
    if (e->has_value() && (*e)->key == key) {
      if ((*e)->recno < recno) return {};
      XBASE_TRY(erase_entry(t, bytes, (*e)->recno));
    }
  }
  return insert_entry(t, bytes, recno);
}

Status CdxIndex::on_change(uint32_t recno, std::string_view old_record,
                           std::string_view new_record) {
  Guard g(*this, true);
  XBASE_TRY(g.status());
  std::string old_key;
  std::string new_key;
  for (auto& tp : tags_) {
    Tag& t = *tp;
    bool old_in = false;
    bool new_in = false;
    XBASE_TRY(tag_key(t, old_record, recno, old_key, old_in));
    XBASE_TRY(tag_key(t, new_record, recno, new_key, new_in));
    if (old_in == new_in && old_key == new_key) continue;
    if (old_in) {
      Result<bool> erased = erase_entry(t, reinterpret_cast<const uint8_t*>(old_key.data()), recno);
      if (!erased.ok()) return erased.error();
      // A unique tag's key passes on to the next record that has it.
      if (*erased && (t.hdr.options & kCdxUnique)) XBASE_TRY(fill_unique_gap(t, old_key, recno));
    }
    if (new_in) XBASE_TRY(add_key(t, new_key, recno));
  }
  return {};
}

Status CdxIndex::on_pack() { return reindex(); }
Status CdxIndex::on_zap() { return reindex(); }

// ---- whole-file builds -----------------------------------------------------------------------

Status CdxIndex::build_file(const std::vector<TagSpec>& specs) {
  const CodePage& cp = table_.codepage();
  std::vector<std::unique_ptr<Tag>> tags;
  std::set<std::string> names;
  for (const TagSpec& s : specs) {
    auto t = std::make_unique<Tag>();
    t->name = upper_ascii(s.name);
    if (t->name.empty() || t->name.size() > 10) {
      return make_error(ErrorKind::Invalid,
                        "tag name \"" + s.name + "\" must have 1 to 10 characters");
    }
    for (char c : t->name) {
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
        return make_error(ErrorKind::Invalid,
                          "tag name \"" + s.name + "\" may hold only letters, digits and _");
      }
    }
    if (!names.insert(t->name).second)
      return make_error(ErrorKind::Exists, "tag " + t->name + " given twice");
    Result<std::string> key = cp.from_utf8(s.key);
    if (!key.ok()) return key.error();
    Result<std::string> filter = cp.from_utf8(s.filter);
    if (!filter.ok()) return filter.error();
    Result<Expr> ke = Expr::compile(*key, layout_, codepage_mark_);
    if (!ke.ok())
      return make_error(ErrorKind::Invalid, "tag " + t->name + ": " + ke.error().message);
    if (ke->key_size() < 1 || ke->key_size() > kCdxMaxKey) {
      return make_error(ErrorKind::Invalid, "tag " + t->name + ": key length " +
                                                std::to_string(ke->key_size()) +
                                                " is not between 1 and 240");
    }
    if (!filter->empty()) {
      Result<Expr> fe = Expr::compile(*filter, layout_, codepage_mark_);
      if (!fe.ok())
        return make_error(ErrorKind::Invalid, "tag " + t->name + ": " + fe.error().message);
      if (fe->type() != ExprType::Logical) {
        return make_error(ErrorKind::Invalid,
                          "tag " + t->name + ": the FOR expression is not logical");
      }
    }
    // A key that reads a nullable field can be NULL: such tags carry the indicator byte.
    const bool nullable = !null_bits_read_by(*ke).empty();
    if (nullable && ke->key_size() + 1 > kCdxMaxKey) {
      return make_error(ErrorKind::Invalid,
                        "tag " + t->name + ": key length " + std::to_string(ke->key_size() + 1) +
                            " (with the NULL indicator) is not between 1 and 240");
    }
    t->hdr.key_expr = *key;
    t->hdr.for_expr = *filter;
    t->hdr.key_length = static_cast<uint16_t>(ke->key_size() + (nullable ? 1 : 0));
    t->hdr.options = kCdxCompact | kCdxCompound | (filter->empty() ? 0 : kCdxHasFor) |
                     (s.unique ? kCdxUnique : 0) | (nullable ? kCdxNullable : 0);
    t->hdr.descending = s.descending;
    if (t->hdr.key_expr.size() + t->hdr.for_expr.size() + 2 > 512) {
      return make_error(ErrorKind::Invalid,
                        "tag " + t->name + ": expressions longer than 510 bytes");
    }
    prepare_tag(*t);
    tags.push_back(std::move(t));
  }

  // One pass over the records computes every tag's keys. The current record is written first:
  // a build that took its unsaved bytes would get the same key again from the write's hook.
  XBASE_TRY(table_.flush());
  Result<uint32_t> count = table_.record_count();
  if (!count.ok()) return count.error();
  struct Keys {
    std::string bytes;
    std::vector<uint32_t> recnos;
  };
  std::vector<Keys> all(tags.size());
  for (size_t i = 0; i < tags.size(); ++i) {
    all[i].bytes.reserve(static_cast<size_t>(*count) * tags[i]->key_length());
    all[i].recnos.reserve(*count);
  }
  // The records are read in large blocks and the keys taken straight from the block.
  const size_t record_length = table_.info().record_length;
  const uint32_t per_block = static_cast<uint32_t>(
      std::max<size_t>(1, kBuildReadBytes / std::max<size_t>(1, record_length)));
  std::string block;
  std::string key;
  for (uint64_t first = 1; first <= *count; first += per_block) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(per_block, *count - first + 1));
    XBASE_TRY(table_.read_records(static_cast<uint32_t>(first), n, block));
    for (uint32_t j = 0; j < n; ++j) {
      const std::string_view rec(block.data() + static_cast<size_t>(j) * record_length,
                                 record_length);
      const uint32_t r = static_cast<uint32_t>(first + j);
      for (size_t i = 0; i < tags.size(); ++i) {
        bool included = false;
        XBASE_TRY(tag_key(*tags[i], rec, r, key, included));
        if (!included) continue;
        all[i].bytes.append(key);
        all[i].recnos.push_back(r);
      }
    }
  }
  block = std::string();

  // Lay the file out: directory header, directory leaf, then each tag's header and tree.
  drop_cache();
  dirty_.clear();
  free_list_ = 0;
  XBASE_TRY(file_->truncate(0));
  file_end_ = kCdxHeaderSize + kCdxPageSize;
  for (size_t i = 0; i < tags.size(); ++i) {
    Tag& t = *tags[i];
    t.header_offset = file_end_;
    file_end_ += kCdxHeaderSize;
    const size_t klen = static_cast<size_t>(t.key_length());
    const std::string& bytes = all[i].bytes;
    const std::vector<uint32_t>& recnos = all[i].recnos;
    std::vector<uint32_t> order = sorted_entries(bytes, klen);
    if (t.hdr.options & kCdxUnique) {
      auto last = std::unique(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::memcmp(bytes.data() + a * klen, bytes.data() + b * klen, klen) == 0;
      });
      order.erase(last, order.end());
    }
    Result<uint32_t> root = bulk_load(t, order, bytes, recnos);
    if (!root.ok()) return root.error();
    t.hdr.root = *root;
    XBASE_TRY(write_tag_header(t));
    all[i] = Keys{};
  }

  // The directory: tag names in order, "record numbers" = header offsets.
  auto dir = std::make_unique<Tag>();
  dir->hdr.key_length = 10;
  dir->hdr.options = kCdxCompact | kCdxCompound | kCdxDirectory;
  dir->pad = ' ';
  std::string dkeys;
  std::vector<uint32_t> drecs;
  for (const auto& t : tags) {
    std::string n = t->name;
    n.resize(10, ' ');
    dkeys.append(n);
    drecs.push_back(t->header_offset);
  }
  std::vector<uint32_t> dorder(drecs.size());
  for (uint32_t k = 0; k < dorder.size(); ++k) dorder[k] = k;
  std::sort(dorder.begin(), dorder.end(), [&](uint32_t a, uint32_t b) {
    return std::memcmp(dkeys.data() + a * 10, dkeys.data() + b * 10, 10) < 0;
  });
  CdxNode dleaf;
  dleaf.attributes = 3;
  dleaf.key_length = 10;
  for (uint32_t k : dorder) {
    dleaf.keys.append(dkeys, k * 10, 10);
    dleaf.recnos.push_back(drecs[k]);
  }
  uint8_t page[kCdxPageSize];
  if (dleaf.encode(' ', page)) {
    XBASE_TRY(write_page(kCdxHeaderSize, page));
    dir->hdr.root = kCdxHeaderSize;
  } else {
    Result<uint32_t> root = bulk_load(*dir, dorder, dkeys, drecs);
    if (!root.ok()) return root.error();
    dir->hdr.root = *root;
  }
  directory_ = std::move(dir);
  tags_ = std::move(tags);
  orders_.clear();
  if (current_ >= 0) table_.set_order(nullptr);
  current_ = -1;
  header_dirty_ = true;
  return flush_pages();
}

Status CdxIndex::reindex() {
  std::vector<TagSpec> specs;
  const CodePage& cp = table_.codepage();
  std::string current = current_ >= 0 ? tags_[static_cast<size_t>(current_)]->name : "";
  {
    Guard g(*this, false);
    XBASE_TRY(g.status());
    for (const auto& t : tags_) {
      specs.push_back(TagSpec{t->name, cp.to_utf8(t->hdr.key_expr), cp.to_utf8(t->hdr.for_expr),
                              (t->hdr.options & kCdxUnique) != 0, t->hdr.descending});
    }
  }
  {
    Guard g(*this, true);
    XBASE_TRY(g.status());
    XBASE_TRY(build_file(specs));
  }
  XBASE_TRY(flush());
  if (!current.empty()) XBASE_TRY(set_order(current));
  return {};
}

Status CdxIndex::add_tag(const TagSpec& tag) {
  if (!table_.exclusive())
    return make_error(ErrorKind::InUse, "adding a tag needs the table opened exclusively");
  std::vector<TagSpec> specs;
  const CodePage& cp = table_.codepage();
  std::string name = upper_ascii(tag.name);
  {
    Guard g(*this, false);
    XBASE_TRY(g.status());
    for (const auto& t : tags_) {
      if (t->name == name) continue;  // the new definition replaces it
      specs.push_back(TagSpec{t->name, cp.to_utf8(t->hdr.key_expr), cp.to_utf8(t->hdr.for_expr),
                              (t->hdr.options & kCdxUnique) != 0, t->hdr.descending});
    }
  }
  specs.push_back(tag);
  Guard g(*this, true);
  XBASE_TRY(g.status());
  return build_file(specs);
}

Status CdxIndex::drop_tag(std::string_view name) {
  if (!table_.exclusive())
    return make_error(ErrorKind::InUse, "dropping a tag needs the table opened exclusively");
  std::vector<TagSpec> specs;
  const CodePage& cp = table_.codepage();
  std::string n = upper_ascii(name);
  bool found = false;
  {
    Guard g(*this, false);
    XBASE_TRY(g.status());
    for (const auto& t : tags_) {
      if (t->name == n) {
        found = true;
        continue;
      }
      specs.push_back(TagSpec{t->name, cp.to_utf8(t->hdr.key_expr), cp.to_utf8(t->hdr.for_expr),
                              (t->hdr.options & kCdxUnique) != 0, t->hdr.descending});
    }
  }
  if (!found) return make_error(ErrorKind::NotFound, "no tag " + n + " in " + path_.string());
  Guard g(*this, true);
  XBASE_TRY(g.status());
  return build_file(specs);
}

// ---- orders and seeks ------------------------------------------------------------------------

Status CdxIndex::set_order(std::string_view tag_name) {
  if (tag_name.empty()) {
    current_ = -1;
    table_.set_order(nullptr);
    return {};
  }
  {
    Guard g(*this, false);
    XBASE_TRY(g.status());
  }
  int i = find_tag(tag_name);
  if (i < 0)
    return make_error(ErrorKind::NotFound,
                      "no tag " + upper_ascii(tag_name) + " in " + path_.string());
  if (orders_.size() < tags_.size()) orders_.resize(tags_.size());
  if (!orders_[static_cast<size_t>(i)])
    orders_[static_cast<size_t>(i)] = std::make_unique<CdxOrder>(*this, i);
  current_ = i;
  table_.set_order(orders_[static_cast<size_t>(i)].get());
  return {};
}

Result<std::optional<IndexEntry>> CdxIndex::find(int tag, std::string_view key_bytes,
                                                 SeekMatch match) {
  Guard g(*this, false);
  XBASE_TRY(g.status());
  if (tag < 0 || tag >= static_cast<int>(tags_.size()))
    return make_error(ErrorKind::NotFound, "no such tag");
  const Tag& t = *tags_[static_cast<size_t>(tag)];
  std::string k(key_bytes.substr(0, static_cast<size_t>(t.key_length())));
  if (match == SeekMatch::Exact)
    k.resize(static_cast<size_t>(t.key_length()), static_cast<char>(t.pad));
  Result<Position> p = locate(t, reinterpret_cast<const uint8_t*>(k.data()), k.size(), 0);
  if (!p.ok()) return p.error();
  Result<std::optional<IndexEntry>> e = entry_at(t, *p);
  if (!e.ok()) return e.error();
  if (!e->has_value() || (*e)->key.compare(0, k.size(), k) != 0) return std::optional<IndexEntry>();
  return e;
}

Result<bool> CdxIndex::seek(std::string_view text, SeekMatch match) {
  if (current_ < 0) return make_error(ErrorKind::Invalid, "seek needs an order");
  const Tag& t = *tags_[static_cast<size_t>(current_)];
  if (t.kind != KeyKind::Character) {
    return make_error(ErrorKind::Invalid,
                      "tag " + t.name + " has " + std::string(to_string(t.kind)) + " keys");
  }
  Result<std::string> stored = table_.codepage().from_utf8(text);
  if (!stored.ok()) return stored.error();
  std::string key = t.null_prefix ? "\x80" + *stored : *stored;
  int tag = current_;
  Result<std::optional<IndexEntry>> e = find(tag, key, match);
  if (!e.ok()) return e.error();
  std::string prefix = key.substr(0, std::min(key.size(), static_cast<size_t>(t.key_length())));
  if (match == SeekMatch::Exact) prefix.resize(static_cast<size_t>(t.key_length()), ' ');
  CdxOrder& order = *orders_[static_cast<size_t>(tag)];
  if (e->has_value() && t.hdr.descending) {
    // In a descending order the first match is the last stored one.
    Guard g(*this, false);
    XBASE_TRY(g.status());
    std::string high = prefix;
    high.resize(static_cast<size_t>(t.key_length()), '\xFF');
    Result<Position> p =
        locate(t, reinterpret_cast<const uint8_t*>(high.data()), high.size(), 0xFFFFFFFFu);
    if (!p.ok()) return p.error();
    Position pos = *p;
    Result<bool> moved = step(t, pos, false);
    if (!moved.ok()) return moved.error();
    Result<std::optional<IndexEntry>> last = entry_at(t, pos);
    if (!last.ok()) return last.error();
    if (last->has_value()) *e = std::move(*last);
  }
  Result<uint32_t> count = table_.record_count();
  if (!count.ok()) return count.error();
  if (!e->has_value()) {
    XBASE_TRY(table_.go(*count + 1));
    return false;
  }
  XBASE_TRY(table_.go((*e)->recno));
  order.place((*e)->key, (*e)->recno);
  // Deleted or filtered records are passed over like skip() does.
  if (!table_.showing_deleted() && table_.deleted()) {
    XBASE_TRY(table_.skip(1));
    if (table_.eof()) return false;
    Result<std::string> k = current_key(tag);
    if (!k.ok()) return k.error();
    if (k->compare(0, prefix.size(), prefix) != 0) {
      XBASE_TRY(table_.go(*count + 1));
      return false;
    }
  }
  return true;
}

Result<bool> CdxIndex::seek_number(double value) {
  if (current_ < 0) return make_error(ErrorKind::Invalid, "seek needs an order");
  const Tag& t = *tags_[static_cast<size_t>(current_)];
  if (t.kind == KeyKind::Character || t.kind == KeyKind::Logical) {
    return make_error(ErrorKind::Invalid,
                      "tag " + t.name + " has " + std::string(to_string(t.kind)) + " keys");
  }
  std::string key;
  Expr::key_of_number(t.kind, value, key);
  if (t.null_prefix) key.insert(key.begin(), '\x80');
  int tag = current_;
  Result<std::optional<IndexEntry>> e = find(tag, key, SeekMatch::Exact);
  if (!e.ok()) return e.error();
  Result<uint32_t> count = table_.record_count();
  if (!count.ok()) return count.error();
  if (!e->has_value()) {
    XBASE_TRY(table_.go(*count + 1));
    return false;
  }
  XBASE_TRY(table_.go((*e)->recno));
  orders_[static_cast<size_t>(tag)]->place((*e)->key, (*e)->recno);
  if (!table_.showing_deleted() && table_.deleted()) {
    XBASE_TRY(table_.skip(1));
    if (table_.eof()) return false;
    Result<std::string> k = current_key(tag);
    if (!k.ok()) return k.error();
    if (*k != key) {
      XBASE_TRY(table_.go(*count + 1));
      return false;
    }
  }
  return true;
}

Result<std::string> CdxIndex::current_key(int tag) {
  if (tag < 0 || tag >= static_cast<int>(tags_.size()))
    return make_error(ErrorKind::NotFound, "no such tag");
  std::string key;
  bool included = false;
  XBASE_TRY(tag_key(*tags_[static_cast<size_t>(tag)], table_.record_bytes(), table_.recno(), key,
                    included));
  return key;
}

Result<std::vector<IndexEntry>> CdxIndex::entries(int tag) {
  Guard g(*this, false);
  XBASE_TRY(g.status());
  if (tag < 0 || tag >= static_cast<int>(tags_.size()))
    return make_error(ErrorKind::NotFound, "no such tag");
  const Tag& t = *tags_[static_cast<size_t>(tag)];
  std::vector<IndexEntry> out;
  Result<Position> p = edge(t, false);
  if (!p.ok()) return p.error();
  Position pos = *p;
  std::set<uint32_t> leaves;
  uint32_t leaf = 0;
  for (;;) {
    if (pos.leaf != leaf) {
      leaf = pos.leaf;
      if (!leaves.insert(leaf).second)
        return corrupt("index " + path_.string() + ": leaf chain loops");
    }
    Result<std::optional<IndexEntry>> e = entry_at(t, pos);
    if (!e.ok()) return e.error();
    if (!e->has_value()) break;
    out.push_back(std::move(**e));
    Result<bool> moved = step(t, pos, true);
    if (!moved.ok()) return moved.error();
    if (!*moved) break;
  }
  return out;
}

Result<IndexCheck> CdxIndex::check() {
  IndexCheck report;
  Result<uint32_t> count = table_.record_count();
  if (!count.ok()) return count.error();
  for (size_t i = 0; i < tags_.size(); ++i) {
    const Tag& t = *tags_[i];
    std::string prefix = "tag " + t.name + ": ";
    Result<std::vector<IndexEntry>> have = entries(static_cast<int>(i));
    if (!have.ok()) {
      report.problems.push_back(prefix + have.error().message);
      continue;
    }
    for (size_t k = 1; k < have->size(); ++k) {
      const IndexEntry& a = (*have)[k - 1];
      const IndexEntry& b = (*have)[k];
      if (a.key > b.key || (a.key == b.key && a.recno >= b.recno)) {
        report.problems.push_back(prefix + "entry " + std::to_string(k + 1) + " (record " +
                                  std::to_string(b.recno) + ") is out of order");
        break;
      }
    }
    if (!t.error.empty()) {
      report.problems.push_back(prefix + "cannot be compared with the records: " + t.error);
      continue;
    }
    std::vector<IndexEntry> want;
    std::string rec;
    for (uint32_t r = 1; r <= *count; ++r) {
      XBASE_TRY(table_.read_record(r, rec));
      IndexEntry e;
      bool included = false;
      XBASE_TRY(tag_key(t, rec, r, e.key, included));
      if (!included) continue;
      e.recno = r;
      want.push_back(std::move(e));
    }
    auto less = [](const IndexEntry& a, const IndexEntry& b) {
      return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    };
    std::sort(want.begin(), want.end(), less);
    if (t.hdr.options & kCdxUnique) {
      want.erase(
          std::unique(want.begin(), want.end(),
                      [](const IndexEntry& a, const IndexEntry& b) { return a.key == b.key; }),
          want.end());
    }
    std::vector<IndexEntry> sorted_have = *have;
    std::sort(sorted_have.begin(), sorted_have.end(), less);
    size_t a = 0;
    size_t b = 0;
    size_t missing = 0;
    size_t extra = 0;
    std::string first_missing;
    std::string first_extra;
    while (a < want.size() || b < sorted_have.size()) {
      if (b == sorted_have.size() || (a < want.size() && less(want[a], sorted_have[b]))) {
        if (missing++ == 0) first_missing = std::to_string(want[a].recno);
        ++a;
      } else if (a == want.size() || less(sorted_have[b], want[a])) {
        if (extra++ == 0) first_extra = std::to_string(sorted_have[b].recno);
        ++b;
      } else {
        ++a;
        ++b;
      }
    }
    if (missing > 0) {
      report.problems.push_back(prefix + std::to_string(missing) +
                                " record(s) missing, first record " + first_missing);
    }
    if (extra > 0) {
      report.problems.push_back(prefix + std::to_string(extra) + " extra entr" +
                                (extra == 1 ? "y" : "ies") + ", first for record " + first_extra);
    }
  }
  return report;
}

}  // namespace xbase
