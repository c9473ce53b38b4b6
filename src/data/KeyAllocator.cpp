/*
 * Appends a record that already carries its new key, with key computation, append and flush all
 * done before the table's locks are released. The alias and the field are resolved first, so a
 * wrong name returns before a lock is requested.
 */
#include "data/KeyAllocator.h"

#include "data/ErrLock.h"
#include "xbase/Table.h"

namespace ism {

std::optional<QString> append_with_key(DataEnv& env, const QString& alias, const QString& key_field,
                                       const NextKeyFn& next_key) {
  OpenTable* t = env.ws.find(alias);
  if (!t) return std::nullopt;
  xbase::Table& table = t->table();
  const int field = table.field_index(key_field.toStdString());
  if (field < 0) return std::nullopt;
  {
    ErrLock handler(env, 0, LockTarget::File, t->path());
    (void)handler.run([&] { return table.lock_table(0); });
  }
  // Only the order is saved: the append moves the record pointer anyway.
  const QString order = t->order();
  const QString key = next_key(*t);
  (void)t->set_order(order);
  bool stored = false;
  {
    ErrLock handler(env, 0, LockTarget::File, t->path());
    stored = handler
                 .run([&]() -> xbase::Status {
                   XBASE_TRY(table.append_blank(0));
                   XBASE_TRY(table.replace(field, xbase::Value(key.toStdString())));
                   // Flushed before unlock_all, so the key is written out while the lock still
                   // stands.
                   return table.flush();
                 })
                 .ok();
  }
  (void)table.unlock_all();
  if (!stored) return std::nullopt;
  return key;
}

}  // namespace ism
