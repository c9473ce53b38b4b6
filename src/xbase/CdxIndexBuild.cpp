// Whole-file builds of a compound index: every tag's keys read from the records in blocks,
// sorted, and written bottom-up as fresh trees; reindex, adding and dropping tags.
#include <algorithm>
#include <cstring>
#include <set>

#include "xbase/CdxIndex.h"
#include "xbase/CdxIndexParts.h"
#include "xbase/CdxOrder.h"
#include "xbase/CodePage.h"
#include "xbase/Table.h"
#include "xbase/WriteIntent.h"

namespace xbase {

using cdx::upper_ascii;

namespace {

constexpr size_t kBuildReadBytes = 1u << 20;  // records read at once by a build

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
