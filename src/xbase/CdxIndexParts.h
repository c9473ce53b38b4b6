// Internal parts of CdxIndex shared with CdxOrder: a tag as loaded, a position in a tree and
// the per-operation lock guard. Not for use outside the index code.
#pragma once

#include <optional>
#include <string>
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

}  // namespace xbase
