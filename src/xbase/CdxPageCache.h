// The decoded pages of one index file, kept between operations while the file's change counter
// holds (CdxIndex drops them all when it changes).
//
// The cache is bounded by an estimate of the memory its pages take (decoded keys, record
// numbers, children and the bookkeeping around them), 32 MiB unless set otherwise: that holds
// every page of a 20-byte-key tag of about a million records. Trimming happens only between
// operations, since pointers into the cache stay valid for the whole of one operation: a cache
// over its bound gives up the leaves used longest ago until it is down to three quarters of the
// bound; interior pages, which every walk from the root passes, go only when they alone are over
// it, again the least recently used first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "xbase/CdxNode.h"

namespace xbase {

class CdxPageCache {
 public:
  static constexpr size_t kDefaultBudget = size_t{32} << 20;

  // The page at offset, or nullptr; a hit counts as a use.
  CdxNode* find(uint32_t offset) {
    auto it = map_.find(offset);
    if (it == map_.end()) return nullptr;
    it->second.used = ++clock_;
    return &it->second.node;
  }
  // Keeps a decoded page (replacing any kept at offset).
  CdxNode& insert(uint32_t offset, CdxNode&& node);
  // The slot for offset, created empty when absent, for the caller to assign.
  CdxNode& operator[](uint32_t offset);
  void erase(uint32_t offset);
  void clear();

  size_t size() const { return map_.size(); }
  size_t bytes() const { return bytes_; }
  size_t budget() const { return budget_; }
  void set_budget(size_t bytes) { budget_ = bytes; }
  bool over_budget() const { return bytes_ > budget_; }
  // Between operations only (it invalidates pointers): brings the cache under its budget.
  void trim();

 private:
  struct Slot {
    CdxNode node;
    uint64_t used = 0;
    size_t bytes = 0;  // as counted in bytes_
  };
  static size_t footprint(const CdxNode& node);

  std::unordered_map<uint32_t, Slot> map_;
  size_t bytes_ = 0;
  size_t budget_ = kDefaultBudget;
  uint64_t clock_ = 0;
};

}  // namespace xbase
