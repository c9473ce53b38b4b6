/*
 * Serves the operative document viewer from the USERDOCS table of the current branch and year.
 * read_shown_document copies one record into a ShownDocument, and shown_content works on that copy
 * without the table. clear_received_mark and pack_userdocs_on_close are the two that write: the
 * first under a record lock, the second with the whole file held exclusively. All of them open the
 * table with year_args, so cur_year and cur_year_fixt must not change between calls meant for the
 * same year.
 */
#include "documents/TechrepView.h"

#include "data/ErrLock.h"
#include "data/FieldValues.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/TableState.h"
#include "documents/OperativeStore.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kUserdocs = QStringLiteral("USERDOCS");

using field_values::text;

QByteArray bytes(xbase::Table& t, int field) {
  if (field < 0) return {};
  for (char c : t.field_bytes(field))
    if (c != '\0' && c != ' ' && c != '0') {
      auto v = t.get_bytes(field);
      return v ? QByteArray::fromStdString(*v) : QByteArray();
    }
  return {};
}

OpenArgs year_args(const Globals& g) {
  OpenArgs args;
  args.year_path = operative_year_path(g);
  args.no_select = true;
  return args;
}

// Positions USERDOCS (open) on the live record of key; false when there is none.
bool seek_key(xbase::Table& table, const QString& key) {
  const int k = table.field_index("doc_key");
  const QString wanted = key.trimmed();
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1))
    if (!table.deleted() && text(table, k).trimmed() == wanted) return true;
  return false;
}

}  // namespace

ShownDocument read_shown_document(DataEnv& env, const QString& key) {
  ShownDocument out;
  if (key.trimmed().isEmpty() || env.g.cur_year.trimmed().isEmpty()) return out;
  TableState state(env, kUserdocs);
  if (!state.was_open() && opn_basa(env, kUserdocs, year_args(env.g)).isEmpty()) return out;
  OpenTable* t = env.ws.find(kUserdocs);
  if (!t) return out;
  xbase::Table& table = t->table();
  if (!seek_key(table, key)) return out;
  out.found = true;
  out.recno = static_cast<qint64>(table.recno());
  out.doc_key = text(table, table.field_index("doc_key")).trimmed();
  out.doc_note = text(table, table.field_index("doc_note")).trimmed();
  // Upper case is needed because shows_object() compares with "D" and "A" exactly.
  out.typ_doc = text(table, table.field_index("typ_doc")).trimmed().toUpper();
  out.fil_ext = text(table, table.field_index("fil_ext")).trimmed();
  out.condition = text(table, table.field_index("condition")).trimmed();
  out.doc_syst = text(table, table.field_index("doc_syst")).trimmed();
  auto vh = table.get_number(table.field_index("vert_hor"));
  out.vert_hor = vh && *vh == 2 ? 2 : 1;
  out.doc_g = bytes(table, table.field_index("doc_g"));
  out.doc_m = bytes(table, table.field_index("doc_m"));
  return out;
}

ShownContent shown_content(const ShownDocument& record) {
  ShownContent out;
  if (!record.found) {
    out.placeholder = true;
    return out;
  }
  if (record.shows_object()) {
    // An object record without bytes is reported as an error, whereas a picture record without
    // bytes gets the placeholder.
    if (record.doc_g.isEmpty()) {
      out.error = QStringLiteral("The document holds no file.");
      return out;
    }
    DecodedField field = decode_general_field(record.doc_g);
    if (!field.ok()) {
      out.error = field.error;
      return out;
    }
    out.document = std::move(field.document);
    return out;
  }
  if (record.doc_m.isEmpty()) {
    out.placeholder = true;
    return out;
  }
  out.document = bare_document(record.doc_m, record.fil_ext);
  return out;
}

bool clear_received_mark(DataEnv& env, const QString& key) {
  TableState state(env, kUserdocs);
  if (!state.was_open() && opn_basa(env, kUserdocs, year_args(env.g)).isEmpty()) return false;
  OpenTable* t = env.ws.find(kUserdocs);
  if (!t) return false;
  xbase::Table& table = t->table();
  if (!seek_key(table, key)) return false;
  const int condition = table.field_index("condition");
  // A mark already blank, or a table without the column, counts as success and takes no lock.
  if (condition < 0 || text(table, condition).trimmed().isEmpty()) return true;
  if (!rec_lock(env, 0, kUserdocs)) return false;
  // The result is kept rather than returned at once, so that the lock is released after a failed
  // write too.
  const bool ok = table.replace(condition, xbase::Value(std::string())).ok() && table.flush().ok();
  unlock(env, kUserdocs);
  return ok;
}

PackOutcome pack_userdocs_on_close(DataEnv& env) {
  if (env.g.cur_year.trimmed().isEmpty()) return PackOutcome::NothingDeleted;
  // A handle still open in this workspace would stand in the way of the exclusive opening below.
  env.ws.close(kUserdocs);
  OpenArgs probe = year_args(env.g);
  // The name with "?" is used to learn the path; the table is then opened directly from it,
  // outside the workspace.
  const QString path = opn_basa(env, QStringLiteral("?USERDOCS"), probe);
  if (path.isEmpty()) return PackOutcome::Failed;
  bool any_deleted = false;
  {
    // This handle lives only in the inner block, so it is closed before exclusive use is tried.
    auto t = xbase::Table::open(path.toStdString(), {});
    if (!t) return PackOutcome::Failed;
    xbase::Table& table = **t;
    // Deleted records must be visible to the scan, since they are what it looks for; it stops at
    // the first one.
    table.show_deleted(true);
    for (auto st = table.top(); st.ok() && !table.eof() && !any_deleted; st = table.skip(1))
      any_deleted = table.deleted();
  }
  if (!any_deleted) return PackOutcome::NothingDeleted;
  {
    // One attempt with a second's wait: another workstation with the year open is normal
    // and not a question for the user.
    xbase::OpenOptions exclusive;
    exclusive.mode = xbase::OpenMode::Exclusive;
    exclusive.wait_seconds = 1;
    if (!xbase::Table::open(path.toStdString(), exclusive)) return PackOutcome::InUseElsewhere;
  }
  OpenArgs args = year_args(env.g);
  args.exclusive = true;
  args.wait = 1;
  // The trial handle is already closed by now, so another workstation can still get in between.
  // That too ends as InUseElsewhere.
  if (opn_basa(env, kUserdocs, args).isEmpty()) return PackOutcome::InUseElsewhere;
  OpenTable* t = env.ws.find(kUserdocs);
  const bool packed = t && t->table().pack().ok();
  env.ws.close(kUserdocs);
  return packed ? PackOutcome::Packed : PackOutcome::Failed;
}

}  // namespace ism
