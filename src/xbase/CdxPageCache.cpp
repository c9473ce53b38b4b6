#include "xbase/CdxPageCache.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace xbase {

size_t CdxPageCache::footprint(const CdxNode& node) {
  // The hash node holding the slot, and the three heap blocks with their allocator headers.
  constexpr size_t kBlock = 16;
  return sizeof(Slot) + 2 * sizeof(void*) + kBlock + node.keys.capacity() + kBlock +
         (node.recnos.capacity() + node.children.capacity()) * sizeof(uint32_t) + 2 * kBlock;
}

CdxNode& CdxPageCache::insert(uint32_t offset, CdxNode&& node) {
  Slot& s = map_[offset];
  bytes_ -= s.bytes;
  s.node = std::move(node);
  s.used = ++clock_;
  s.bytes = footprint(s.node);
  bytes_ += s.bytes;
  return s.node;
}

CdxNode& CdxPageCache::operator[](uint32_t offset) {
  auto [it, added] = map_.try_emplace(offset);
  Slot& s = it->second;
  s.used = ++clock_;
  if (added) {
    // What the caller assigns is not known yet: counted as two pages until the next trim,
    // which measures every page again.
    s.bytes = 2 * kCdxPageSize;
    bytes_ += s.bytes;
  }
  return s.node;
}

void CdxPageCache::erase(uint32_t offset) {
  auto it = map_.find(offset);
  if (it == map_.end()) return;
  bytes_ -= it->second.bytes;
  map_.erase(it);
}

void CdxPageCache::clear() {
  map_.clear();
  bytes_ = 0;
}

void CdxPageCache::trim() {
  bytes_ = 0;
  for (auto& [offset, s] : map_) {
    s.bytes = footprint(s.node);
    bytes_ += s.bytes;
  }
  if (bytes_ <= budget_) return;
  // Leaves before interior pages, each kind oldest first.
  constexpr uint64_t kInterior = uint64_t{1} << 63;
  std::vector<std::pair<uint64_t, uint32_t>> order;
  order.reserve(map_.size());
  for (const auto& [offset, s] : map_)
    order.emplace_back(s.used | (s.node.leaf() ? 0 : kInterior), offset);
  std::sort(order.begin(), order.end());
  const size_t target = budget_ / 4 * 3;
  for (const auto& [used, offset] : order) {
    if (bytes_ <= target) break;
    erase(offset);
  }
}

}  // namespace xbase
