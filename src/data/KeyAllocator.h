// "Next free key + append" as one step between workstations. A new element key is the largest
// key of a table plus one; two workstations that compute it at the same moment would hand out
// the same key. append_with_key holds the table lock from computing the key until the new
// record carries it, so the next workstation computes its key from a table that already
// holds this one.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "data/DataEnv.h"

namespace ism {

// Computes the next free key from the table's current contents (it may move the record
// pointer and change the order; both are restored).
using NextKeyFn = std::function<QString(OpenTable& table)>;

// Locks alias as a whole (waiting without limit, like every append), computes the key with
// next_key, appends a blank record, stores the key in key_field and releases the table lock.
// The new record is current; the caller locks it with rec_lock and writes the other fields.
// nullopt when alias is not open or the key could not be stored.
std::optional<QString> append_with_key(DataEnv& env, const QString& alias, const QString& key_field,
                                       const NextKeyFn& next_key);

}  // namespace ism
