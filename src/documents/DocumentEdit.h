// Who has an operative document open in its editor. The embedded-document service's edit
// session holds the record's edit lock while the editor runs; the commands that would remove a
// record (delete, move away, clearing the incoming folder) ask here first and refuse a record
// being edited anywhere, naming who edits it, so that the editor's later save never lands on a
// deleted or moved record.
#pragma once

#include <QString>
#include <optional>

#include "platform/EditLock.h"
#include "settings/Globals.h"

namespace ism {

// Who edits record `key` of USERDOCS of branch and year now; nullopt when nobody does.
std::optional<EditLockHolder> document_edited_by(const Globals& g, const QString& branch,
                                                 const QString& year, const QString& key);

}  // namespace ism
