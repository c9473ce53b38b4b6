/*
 * Records the current slot and an open table's order and marker, and on destruction restores them
 * or closes a table opened in between.
 */
#include "data/TableState.h"

#include "data/Records.h"

namespace ism {

TableState::TableState(DataEnv& env, QString alias)
    : env_(env), alias_(std::move(alias)), slot_(env.ws.current_slot()) {
  OpenTable* t = env_.ws.find(alias_);
  was_open_ = t != nullptr;
  if (t) {
    order_ = t->order();
    marker_ = CNREC(env_, alias_);
  }
}

TableState::~TableState() {
  // Looked up again, as the table may have been closed since.
  OpenTable* t = env_.ws.find(alias_);
  if (!was_open_) {
    if (t) env_.ws.close(alias_);
  } else if (t) {
    (void)t->set_order(order_);
    go_marker(env_, alias_, marker_);
  }
  env_.ws.select(slot_);
}

}  // namespace ism
