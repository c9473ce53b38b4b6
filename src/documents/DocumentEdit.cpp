/*
 * Finds the USERDOCS path and asks EditLock for the record's holder; a missing path or blank key
 * counts as not being edited.
 */
#include "documents/DocumentEdit.h"

#include "documents/OperativeFile.h"

namespace ism {

std::optional<EditLockHolder> document_edited_by(const Globals& g, const QString& branch,
                                                 const QString& year, const QString& key) {
  const QString path = userdocs_path(g, branch, year);
  if (path.isEmpty() || key.trimmed().isEmpty()) return std::nullopt;
  return EditLock::holder_of(path, key.trimmed());
}

}  // namespace ism
