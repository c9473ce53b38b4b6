/*
 * Walks the entries of one index tag, remembering its place as a key and record number instead of
 * a page position. A step from an entry looks that pair up again, so the walk carries on after the
 * tree has changed. edge and step think in ascending key order; the public moves turn the
 * direction round for a descending tag. A result of 0 means no entry, and state_ then tells which
 * end the walk stands at.
 */
#include "xbase/CdxOrder.h"

#include "xbase/CdxIndex.h"
#include "xbase/CdxIndexParts.h"
#include "xbase/Table.h"

namespace xbase {

CdxOrder::CdxOrder(CdxIndex& index, int tag) : index_(index), tag_(tag) {}

void CdxOrder::place(std::string key, uint32_t recno) {
  key_ = std::move(key);
  recno_ = recno;
  state_ = State::At;
}

Result<uint32_t> CdxOrder::edge(bool last) {
  CdxIndex::Guard g(index_, false);
  XBASE_TRY(g.status());
  if (tag_ >= static_cast<int>(index_.tags_.size()))
    return make_error(ErrorKind::NotFound, "tag dropped");
  const CdxIndex::Tag& t = *index_.tags_[static_cast<size_t>(tag_)];
  Result<CdxIndex::Position> p = index_.edge(t, last);
  if (!p.ok()) return p.error();
  CdxIndex::Position pos = *p;
  if (last && pos.index < 0) {
    // The rightmost leaf is empty: the last entry is further left.
    pos.index = 0;
    Result<bool> moved = index_.step(t, pos, false);
    if (!moved.ok()) return moved.error();
  }
  Result<std::optional<IndexEntry>> e = index_.entry_at(t, pos);
  if (!e.ok()) return e.error();
  if (!e->has_value()) {
    // With no entry found, the state still allows a step back inwards, which calls edge again and
    // so finds entries added since.
    state_ = last ? State::Before : State::After;
    return 0u;
  }
  place(std::move((*e)->key), (*e)->recno);
  return recno_;
}

Result<uint32_t> CdxOrder::step(bool forward) {
  // Off the end, only a step inwards has somewhere to go; one further outwards returns 0 and
  // leaves the state alone.
  if (state_ != State::At) {
    if (forward && state_ == State::Before) return edge(false);
    if (!forward && state_ == State::After) return edge(true);
    return 0u;
  }
  CdxIndex::Guard g(index_, false);
  XBASE_TRY(g.status());
  if (tag_ >= static_cast<int>(index_.tags_.size()))
    return make_error(ErrorKind::NotFound, "tag dropped");
  const CdxIndex::Tag& t = *index_.tags_[static_cast<size_t>(tag_)];
  const auto* key = reinterpret_cast<const uint8_t*>(key_.data());
  Result<std::optional<IndexEntry>> e = std::optional<IndexEntry>();
  // From key K and record 7 the lookup asks for (K, 8), so other records with the same key come
  // next, in record order.
  if (forward) {
    // The first entry after (key, recno), found afresh: the tree may have changed.
    Result<CdxIndex::Position> p = recno_ == 0xFFFFFFFFu
                                       ? index_.locate(t, key, key_.size(), recno_)
                                       : index_.locate(t, key, key_.size(), recno_ + 1);
    if (!p.ok()) return p.error();
    e = index_.entry_at(t, *p);
  } else {
    Result<CdxIndex::Position> p = index_.locate(t, key, key_.size(), recno_);
    if (!p.ok()) return p.error();
    CdxIndex::Position pos = *p;
    Result<bool> moved = index_.step(t, pos, false);
    if (!moved.ok()) return moved.error();
    if (*moved || pos.index >= 0) e = index_.entry_at(t, pos);
  }
  if (!e.ok()) return e.error();
  if (!e->has_value()) {
    state_ = forward ? State::After : State::Before;
    return 0u;
  }
  place(std::move((*e)->key), (*e)->recno);
  return recno_;
}

namespace {
// An index past the tags counts as ascending here; edge and step then report the dropped tag.
bool descending(const std::vector<std::unique_ptr<CdxIndex::Tag>>& tags, int tag) {
  return tag < static_cast<int>(tags.size()) && tags[static_cast<size_t>(tag)]->hdr.descending;
}
}  // namespace

// In a descending tag the first entry is the one with the largest key, so edge is asked for the
// last.
Result<uint32_t> CdxOrder::first() { return edge(descending(index_.tags_, tag_)); }
Result<uint32_t> CdxOrder::last() { return edge(!descending(index_.tags_, tag_)); }
Result<uint32_t> CdxOrder::next() { return step(!descending(index_.tags_, tag_)); }
Result<uint32_t> CdxOrder::previous() { return step(descending(index_.tags_, tag_)); }

// Builds the key from the record's data without searching the tree, and places the order there
// even if the tag leaves the record out; the next step then goes to its neighbour. Record 0 stands
// for the end of the order: next returns 0 and previous enters at the last entry.
Status CdxOrder::sync(uint32_t recno) {
  bool desc = descending(index_.tags_, tag_);
  if (recno == 0) {
    state_ = desc ? State::Before : State::After;
    return {};
  }
  std::string rec;
  XBASE_TRY(index_.table_.read_record(recno, rec));
  if (tag_ >= static_cast<int>(index_.tags_.size()))
    return make_error(ErrorKind::NotFound, "tag dropped");
  std::string key;
  bool included = false;
  XBASE_TRY(index_.tag_key(*index_.tags_[static_cast<size_t>(tag_)], rec, recno, key, included));
  place(std::move(key), recno);
  return {};
}

}  // namespace xbase
