#include "documents/DocumentEdit.h"

#include "documents/EmbeddedRecords.h"
#include "documents/OperativeFile.h"
#include "documents/TechrepView.h"
#include "settings/Globals.h"

namespace ism {

EditSessionOptions edit_options(const Globals& g) {
  EditSessionOptions options;
  options.temp_dir = g.dir_tmp.trimmed();
  options.user = g.user_name.trimmed();
  return options;
}

std::unique_ptr<EditSession> edit_operative_document(DataEnv& env, const QString& key,
                                                     const EditSessionOptions& options,
                                                     QObject* parent) {
  const ShownDocument shown = read_shown_document(env, key);
  if (!shown.found || !shown.shows_object()) return nullptr;
  return EditSession::start(operative_document_ref(env, shown.doc_key), options, env.prompter,
                            parent);
}

std::optional<EditLockHolder> document_edited_by(const Globals& g, const QString& branch,
                                                 const QString& year, const QString& key) {
  const QString path = userdocs_path(g, branch, year);
  if (path.isEmpty() || key.trimmed().isEmpty()) return std::nullopt;
  return EditLock::holder_of(path, key.trimmed());
}

}  // namespace ism
