// One tag of a CDX file as the active order of its table: a cursor over the tag's entries that
// Table::set_order() follows in top/bottom/skip. The cursor is a (key, record number) pair, not
// a page position, so it stays meaningful when the tree changes underneath it (another process
// appends, a page splits): every move finds its place in the tree again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/Order.h"
#include "xbase/Result.h"

namespace xbase {

class CdxIndex;

class CdxOrder : public Order {
 public:
  CdxOrder(CdxIndex& index, int tag);

  int tag() const { return tag_; }

  Result<uint32_t> first() override;
  Result<uint32_t> last() override;
  Result<uint32_t> next() override;
  Result<uint32_t> previous() override;
  Status sync(uint32_t recno) override;

  // Places the cursor on an entry (after a seek found it).
  void place(std::string key, uint32_t recno);

 private:
  // Moves in stored (ascending) order.
  Result<uint32_t> edge(bool last);
  Result<uint32_t> step(bool forward);

  enum class State { Before, At, After };
  CdxIndex& index_;
  int tag_;
  State state_ = State::Before;
  std::string key_;
  uint32_t recno_ = 0;
};

}  // namespace xbase
