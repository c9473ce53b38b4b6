// Record references for the edit sessions of embedded documents (platform/EditSession.h): the
// general field of an operative document (USERDOCS.doc_g of the current branch and year) and
// that of a template page (doc_g of the section's page table). Reading opens the table if it
// is not open and leaves it as it was; writing finds the record by its key again, locks it for
// the write only, writes and unlocks, so a record moved or packed meanwhile is still found.
// The DataEnv must outlive the reference.
#pragma once

#include "data/DataEnv.h"
#include "platform/EditSession.h"

namespace ism {

// key: doc_key. Errors: "Document <key> is not in the year's file any more." and the
// table's own message.
EmbeddedRecordRef operative_document_ref(DataEnv& env, const QString& key);

// The page document of page `page` of element key of section n of the current base.
EmbeddedRecordRef template_page_ref(DataEnv& env, int section, const QString& key, int page);

// After a crash: the edit directories left under temp_dir (see leftover_edit_files) whose
// program has ended. A directory whose edited file is what its operative document's record
// holds is removed (nothing was lost); the others are kept and their files returned, for the
// user to be told where the unsaved work is.
QStringList tidy_leftover_edits(const QString& temp_dir);

}  // namespace ism
