// Walking and seeking a compound index's trees: positions in a tag, steps along the leaf
// chain, the orders that drive the table, seeks, and the check of every tag against the records.
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

#include "xbase/CdxIndex.h"
#include "xbase/CdxIndexParts.h"
#include "xbase/CdxOrder.h"
#include "xbase/CodePage.h"
#include "xbase/Table.h"

namespace xbase {

using cdx::corrupt;
using cdx::kMaxDepth;
using cdx::lower_bound;
using cdx::upper_ascii;

// ---- B-tree walking ------------------------------------------------------------------------

Result<CdxIndex::Position> CdxIndex::locate(const Tag& t, const uint8_t* key, size_t key_len,
                                            uint32_t recno) {
  // Descends from the root, taking in each interior node the first entry at or after (key, recno).
  // A record number of 0 therefore finds the first entry of a key and 0xFFFFFFFF the place after
  // its last one. The depth limit ends a walk through child links that form a cycle.
  uint32_t off = t.hdr.root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Result<CdxNode*> r = node(off, t);
    if (!r.ok()) return r.error();
    const CdxNode& n = **r;
    size_t lo = lower_bound(n, t.key_length(), key, key_len, recno);
    // The index may equal the leaf's size when every entry there sorts before the target.
    // entry_at() and step() both accept such a position, so callers need not adjust it.
    if (n.leaf()) return Position{off, static_cast<int>(lo)};
    if (n.size() == 0) return Position{0, 0};
    // The target sorts after everything in this node. Following the last child still ends in a
    // real leaf, so the result is a place behind the last entry from which step() can go back.
    if (lo == n.size()) lo = n.size() - 1;
    off = n.children[lo];
  }
  return corrupt("index " + path_.string() + ": tree deeper than " + std::to_string(kMaxDepth) +
                 " levels");
}

// Follows the outermost child at each level instead of comparing keys. "First" and "last" mean
// stored key order; the tag's descending flag plays no part here.
Result<CdxIndex::Position> CdxIndex::edge(const Tag& t, bool last) {
  uint32_t off = t.hdr.root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Result<CdxNode*> r = node(off, t);
    if (!r.ok()) return r.error();
    const CdxNode& n = **r;
    // For an empty leaf this gives index -1 or 0, both outside the leaf, so no caller may read an
    // entry at the position without the range checks in entry_at().
    if (n.leaf()) return Position{off, last ? static_cast<int>(n.size()) - 1 : 0};
    if (n.size() == 0) return Position{0, 0};
    off = last ? n.children.back() : n.children.front();
  }
  return corrupt("index " + path_.string() + ": tree deeper than " + std::to_string(kMaxDepth) +
                 " levels");
}

// Moves pos by one entry and returns false when there is none in that direction. It then leaves
// pos just outside the last leaf reached, so a step the other way comes back to the edge entry.
Result<bool> CdxIndex::step(const Tag& t, Position& pos, bool forward) {
  if (pos.leaf == 0) return false;
  Result<CdxNode*> r = node(pos.leaf, t);
  if (!r.ok()) return r.error();
  const CdxNode* n = *r;
  // A position outside the leaf steps back in by the same sum: -1 forward gives 0, and size()
  // backward gives size() - 1.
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
    // pos.leaf advances with each hop, so this catches a leaf linked to itself. Longer cycles are
    // left to the order check below and to the hop limit.
    if (sib == pos.leaf) return corrupt("index " + path_.string() + ": leaf chain loops");
    // Kept across the load of the sibling, because the order check needs both neighbours. It
    // relies on cached nodes staying where they are.
    const CdxNode* from = n;
    Result<CdxNode*> s = node(sib, t);
    if (!s.ok()) return s.error();
    if (!(*s)->leaf()) return corrupt("index " + path_.string() + ": leaf sibling is not a leaf");
    n = *s;
    // Keys only grow along the chain, so a chain that turns back (a loop) is noticed at once.
    if (from->size() > 0 && n->size() > 0) {
      // Sorts the pair by key order whichever way the walk goes, so one comparison serves both
      // directions: the last entry of the left leaf must come before the first of the right one.
      // Equal keys need rising record numbers, so record 5 followed by record 5 under the same key
      // is an error.
      const CdxNode& lo = forward ? *from : *n;
      const CdxNode& hi = forward ? *n : *from;
      size_t klen = static_cast<size_t>(t.key_length());
      int c = std::memcmp(lo.key(lo.size() - 1), hi.key(0), klen);
      if (c > 0 || (c == 0 && lo.recnos.back() >= hi.recnos.front())) {
        return corrupt("index " + path_.string() + ": leaf chain out of order");
      }
    }
    // Set even when the sibling is empty, so that the index stored at the end of the chain belongs
    // to the leaf named in pos.
    pos.leaf = sib;
    if (n->size() > 0) {
      pos.index = forward ? 0 : static_cast<int>(n->size()) - 1;
      return true;
    }
  }
  return corrupt("index " + path_.string() + ": leaf chain loops");
}

// Reads the entry at a position without changing the caller's copy. No value means that the tree
// is empty, or that the position lies before its leaf or behind the last entry of the chain.
Result<std::optional<IndexEntry>> CdxIndex::entry_at(const Tag& t, const Position& pos) {
  if (pos.leaf == 0) return std::optional<IndexEntry>();
  Result<CdxNode*> r = node(pos.leaf, t);
  if (!r.ok()) return r.error();
  const CdxNode& n = **r;
  if (pos.index < 0) return std::optional<IndexEntry>();
  if (pos.index >= static_cast<int>(n.size())) {
    // Past this leaf: the entry is the first of the next non-empty leaf.
    Position p = pos;
    // Standing on the last entry forces step() to cross to the sibling. With 10 entries, index 10
    // becomes 9; step() tries 10, finds it outside and moves on to index 0 of the next non-empty
    // leaf. After a successful step the recursion goes only one level deep.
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

// ---- orders and seeks ------------------------------------------------------------------------

Status CdxIndex::set_order(std::string_view tag_name) {
  if (tag_name.empty()) {
    // An empty name clears the order both here and in the table, so that a later seek() is refused
    // instead of using the former tag.
    current_ = -1;
    table_.set_order(nullptr);
    return {};
  }
  {
    // Held only for this block: taking the lock may reload the tags, and the name must be looked
    // up among the reloaded ones.
    Guard g(*this, false);
    XBASE_TRY(g.status());
  }
  int i = find_tag(tag_name);
  if (i < 0)
    return make_error(ErrorKind::NotFound,
                      "no tag " + upper_ascii(tag_name) + " in " + path_.string());
  // Orders are made on first use and owned here, while the table gets a plain pointer. Each is
  // built from the tag's number, not from a reference to a Tag that a reload would replace.
  if (orders_.size() < tags_.size()) orders_.resize(tags_.size());
  if (!orders_[static_cast<size_t>(i)])
    orders_[static_cast<size_t>(i)] = std::make_unique<CdxOrder>(*this, i);
  current_ = i;
  table_.set_order(orders_[static_cast<size_t>(i)].get());
  return {};
}

// Returns the first stored entry that matches, without moving the table. key_bytes must already be
// in stored form, including the indicator byte of a nullable key; bytes beyond the key length are
// ignored.
Result<std::optional<IndexEntry>> CdxIndex::find(int tag, std::string_view key_bytes,
                                                 SeekMatch match) {
  Guard g(*this, false);
  XBASE_TRY(g.status());
  if (tag < 0 || tag >= static_cast<int>(tags_.size()))
    return make_error(ErrorKind::NotFound, "no such tag");
  const Tag& t = *tags_[static_cast<size_t>(tag)];
  const size_t klen = static_cast<size_t>(t.key_length());
  uint8_t k[kCdxMaxKey];
  size_t n = std::min(key_bytes.size(), klen);
  std::memcpy(k, key_bytes.data(), n);
  // With a key length of 5, "AB" becomes "AB" and three pad bytes for an exact match, so "ABC" is
  // no match. Otherwise n stays 2 and any key beginning with "AB" will do.
  if (match == SeekMatch::Exact) {
    std::memset(k + n, t.pad, klen - n);
    n = klen;
  }
  // Record number 0 sorts before real records, so among equal full-length keys the lowest record
  // is found.
  Result<Position> p = locate(t, k, n, 0);
  if (!p.ok()) return p.error();
  Result<std::optional<IndexEntry>> e = entry_at(t, *p);
  if (!e.ok()) return e.error();
  // locate() stops at the first entry at or after the key, which may be a larger key altogether.
  // Only comparing the n bytes tells a match from a mere successor.
  if (!e->has_value() || (*e)->key.compare(0, n, reinterpret_cast<const char*>(k), n) != 0)
    return std::optional<IndexEntry>();
  return e;
}

namespace {

// Moves the table to the record of an entry a seek found and places the order there. The
// table's move would sync the order from the record (its key evaluated again); the entry
// already says where the order stands.
Status go_to_entry(Table& table, CdxOrder& order, IndexEntry&& e) {
  if (table.order() == &order) {
    // The order is detached for the move and put back before the status is looked at, so a failed
    // go() does not leave the table without its order.
    table.set_order(nullptr);
    Status st = table.go(e.recno);
    table.set_order(&order);
    XBASE_TRY(st);
  } else {
    XBASE_TRY(table.go(e.recno));
  }
  order.place(std::move(e.key), e.recno);
  return {};
}

}  // namespace

// Finds the first entry in the order's own direction, moves the table there and passes over a
// hidden record. On no match the table stands behind its last record and the result is false, not
// an error.
Result<bool> CdxIndex::seek(std::string_view text, SeekMatch match) {
  // One lock for the whole seek: a reload (another process changed the file) replaces the
  // tags, so no reference to one may be taken before it or outlive it.
  // The current record is written first: moving inside the read lock must not write.
  XBASE_TRY(table_.flush());
  Guard whole(*this, false);
  XBASE_TRY(whole.status());
  if (current_ < 0) return make_error(ErrorKind::Invalid, "seek needs an order");
  const Tag& t = *tags_[static_cast<size_t>(current_)];
  if (t.kind != KeyKind::Character) {
    return make_error(ErrorKind::Invalid,
                      "tag " + t.name + " has " + std::string(to_string(t.kind)) + " keys");
  }
  // Keys hold bytes in the table's code page, so the text must be converted before its length is
  // compared with the key length.
  Result<std::string> stored = table_.codepage().from_utf8(text);
  if (!stored.ok()) return stored.error();
  // tag_key() puts 0x80 before every non-NULL key of such a tag. With it even an empty text starts
  // behind the NULL keys, which begin with 0x00.
  std::string key = t.null_prefix ? "\x80" + *stored : std::move(*stored);
  int tag = current_;
  Result<std::optional<IndexEntry>> e = find(tag, key, match);
  if (!e.ok()) return e.error();
  // What every match begins with: the key, cut to the key length; padded when exact.
  std::string& prefix = key;
  if (prefix.size() > static_cast<size_t>(t.key_length()))
    prefix.resize(static_cast<size_t>(t.key_length()));
  if (match == SeekMatch::Exact) prefix.resize(static_cast<size_t>(t.key_length()), ' ');
  CdxOrder& order = *orders_[static_cast<size_t>(tag)];
  if (e->has_value() && t.hdr.descending) {
    // In a descending order the first match is the last stored one.
    Guard g(*this, false);
    XBASE_TRY(g.status());
    // Builds the highest key that can begin with the prefix. With keys "AB1", "AB2", "AC1" and
    // prefix "AB", the search for "AB\xFF" lands on "AC1" and one step back gives "AB2". find()
    // has already shown that a match exists, so the step back ends on one.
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
  // The record count is read only to stand at the end; a found record is read by its number.
  const auto to_end = [this]() -> Status {
    Result<uint32_t> count = table_.record_count();
    if (!count.ok()) return count.error();
    return table_.go(*count + 1);
  };
  if (!e->has_value()) {
    XBASE_TRY(to_end());
    return false;
  }
  XBASE_TRY(go_to_entry(table_, order, std::move(**e)));
  // Deleted or filtered records are passed over like skip() does.
  if (!table_.showing_deleted() && table_.deleted()) {
    // skip() follows the order and may leave the run of matching keys, so the key of the record
    // reached has to be checked again.
    XBASE_TRY(table_.skip(1));
    if (table_.eof()) return false;
    Result<std::string> k = current_key(tag);
    if (!k.ok()) return k.error();
    // Having sought "AB" and skipped to a record with "AC", the seek has failed even though a
    // record was found; the table is sent to the end as for any other miss.
    if (k->compare(0, prefix.size(), prefix) != 0) {
      XBASE_TRY(to_end());
      return false;
    }
  }
  return true;
}

// Works like seek(), but with the value encoded in the tag's own key form and always as an exact
// match. Character and logical tags are refused, as a number is not turned into their keys here.
Result<bool> CdxIndex::seek_number(double value) {
  // The current record is written first: moving inside the read lock must not write.
  XBASE_TRY(table_.flush());
  Guard whole(*this, false);
  XBASE_TRY(whole.status());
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
  const auto to_end = [this]() -> Status {
    Result<uint32_t> count = table_.record_count();
    if (!count.ok()) return count.error();
    return table_.go(*count + 1);
  };
  if (!e->has_value()) {
    XBASE_TRY(to_end());
    return false;
  }
  XBASE_TRY(go_to_entry(table_, *orders_[static_cast<size_t>(tag)], std::move(**e)));
  if (!table_.showing_deleted() && table_.deleted()) {
    XBASE_TRY(table_.skip(1));
    if (table_.eof()) return false;
    Result<std::string> k = current_key(tag);
    if (!k.ok()) return k.error();
    // The sought key is compared whole here, as a number has no meaningful prefix.
    if (*k != key) {
      XBASE_TRY(to_end());
      return false;
    }
  }
  return true;
}

// Computes the key from the record's bytes instead of reading the tree. It ignores whether the FOR
// filter admits the record, and fails for a tag whose expressions cannot be evaluated. It takes no
// lock itself; the seeks call it under theirs.
Result<std::string> CdxIndex::current_key(int tag) {
  if (tag < 0 || tag >= static_cast<int>(tags_.size()))
    return make_error(ErrorKind::NotFound, "no such tag");
  std::string key;
  bool included = false;
  XBASE_TRY(tag_key(*tags_[static_cast<size_t>(tag)], table_.record_bytes(), table_.recno(), key,
                    included));
  return key;
}

// Lists the tag in stored, ascending order, even for a descending tag.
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
  // step() compares only neighbouring leaves, so the walk also remembers each leaf it has entered.
  // The set is touched once per change of leaf, not once per entry.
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

// Compares each tag with keys computed afresh from the records. Damage found in a tag goes into
// the report and the next tag is still checked; an error is returned only when the lock, the
// record count, a record or a key cannot be obtained.
Result<IndexCheck> CdxIndex::check() {
  IndexCheck report;
  // The tags stay loaded for the whole check (see seek()).
  Guard whole(*this, false);
  XBASE_TRY(whole.status());
  if (Result<uint64_t> size = file_->size(); size.ok() && *size % kCdxPageSize != 0) {
    report.problems.push_back("index file ends inside a page (" + std::to_string(*size) +
                              " bytes)");
  }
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
    // Uses the entries as walked, before any sorting. Only the first misplaced entry is reported,
    // counted from 1: k = 1 compares the first two and names entry 2.
    for (size_t k = 1; k < have->size(); ++k) {
      const IndexEntry& a = (*have)[k - 1];
      const IndexEntry& b = (*have)[k];
      if (a.key > b.key || (a.key == b.key && a.recno >= b.recno)) {
        report.problems.push_back(prefix + "entry " + std::to_string(k + 1) + " (record " +
                                  std::to_string(b.recno) + ") is out of order");
        break;
      }
    }
    // Comes after the order check, which needs no expressions and so still covers such a tag.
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
      // The same function makes the keys when records change, so FOR filters, padding and NULL
      // keys are treated alike on both sides of the comparison.
      XBASE_TRY(tag_key(t, rec, r, e.key, included));
      if (!included) continue;
      e.recno = r;
      want.push_back(std::move(e));
    }
    // The tree's own order: key bytes first, then record number. Both lists must be sorted by it
    // for the merge below to work.
    auto less = [](const IndexEntry& a, const IndexEntry& b) {
      return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    };
    std::sort(want.begin(), want.end(), less);
    if (t.hdr.options & kCdxUnique) {
      // Equal keys are adjacent and sorted by record number, so the lowest one stays, as add_key()
      // keeps it: of records 3 and 7 with one key, 3 remains.
      want.erase(
          std::unique(want.begin(), want.end(),
                      [](const IndexEntry& a, const IndexEntry& b) { return a.key == b.key; }),
          want.end());
    }
    // A misplaced entry would throw the merge out of step and be counted as missing and extra.
    // Sorting a copy leaves that fault to the order check alone.
    std::vector<IndexEntry> sorted_have = *have;
    std::sort(sorted_have.begin(), sorted_have.end(), less);
    size_t a = 0;
    size_t b = 0;
    size_t missing = 0;
    size_t extra = 0;
    std::string first_missing;
    std::string first_extra;
    // Merges the two sorted lists; whichever side has the smaller entry holds one that the other
    // lacks. An entry stored under an outdated key counts twice, once as missing under the right
    // key and once as extra under the old one.
    while (a < want.size() || b < sorted_have.size()) {
      if (b == sorted_have.size() || (a < want.size() && less(want[a], sorted_have[b]))) {
        // "First" means first in key order, which need not be the lowest record number.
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
