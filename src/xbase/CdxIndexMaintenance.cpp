// Keeping a compound index current as the table changes: inserting and erasing entries with
// page splits and merges, the keys of records (FOR filters, NULL keys), and the table's hooks.
#include <array>
#include <cstring>
#include <optional>

#include "xbase/CdxIndex.h"
#include "xbase/CdxIndexParts.h"
#include "xbase/Table.h"

namespace xbase {

using cdx::corrupt;
using cdx::kMaxDepth;
using cdx::lower_bound;

// ---- changing the tree -----------------------------------------------------------------------

namespace {

struct PathStep {
  uint32_t offset;
  size_t index;
  CdxNode* node;  // as cached when walked down (cached nodes stay where they are)
};

// The nodes from the root down to a leaf, without an allocation per change.
struct Path {
  std::array<PathStep, kMaxDepth> steps;
  size_t count = 0;
  void push_back(PathStep s) { steps[count++] = s; }
  size_t size() const { return count; }
  PathStep& operator[](size_t i) { return steps[i]; }
};

// These change a node's entries: a leaf's measured size is then to be measured again.
void set_entry(CdxNode& n, size_t i, const uint8_t* key, uint32_t recno) {
  std::memcpy(n.keys.data() + i * static_cast<size_t>(n.key_length), key,
              static_cast<size_t>(n.key_length));
  n.recnos[i] = recno;
  n.stored = -1;
}

void insert_at(CdxNode& n, size_t i, const uint8_t* key, uint32_t recno, uint32_t child) {
  n.keys.insert(i * static_cast<size_t>(n.key_length), reinterpret_cast<const char*>(key),
                static_cast<size_t>(n.key_length));
  n.recnos.insert(n.recnos.begin() + static_cast<std::ptrdiff_t>(i), recno);
  if (!n.leaf()) n.children.insert(n.children.begin() + static_cast<std::ptrdiff_t>(i), child);
  n.stored = -1;
}

void erase_at(CdxNode& n, size_t i) {
  n.keys.erase(i * static_cast<size_t>(n.key_length), static_cast<size_t>(n.key_length));
  n.recnos.erase(n.recnos.begin() + static_cast<std::ptrdiff_t>(i));
  if (!n.leaf()) n.children.erase(n.children.begin() + static_cast<std::ptrdiff_t>(i));
  n.stored = -1;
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
  Path path;
  uint32_t off = t.hdr.root;
  size_t klen = static_cast<size_t>(t.key_length());
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxDepth) return corrupt("index " + path_.string() + ": tree too deep");
    Result<CdxNode*> r = node(off, t);
    if (!r.ok()) return r.error();
    CdxNode& n = **r;
    size_t lo = lower_bound(n, t.key_length(), key, klen, recno);
    if (n.leaf()) {
      path.push_back({off, lo, &n});
      break;
    }
    if (n.size() == 0) {
      // An emptied interior root becomes a leaf again.
      CdxNode leaf;
      leaf.attributes = 3;
      leaf.key_length = t.key_length();
      XBASE_TRY(put_node(off, t, leaf));
      Result<CdxNode*> again = node(off, t);
      if (!again.ok()) return again.error();
      path.push_back({off, 0, *again});
      break;
    }
    if (lo == n.size()) lo = n.size() - 1;
    path.push_back({off, lo, &n});
    off = n.children[lo];
  }

  // Insert into the leaf, then carry splits and new maxima up the path.
  size_t level = path.size() - 1;
  CdxNode* leaf_node = path[level].node;
  size_t pos = path[level].index;
  bool new_max = pos == leaf_node->size();
  if (leaf_node->insert_fitting(pos, key, recno, t.pad)) {
    // The common case: the leaf takes the entry where it is cached, and is encoded once when
    // the pages are written. A new largest entry becomes the parents' entry up the path for as
    // long as it is their largest too.
    changed_page(path[level].offset, t);
    while (new_max && level > 0) {
      --level;
      CdxNode& parent = *path[level].node;
      size_t idx = path[level].index;
      set_entry(parent, idx, key, recno);
      changed_page(path[level].offset, t);
      new_max = idx == parent.size() - 1;
    }
    return {};
  }
  CdxNode n = *leaf_node;
  insert_at(n, pos, key, recno, 0);
  uint32_t child_off = 0;
  bool over = true;  // the leaf is known not to hold the new entry
  for (;;) {
    uint32_t offset = path[level].offset;
    if (!over && n.fits(t.pad)) {
      const uint8_t* last_key = n.key(n.size() - 1);
      std::string last(reinterpret_cast<const char*>(last_key), klen);
      uint32_t last_recno = n.recnos.back();
      XBASE_TRY(put_node(offset, t, std::move(n)));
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
      (*nb)->left = *roff;
      changed_page(n.right, t);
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
    over = false;
    new_max = idx + 1 == n.size() - 1;
  }
}

Result<bool> CdxIndex::erase_entry(Tag& t, const uint8_t* key, uint32_t recno) {
  Path path;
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
      path.push_back({off, lo, nullptr});
      break;
    }
    if (lo == n.size()) return false;
    path.push_back({off, lo, nullptr});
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
  Status st = append_keys(recno, record);
  if (!st.ok()) intent_clean_ = false;
  return st;
}

Status CdxIndex::append_keys(uint32_t recno, std::string_view record) {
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
  Status st = change_keys(recno, old_record, new_record);
  if (!st.ok()) intent_clean_ = false;
  return st;
}

Status CdxIndex::change_keys(uint32_t recno, std::string_view old_record,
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

}  // namespace xbase
