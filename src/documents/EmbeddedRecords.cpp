/*
 * Builds the load and store callbacks through which an edit session reaches a document embedded in
 * a table's general field, and sorts out the edit directories a crash left behind. The two public
 * ref functions describe a record as a Located (table, field, match test, message) and make_ref
 * binds it to load and store. No record number is kept: each call opens the table if needed and
 * scans for the record again. The leftover check works without a DataEnv and opens the noted table
 * directly, read-only, to compare the stored document with the edited file.
 */
#include "documents/EmbeddedRecords.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/FieldValues.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/TableState.h"
#include "documents/DocumentKeys.h"
#include "documents/OperativeStore.h"
#include "documents/TechrepView.h"
#include "xbase/Table.h"

namespace ism {
namespace {

using field_values::text;

// Opens `name` (when it is not open) and positions it on the live record `match` accepts;
// the caller then reads or writes field `field`.
using Match = std::function<bool(xbase::Table&)>;

// Everything needed to find one record again later. It is copied into the callbacks, so it must
// hold values and no pointers to a table or record.
struct Located {
  QString alias;
  OpenArgs args;
  QString field;
  Match match;
  QString missing;  // the message when the record is gone
};

// Returns the raw bytes of the field from the first live record that matches. An empty array is a
// valid result and differs from nullopt: a table without the field yields an empty array and no
// error, while a vanished record yields nullopt with the missing message.
std::optional<QByteArray> load(DataEnv& env, const Located& where, QString* error) {
  TableState state(env, where.alias);
  if (!state.was_open() && opn_basa(env, where.alias, where.args).isEmpty()) {
    if (error) *error = QStringLiteral("The table %1 cannot be opened.").arg(where.alias);
    return std::nullopt;
  }
  OpenTable* t = env.ws.find(where.alias);
  if (!t) return std::nullopt;
  xbase::Table& table = t->table();
  const int field = table.field_index(where.field.toStdString());
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    if (table.deleted() || !where.match(table)) continue;
    if (field < 0) return QByteArray();
    auto v = table.get_bytes(field);
    if (!v) {
      if (error) *error = QString::fromStdString(v.error().message);
      return std::nullopt;
    }
    return QByteArray::fromStdString(*v);
  }
  if (error) *error = where.missing;
  return std::nullopt;
}

// Finds the record as load does, but a missing field is an error here, since there would be
// nowhere to put the bytes. The record is locked only after it was found, and a refused lock
// leaves the stored bytes as they were.
bool store(DataEnv& env, const Located& where, const QByteArray& stored, QString* error) {
  TableState state(env, where.alias);
  if (!state.was_open() && opn_basa(env, where.alias, where.args).isEmpty()) {
    if (error) *error = QStringLiteral("The table %1 cannot be opened.").arg(where.alias);
    return false;
  }
  OpenTable* t = env.ws.find(where.alias);
  if (!t) return false;
  xbase::Table& table = t->table();
  const int field = table.field_index(where.field.toStdString());
  if (field < 0) {
    if (error)
      *error = QStringLiteral("The table %1 has no field %2.").arg(where.alias, where.field);
    return false;
  }
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    if (table.deleted() || !where.match(table)) continue;
    if (!rec_lock(env, 0, where.alias)) {
      if (error) *error = QStringLiteral("The record cannot be locked; the change is not stored.");
      return false;
    }
    auto written = table.replace_bytes(field, std::string_view(stored.constData(), stored.size()));
    // The flush is tried only after a successful write, so the message below can tell the two
    // failures apart: the write's own error, or a table that cannot be written.
    const bool ok = written.ok() && table.flush().ok();
    unlock(env, where.alias);
    if (!ok && error)
      *error = QString::fromStdString(written.ok() ? "the table cannot be written"
                                                   : written.error().message);
    return ok;
  }
  if (error) *error = where.missing;
  return false;
}

EmbeddedRecordRef make_ref(DataEnv& env, Located where, const QString& path, const QString& key,
                           const QString& caption) {
  EmbeddedRecordRef ref;
  ref.table_path = path;
  ref.record_key = key;
  ref.caption = caption;
  // where is captured by value because the local is gone when the session calls back; env is
  // captured by reference and must stay alive.
  ref.load = [&env, where](QString* error) { return load(env, where, error); };
  ref.store = [&env, where](const QByteArray& stored, QString* error) {
    return store(env, where, stored, error);
  };
  return ref;
}

}  // namespace

EmbeddedRecordRef operative_document_ref(DataEnv& env, const QString& key) {
  Located where;
  where.alias = QStringLiteral("USERDOCS");
  where.args.year_path = operative_year_path(env.g);
  where.args.no_select = true;
  where.field = QStringLiteral("doc_g");
  const QString wanted = key.trimmed();
  where.match = [wanted](xbase::Table& t) {
    return text(t, t.field_index("doc_key")).trimmed() == wanted;
  };
  where.missing = QStringLiteral("Document %1 is not in the year's file any more.").arg(wanted);
  // This result goes only into the reference's table_path. The callbacks open the table by its
  // alias again.
  const QString path = opn_basa(env, QStringLiteral("?USERDOCS"), where.args);
  const ShownDocument shown = read_shown_document(env, wanted);
  // A document without a note is captioned with its key.
  const QString caption = shown.doc_note.isEmpty() ? wanted : shown.doc_note;
  return make_ref(env, where, path, wanted, caption);
}

EmbeddedRecordRef template_page_ref(DataEnv& env, int section, const QString& key, int page) {
  Located where;
  where.alias = page_table(section);
  where.args.no_select = true;
  where.field = QStringLiteral("doc_g");
  const QString code = section_code(section), wanted = key.trimmed();
  where.match = [code, wanted, page](xbase::Table& t) {
    // A page number that cannot be read makes n empty, and the record then does not match.
    auto n = t.get_number(t.field_index("num_page"));
    return text(t, t.field_index("prj_kod")) == code &&
           text(t, t.field_index("prj_key")).trimmed() == wanted && n &&
           static_cast<int>(*n) == page;
  };
  where.missing =
      QStringLiteral("Page %1 of element %2 is not in the section any more.").arg(page).arg(wanted);
  const QString path = opn_basa(env, QStringLiteral("?") + where.alias, where.args);
  // The record key is the section code, the padded element key and the page in at least three
  // digits, so page 7 ends in "007".
  return make_ref(env, where, path,
                  code + pad_key(wanted) + QString::number(page).rightJustified(3, u'0'),
                  QStringLiteral("%1, page %2").arg(wanted).arg(page));
}

// A directory is removed only when its file is proven equal to the stored document. An unreadable
// note, a table that does not open, a record not found or a field that does not decode all leave
// same false, and the file is reported.
QStringList tidy_leftover_edits(const QString& temp_dir) {
  QStringList kept;
  for (const QString& file : leftover_edit_files(temp_dir)) {
    const QDir dir = QFileInfo(file).absoluteDir();
    // "E<time>-<pid>": a session of a program that still runs is not ours to judge.
    const qint64 pid = dir.dirName().section(u'-', -1).toLongLong();
    // Signal 0 delivers nothing and only tests whether the process exists. The pid > 0 test must
    // come first: a name without a number gives 0, and kill would then address the caller's own
    // process group.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0) continue;
    QFile note(dir.filePath(QStringLiteral("record.txt")));
    QString table, key;
    if (note.open(QIODevice::ReadOnly | QIODevice::Text))
      for (const QString& line : QString::fromUtf8(note.readAll()).split(u'\n')) {
        // The numbers 7 and 8 are the lengths of the prefixes "table: " and "record: ".
        if (line.startsWith(QLatin1String("table: "))) table = line.mid(7);
        if (line.startsWith(QLatin1String("record: "))) key = line.mid(8).trimmed();
      }
    bool same = false;
    // Only operative documents are compared. An edited template page names another table, so its
    // file is kept and returned.
    if (QFileInfo(table).fileName().compare(QLatin1String("userdocs.dbf"), Qt::CaseInsensitive) ==
        0) {
      xbase::OpenOptions read_only;
      read_only.read_only = true;
      if (auto t = xbase::Table::open(table.toStdString(), read_only)) {
        xbase::Table& records = **t;
        const int k = records.field_index("doc_key"), g = records.field_index("doc_g");
        // The g >= 0 condition skips the whole scan when the table has no doc_g field.
        for (auto st = records.top(); st.ok() && !records.eof() && g >= 0; st = records.skip(1)) {
          if (text(records, k).trimmed() != key) continue;
          auto stored = records.get_bytes(g);
          QFile edited(file);
          if (stored && edited.open(QIODevice::ReadOnly)) {
            // The general field wraps the document, so it has to be decoded before its bytes can
            // be compared with the edited file.
            const DecodedField field = decode_general_field(QByteArray::fromStdString(*stored));
            same = field.ok() && field.document->bytes == edited.readAll();
          }
          // Keys are compared up to the first match, and that record alone decides.
          break;
        }
      }
    }
    if (same)
      QDir(dir).removeRecursively();
    else
      kept << file;
  }
  return kept;
}

}  // namespace ism
