// Internal parts of CdxIndex shared with CdxOrder and between the index's source files: a tag as
// loaded, a position in a tree, the per-operation lock guard and the searches within a node.
// Not for use outside the index code.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/CdxIndex.h"

namespace xbase {

struct CdxIndex::Tag {
  std::string name;  // upper case
  uint32_t header_offset = 0;
  CdxTagHeader hdr;
  uint8_t pad = ' ';
  bool null_prefix = false;    // keys of nullable columns begin with an indicator byte
  std::vector<int> null_bits;  // _NullFlags bits of the nullable fields the key reads
  std::optional<Expr> key;
  std::optional<Expr> filter;
  KeyKind kind = KeyKind::Character;
  std::string error;
  int key_length() const { return hdr.key_length; }
};

struct CdxIndex::Position {
  uint32_t leaf = 0;  // 0 = empty tree
  int index = 0;      // may be -1 (before the leaf) or size() (after it)
};

// Holds the CDX lock for one operation (nested operations share it).
class CdxIndex::Guard {
 public:
  Guard(CdxIndex& index, bool write) : index_(index) {
    status_ = write ? index.begin_write() : index.begin_read();
  }
  ~Guard() {
    if (status_.ok()) index_.end();
  }
  const Status& status() const { return status_; }

 private:
  CdxIndex& index_;
  Status status_;
};

namespace cdx {

constexpr int kMaxDepth = 64;

// Cold helpers, out of line (CdxIndex.cpp) so that the error paths stay small.
std::string upper_ascii(std::string_view s);
Error corrupt(const std::string& what);

// Whether entry (k, r) sorts at or after the target; a target shorter than the key length
// is a prefix, which every key beginning with it reaches.
// memcmp of n bytes; keys mostly differ in their first eight bytes, compared as one word.
inline int compare_key_bytes(const uint8_t* a, const uint8_t* b, size_t n) {
  if (n >= 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return x < y ? -1 : 1;
    }
    return std::memcmp(a + 8, b + 8, n - 8);
  }
  return std::memcmp(a, b, n);
}

inline bool at_or_after(const uint8_t* k, uint32_t r, int key_length, const uint8_t* key,
                        size_t key_len, uint32_t recno) {
  size_t n = std::min(key_len, static_cast<size_t>(key_length));
  int c = compare_key_bytes(k, key, n);
  if (c != 0) return c > 0;
  if (key_len < static_cast<size_t>(key_length)) return true;
  return r >= recno;
}

// The first entry of a node at or after (key, recno): the branch to follow in an interior node,
// the insertion point in a leaf.
inline size_t lower_bound(const CdxNode& n, int key_length, const uint8_t* key, size_t key_len,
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

}  // namespace cdx

}  // namespace xbase
