// Editing an operative document in its own program ("Edit SMF", "Редактировать Документ"):
// the document made from a template ("D") or the PDF document ("A") of the current branch and
// year (cur_year \ cur_year_fixt) is opened through an edit session, which holds the record's
// edit lock while the editor runs and stores every saved change back into doc_g.
//
// Contract:
//  - Only "D" and "A" records are edited; any other key gives nullptr without a message (the
//    command is not offered for them).
//  - A record another workstation edits is refused by the session with "Document is Being
//    Edited Now..." and who edits it; nothing changes.
//  - The other commands that change a record (delete, move, clearing the incoming folder) ask
//    document_edited_by() first and refuse a record being edited anywhere, so the editor's
//    later save never lands on a deleted or moved record.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "data/DataEnv.h"
#include "platform/EditLock.h"
#include "platform/EditSession.h"

namespace ism {

// The session options of the installation: dir_tmp and user_name.
EditSessionOptions edit_options(const Globals& g);

// Starts editing document `key` of the current branch and year; nullptr when it is not a
// document that can be edited or the session refused (after its message).
std::unique_ptr<EditSession> edit_operative_document(DataEnv& env, const QString& key,
                                                     const EditSessionOptions& options,
                                                     QObject* parent = nullptr);

// Who edits record `key` of USERDOCS of branch and year now; nullopt when nobody does.
std::optional<EditLockHolder> document_edited_by(const Globals& g, const QString& branch,
                                                 const QString& year, const QString& key);

}  // namespace ism
