/*
 * Keeps open tables in an ordered map from slot number to owned table, so an entry exists exactly
 * while its slot is taken and erasing the entry closes the table. Alias lookups walk the map in
 * ascending slot order and take the first match. The pointers handed out belong to the map and die
 * when their slot is closed or refilled.
 */
#include "data/Workspace.h"

namespace ism {

Workspace::Workspace() = default;
Workspace::~Workspace() { close_all(); }

// Text that parses as an integer is settled as a slot number before aliases are tried, so "0" or
// "40000" gives nullopt without a search.
std::optional<int> Workspace::slot_of(const QString& slot_or_alias) const {
  const QString text = slot_or_alias.trimmed();
  if (text.isEmpty()) return std::nullopt;
  bool numeric = false;
  const int n = text.toInt(&numeric);
  if (numeric) {
    if (n < 1 || n > kMaxSlots) return std::nullopt;
    return n;
  }
  for (const auto& [slot, table] : slots_)
    if (table->alias().compare(text, Qt::CaseInsensitive) == 0) return slot;
  return std::nullopt;
}

OpenTable* Workspace::at(int slot) {
  auto it = slots_.find(slot);
  return it == slots_.end() ? nullptr : it->second.get();
}

OpenTable* Workspace::find(const QString& alias) {
  for (auto& [slot, table] : slots_)
    if (table->alias().compare(alias.trimmed(), Qt::CaseInsensitive) == 0) return table.get();
  return nullptr;
}

bool Workspace::used(const QString& alias) const {
  return const_cast<Workspace*>(this)->find(alias) != nullptr;
}

bool Workspace::in_use(int slot) const { return slots_.count(slot) != 0; }

void Workspace::select(int slot) { current_ = slot; }

// Walks the unbroken run of taken slots from 11 and stops at the first gap: with 11, 12 and 14
// open it returns 13.
int Workspace::lowest_free_slot() const {
  int slot = kFirstAutoSlot;
  for (auto it = slots_.lower_bound(kFirstAutoSlot); it != slots_.end() && it->first == slot; ++it)
    ++slot;
  return slot <= kMaxSlots ? slot : 0;
}

int Workspace::highest_free_slot() const {
  int slot = kMaxSlots;
  for (auto it = slots_.rbegin(); it != slots_.rend() && it->first == slot; ++it) --slot;
  return slot;
}

// Reserves nothing: two calls without a put between them return the same slot.
QString Workspace::GET_AREA() const {
  const int slot = lowest_free_slot();
  return slot == 0 ? QString() : QString::number(slot);
}

// The table must not be null, because the alias searches dereference every entry.
void Workspace::put(int slot, std::unique_ptr<OpenTable> table) {
  slots_.erase(slot);  // closes the previous table first: its locks must go before a reopen
  slots_[slot] = std::move(table);
}

void Workspace::close(int slot) { slots_.erase(slot); }

void Workspace::close(const QString& alias) {
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (it->second->alias().compare(alias.trimmed(), Qt::CaseInsensitive) == 0) {
      slots_.erase(it);
      return;
    }
  }
}

// The current slot number stays as it was, so current() then returns nullptr.
void Workspace::close_all() { slots_.clear(); }

}  // namespace ism
