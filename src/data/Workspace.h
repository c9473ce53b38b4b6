// The open tables of the program: numbered slots from 1, each holding at most one table under
// an alias, and the current slot that unqualified table operations work on. Slots 1 to 10 are
// for callers that choose a slot themselves; GET_AREA hands out free slots from 11 upwards.
// A slot number is never reused while its table is open. Closing a table frees its slot.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "data/OpenTable.h"

namespace ism {

class Workspace {
 public:
  static constexpr int kFirstAutoSlot = 11;
  static constexpr int kMaxSlots = 32767;

  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The slot named by text: a slot number ("12") or an alias (case-insensitive). A number is
  // returned even when the slot is free; an unknown alias gives nullopt.
  std::optional<int> slot_of(const QString& slot_or_alias) const;

  OpenTable* at(int slot);
  // The table open under an alias (case-insensitive), or nullptr.
  OpenTable* find(const QString& alias);
  bool used(const QString& alias) const;
  bool in_use(int slot) const;

  int current_slot() const { return current_; }
  void select(int slot);  // REQUIRES: 1 <= slot <= kMaxSlots
  // The table of the current slot, or nullptr when it is free.
  OpenTable* current() { return at(current_); }

  // The lowest free slot from 11, as text (GET_AREA); empty when every slot is taken.
  QString GET_AREA() const;
  int lowest_free_slot() const;   // from kFirstAutoSlot; 0 when none
  int highest_free_slot() const;  // 0 when none

  // Puts a table into a slot, closing what the slot held before. The slot does not become
  // current.
  void put(int slot, std::unique_ptr<OpenTable> table);
  // Closes the table of a slot / of an alias; no-op when nothing is open there.
  void close(int slot);
  void close(const QString& alias);
  void close_all();

  int open_count() const { return static_cast<int>(slots_.size()); }

 private:
  std::map<int, std::unique_ptr<OpenTable>> slots_;
  int current_ = 1;
};

}  // namespace ism
