// Whole-file builds of a compound index: every tag's keys read from the records in blocks,
// sorted (in memory, or in runs on disk merged when they do not fit: KeySort.h) and written
// bottom-up as fresh trees straight from the sorted stream; reindex, adding and dropping tags.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

#include "xbase/CdxIndex.h"
#include "xbase/CdxIndexParts.h"
#include "xbase/CdxOrder.h"
#include "xbase/CodePage.h"
#include "xbase/KeySort.h"
#include "xbase/Table.h"
#include "xbase/WriteIntent.h"

namespace xbase {

using cdx::upper_ascii;

namespace {

constexpr size_t kBuildReadBytes = 1u << 20;  // records read at once by a build
constexpr size_t kTreeWriteBytes = 1u << 20;  // pages of a new tree written at once
constexpr uint64_t kMaxIndexFile = 0xFFFFF000u;

inline void put_be32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

inline uint32_t get_be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The bytes two keys of n bytes have in common at their start (eight at a time: in a word
// loaded little-endian the first byte is the lowest).
inline int common_prefix(const uint8_t* a, const uint8_t* b, int n) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      const uint64_t x = load64(a + i) ^ load64(b + i);
      if (x != 0) return i + (std::countr_zero(x) >> 3);
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// The pad bytes a key of n bytes ends in.
inline int trailing(const uint8_t* key, int n, uint8_t pad) {
  int t = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t pads = 0x0101010101010101ull * pad;
    for (; t + 8 <= n; t += 8) {
      const uint64_t x = load64(key + n - t - 8) ^ pads;
      if (x != 0) return t + (std::countl_zero(x) >> 3);
    }
  }
  while (t < n && key[n - 1 - t] == pad) ++t;
  return t;
}

// A leaf filled entry by entry in key order, packed as it fills: each key's bytes go to the
// page as they come, the descriptors when the leaf is written (their width depends on the
// largest record number). The page is the one CdxNode::encode makes of the same entries, and a
// leaf takes an entry exactly when CdxLeafSizer would.
class LeafPacker {
 public:
  LeafPacker(int key_length, uint8_t pad)
      : klen_(key_length), pad_(pad), bits_(std::bit_width(static_cast<unsigned>(key_length))) {
    reset();
  }

  void reset() {
    count_ = 0;
    stored_ = 0;
    max_recno_ = 0;
    nbytes_ = cdx_leaf_entry_bytes(klen_, 0);
  }

  int count() const { return count_; }
  const uint8_t* last_key() const { return last_; }
  uint32_t last_recno() const { return recnos_[count_ - 1]; }

  // Whether the entry fits; adds it when it does.
  bool add(const uint8_t* key, uint32_t recno) {
    const int trail = trailing(key, klen_, pad_);
    const int dup = count_ > 0 ? std::min(common_prefix(last_, key, klen_), klen_ - trail) : 0;
    const int stored = klen_ - dup - trail;
    int nbytes = nbytes_;
    if (recno > max_recno_) {
      nbytes = cdx_leaf_entry_bytes(klen_, recno);
      if (nbytes == 0) return false;
    }
    if (stored_ + stored + (count_ + 1) * nbytes > kCdxLeafSpace) return false;
    stored_ += stored;
    std::memcpy(keys_ + kCdxPageSize - stored_, key + dup, static_cast<size_t>(stored));
    recnos_[count_] = recno;
    dup_[count_] = static_cast<uint8_t>(dup);
    trail_[count_] = static_cast<uint8_t>(trail);
    ++count_;
    max_recno_ = std::max(max_recno_, recno);
    nbytes_ = nbytes;
    std::memcpy(last_, key, static_cast<size_t>(klen_));
    return true;
  }

  void write(uint16_t attributes, uint32_t left, uint32_t right, uint8_t* page) const {
    const int key_end = static_cast<int>(kCdxPageSize) - stored_;
    std::memset(page, 0, static_cast<size_t>(key_end));
    std::memcpy(page + key_end, keys_ + key_end, static_cast<size_t>(stored_));
    put16(page, attributes);
    put16(page + 2, static_cast<uint32_t>(count_));
    put32(page + 4, left);
    put32(page + 8, right);
    for (int i = 0; i < count_; ++i)
      cdx_put_leaf_descriptor(page, i, nbytes_, bits_, recnos_[i], dup_[i], trail_[i]);
    cdx_put_leaf_layout(page, count_, key_end, nbytes_, bits_);
  }

 private:
  static constexpr int kMaxEntries = kCdxLeafSpace / 2;  // descriptors are 2 bytes at least

  int klen_;
  uint8_t pad_;
  int bits_;
  int count_ = 0;
  int stored_ = 0;  // key bytes, at the end of keys_
  uint32_t max_recno_ = 0;
  int nbytes_ = 0;  // descriptor width for the entries so far
  uint8_t keys_[kCdxPageSize];
  uint8_t last_[kCdxMaxKey];
  uint32_t recnos_[kMaxEntries];
  uint8_t dup_[kMaxEntries];
  uint8_t trail_[kMaxEntries];
};

// Writes entries given in order as a fresh tree at the end of the file: the leaves one after the
// other as they fill (a leaf takes entries while they fit), then each level of interior pages
// above them, the children of a level spread evenly over its pages. Pages go to the file in
// large blocks as they are made.
class TreeWriter {
 public:
  TreeWriter(File& file, uint32_t base, int key_length, uint8_t pad)
      : file_(file),
        base_(base),
        klen_(static_cast<size_t>(key_length)),
        pad_(pad),
        leaf_(key_length, pad) {
    out_.reserve(kTreeWriteBytes);
  }

  Status add(const uint8_t* key, uint32_t recno) {
    if (leaf_.add(key, recno)) return {};
    if (leaf_.count() > 0) {
      XBASE_TRY(close_leaf(false));
      if (leaf_.add(key, recno)) return {};
    }
    return make_error(ErrorKind::Invalid, "index: key does not fit a page");
  }

  // Closes the last leaf and writes the levels above; the root's offset.
  Result<uint32_t> finish() {
    XBASE_TRY(close_leaf(true));
    uint32_t root = base_;
    const size_t cap = static_cast<size_t>(CdxNode::interior_capacity(static_cast<int>(klen_)));
    while (offsets_.size() > 1) {
      const size_t count = offsets_.size();
      const size_t groups = (count + cap - 1) / cap;
      const uint32_t first = next_offset();
      std::vector<uint32_t> up_offsets;
      std::string up_keys;
      std::vector<uint32_t> up_recnos;
      CdxNode in;
      in.key_length = static_cast<int>(klen_);
      for (size_t g = 0; g < groups; ++g) {
        const uint32_t offset = first + static_cast<uint32_t>(g) * kCdxPageSize;
        in.attributes = groups == 1 ? 1 : 0;
        in.left = g == 0 ? kCdxNone : offset - kCdxPageSize;
        in.right = g + 1 == groups ? kCdxNone : offset + kCdxPageSize;
        in.keys.clear();
        in.recnos.clear();
        in.children.clear();
        const size_t from = count * g / groups;
        const size_t to = count * (g + 1) / groups;
        in.keys.append(keys_, from * klen_, (to - from) * klen_);
        in.recnos.assign(recnos_.begin() + static_cast<ptrdiff_t>(from),
                         recnos_.begin() + static_cast<ptrdiff_t>(to));
        in.children.assign(offsets_.begin() + static_cast<ptrdiff_t>(from),
                           offsets_.begin() + static_cast<ptrdiff_t>(to));
        Result<uint8_t*> page = new_page();
        if (!page.ok()) return page.error();
        if (!in.encode(pad_, *page))
          return make_error(ErrorKind::Invalid, "index: interior overflow");
        up_offsets.push_back(offset);
        up_keys.append(keys_, (to - 1) * klen_, klen_);
        up_recnos.push_back(recnos_[to - 1]);
      }
      offsets_ = std::move(up_offsets);
      keys_ = std::move(up_keys);
      recnos_ = std::move(up_recnos);
      root = offsets_.front();
    }
    XBASE_TRY(flush());
    return root;
  }

  // The end of the file after the tree.
  uint32_t end() const { return next_offset(); }

 private:
  uint32_t next_offset() const { return static_cast<uint32_t>(base_ + pages_ * kCdxPageSize); }

  // A page's worth of zero bytes in the output; pages are laid out in the order asked for.
  Result<uint8_t*> new_page() {
    if (uint64_t{base_} + (pages_ + 1) * kCdxPageSize > kMaxIndexFile)
      return make_error(ErrorKind::Invalid, "index file too large");
    if (out_.size() + kCdxPageSize > kTreeWriteBytes) XBASE_TRY(flush());
    out_.append(kCdxPageSize, '\0');
    ++pages_;
    return reinterpret_cast<uint8_t*>(out_.data()) + out_.size() - kCdxPageSize;
  }

  Status flush() {
    if (out_.empty()) return {};
    XBASE_TRY(file_.write_at(base_ + written_, out_));
    written_ += out_.size();
    out_.clear();
    return {};
  }

  // Leaves come first and one after the other, so a leaf's neighbours are the pages beside it.
  Status close_leaf(bool last) {
    const uint32_t offset = next_offset();
    const bool first = offset == base_;
    Result<uint8_t*> page = new_page();
    if (!page.ok()) return page.error();
    leaf_.write(first && last ? 3 : 2, first ? kCdxNone : offset - kCdxPageSize,
                last ? kCdxNone : offset + kCdxPageSize, *page);
    if (leaf_.count() > 0) {
      offsets_.push_back(offset);
      keys_.append(reinterpret_cast<const char*>(leaf_.last_key()), klen_);
      recnos_.push_back(leaf_.last_recno());
    }
    leaf_.reset();
    return {};
  }

  File& file_;
  uint32_t base_;
  size_t klen_;
  uint8_t pad_;
  LeafPacker leaf_;
  uint64_t pages_ = 0;    // pages laid out so far
  uint64_t written_ = 0;  // bytes of them in the file
  std::string out_;       // pages not yet written
  // The level being built above: each child's offset and last entry.
  std::vector<uint32_t> offsets_;
  std::string keys_;
  std::vector<uint32_t> recnos_;
};

}  // namespace

// ---- whole-file builds -----------------------------------------------------------------------

Status CdxIndex::build_file(const std::vector<TagSpec>& definitions) {
  const CodePage& cp = table_.codepage();
  std::vector<std::unique_ptr<Tag>> tags;
  std::set<std::string> names;
  for (const TagSpec& s : definitions) {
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
  // Each tag's entries (key bytes, then the record number big-endian) go to a sorter of its own;
  // the tags share the memory a build may take for them.
  const size_t memory = index_build_memory() / std::max<size_t>(1, tags.size());
  std::vector<std::unique_ptr<KeySorter>> sorters;
  // A key that is one character field as it stands is copied from the record.
  std::vector<std::optional<Expr::FieldSlice>> copied(tags.size());
  for (size_t i = 0; i < tags.size(); ++i) {
    const Tag& t = *tags[i];
    const size_t entry = static_cast<size_t>(t.key_length()) + 4;
    sorters.push_back(std::make_unique<KeySorter>(entry, std::max(memory, entry), *count,
                                                  path_.string() + ".sort"));
    if (t.error.empty() && t.key && !t.filter && !t.null_prefix) {
      copied[i] = t.key->bare_text_field();
      if (copied[i] && copied[i]->width != t.key_length()) copied[i].reset();
    }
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
    for (size_t i = 0; i < tags.size(); ++i) {
      KeySorter& sorter = *sorters[i];
      const size_t klen = static_cast<size_t>(tags[i]->key_length());
      for (uint32_t j = 0; j < n; ++j) {
        const char* rec = block.data() + static_cast<size_t>(j) * record_length;
        const uint32_t r = static_cast<uint32_t>(first + j);
        const char* k = key.data();
        if (const auto& f = copied[i]) {
          k = rec + f->offset;
          if (f->offset + klen > record_length) {  // a record too short reads as blanks
            key.assign(klen, ' ');
            k = key.data();
          }
        } else {
          bool included = false;
          XBASE_TRY(tag_key(*tags[i], std::string_view(rec, record_length), r, key, included));
          if (!included) continue;
          k = key.data();
        }
        if (sorter.full()) XBASE_TRY(sorter.spill());
        uint8_t* e = sorter.push();
        std::memcpy(e, k, klen);
        put_be32(e + klen, r);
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
    KeySorter& sorter = *sorters[i];
    XBASE_TRY(sorter.finish());
    TreeWriter tree(*file_, file_end_, t.key_length(), t.pad);
    // A unique tag keeps the first entry of every key, which has the lowest record number.
    const bool unique = (t.hdr.options & kCdxUnique) != 0;
    std::string last;
    while (const uint8_t* e = sorter.next()) {
      if (unique) {
        if (!last.empty() && std::memcmp(last.data(), e, klen) == 0) continue;
        last.assign(reinterpret_cast<const char*>(e), klen);
      }
      XBASE_TRY(tree.add(e, get_be32(e + klen)));
    }
    XBASE_TRY(sorter.status());
    Result<uint32_t> root = tree.finish();
    if (!root.ok()) return root.error();
    file_end_ = tree.end();
    t.hdr.root = *root;
    XBASE_TRY(write_tag_header(t));
    sorters[i].reset();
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
    TreeWriter tree(*file_, file_end_, 10, ' ');
    for (uint32_t k : dorder)
      XBASE_TRY(tree.add(reinterpret_cast<const uint8_t*>(dkeys.data()) + k * 10, drecs[k]));
    Result<uint32_t> root = tree.finish();
    if (!root.ok()) return root.error();
    file_end_ = tree.end();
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
  std::vector<TagSpec> definitions;
  std::string current = current_ >= 0 ? tags_[static_cast<size_t>(current_)]->name : "";
  {
    Guard g(*this, false);
    if (g.status().ok()) {
      definitions = current_definitions();
    } else {
      // The file cannot be read: the definitions our write-intent marker keeps, if any.
      definitions = WriteIntent::definitions(path_);
      if (definitions.empty()) return g.status();
    }
  }
  XBASE_TRY(build_replacing(definitions));
  if (!current.empty()) XBASE_TRY(set_order(current));
  return {};
}

Status CdxIndex::add_tag(const TagSpec& tag) {
  if (!table_.exclusive())
    return make_error(ErrorKind::InUse, "adding a tag needs the table opened exclusively");
  std::vector<TagSpec> definitions;
  const CodePage& cp = table_.codepage();
  std::string name = upper_ascii(tag.name);
  {
    Guard g(*this, false);
    XBASE_TRY(g.status());
    for (const auto& t : tags_) {
      if (t->name == name) continue;  // the new definition replaces it
      definitions.push_back(TagSpec{t->name, cp.to_utf8(t->hdr.key_expr),
                                    cp.to_utf8(t->hdr.for_expr), (t->hdr.options & kCdxUnique) != 0,
                                    t->hdr.descending});
    }
  }
  definitions.push_back(tag);
  return build_replacing(definitions);
}

Status CdxIndex::drop_tag(std::string_view name) {
  if (!table_.exclusive())
    return make_error(ErrorKind::InUse, "dropping a tag needs the table opened exclusively");
  std::vector<TagSpec> definitions;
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
      definitions.push_back(TagSpec{t->name, cp.to_utf8(t->hdr.key_expr),
                                    cp.to_utf8(t->hdr.for_expr), (t->hdr.options & kCdxUnique) != 0,
                                    t->hdr.descending});
    }
  }
  if (!found) return make_error(ErrorKind::NotFound, "no tag " + n + " in " + path_.string());
  return build_replacing(definitions);
}

}  // namespace xbase
