// The guard of a procedure that needs a table: it remembers the current slot and, when the
// table is already open, its order and position; on leaving it restores them, or closes the
// table when the procedure opened it itself.
//
//   TableState state(env, "USERDOCS");
//   if (!state.was_open() && opn_basa(env, "USERDOCS").isEmpty()) return false;
//   ... work with USERDOCS ...
#pragma once

#include <QString>

#include "data/DataEnv.h"

namespace ism {

class TableState {
 public:
  TableState(DataEnv& env, QString alias);
  ~TableState();
  TableState(const TableState&) = delete;
  TableState& operator=(const TableState&) = delete;

  bool was_open() const { return was_open_; }

 private:
  DataEnv& env_;
  QString alias_;
  int slot_;
  bool was_open_;
  QString order_;
  QString marker_;
};

}  // namespace ism
