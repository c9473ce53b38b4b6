/*
 * Moves or copies operative documents and folders into another folder, in the same year file or in
 * that of another branch or year. move_target_tree supplies the folder tree to choose from, and
 * move_documents carries out the request: it checks the rows and the target, asks, and then takes
 * one of two paths. A move within one file only changes the parent of the requested rows.
 * Everything else appends new records with new keys under the target's table lock, and a move then
 * deletes the sources. The helpers pass pointers into the record lists read at the start, so those
 * lists must stay unchanged until the end.
 */
#include "documents/MoveDocuments.h"

#include <QSet>

#include "data/ErrLock.h"
#include "data/UserJournal.h"
#include "documents/DocumentMessages.h"
#include "documents/OperativeFile.h"
#include "documents/OperativeKeys.h"
#include "documents/OperativeRecordWriter.h"
#include "documents/TemplateStore.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kSource = QString::fromLatin1(OperativeFile::kAlias);
// The second alias lets the target file be open beside the source file; when both are one file,
// kSource serves for both.
const QString kTarget = QStringLiteral("MOVE_USERD");

bool same_file(const QString& branch_a, const QString& year_a, const QString& branch_b,
               const QString& year_b) {
  return branch_a.trimmed().compare(branch_b.trimmed(), Qt::CaseInsensitive) == 0 &&
         year_a.trimmed() == year_b.trimmed();
}

// The pointer returned points into records and is valid only as long as that vector is neither
// changed nor destroyed.
const OperativeRecord* find_record(const std::vector<OperativeRecord>& records,
                                   const QString& key) {
  const QString wanted = key.trimmed();
  for (const OperativeRecord& r : records)
    if (r.doc_key.trimmed() == wanted) return &r;
  return nullptr;
}

// One row to copy: its record and the key of its parent in the source.
struct Row {
  const OperativeRecord* record;
  bool top;  // one of the requested rows (the others lie below a requested folder)
};

// The requested rows and, below each folder, its whole subtree in pre-order (a parent before
// its children). Folders are walked once each, so parent cycles in a damaged file end.
std::vector<Row> rows_with_subtrees(const std::vector<OperativeRecord>& records,
                                    const std::vector<const OperativeRecord*>& top) {
  // Parents and children are joined by the numeric value of their keys, not by the key text.
  QHash<qint64, std::vector<const OperativeRecord*>> children;
  for (const OperativeRecord& r : records)
    children[operative_key_value(r.doc_parent)].push_back(&r);
  std::vector<Row> out;
  QSet<qint64> taken;
  for (const OperativeRecord* t : top) {
    // A row is taken once, by record number, even if it is requested itself and also lies in a
    // requested folder. The first way it is reached decides: with document D requested before its
    // folder F, D becomes a top row and is left out below F; with F first, D stays inside F.
    if (taken.contains(t->recno)) continue;
    std::vector<std::pair<const OperativeRecord*, bool>> stack{{t, true}};
    while (!stack.empty()) {
      auto [r, is_top] = stack.back();
      stack.pop_back();
      if (taken.contains(r->recno)) continue;
      taken.insert(r->recno);
      out.push_back({r, is_top});
      if (!r->is_folder()) continue;
      const auto& kids = children.value(operative_key_value(r->doc_key));
      // Children are pushed last to first, because the stack hands them back reversed; they come
      // out in file order.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, false});
    }
  }
  return out;
}

// True when folder `inner` is `outer` or lies below it.
bool within(const std::vector<OperativeRecord>& records, const QString& inner,
            const QString& outer) {
  // Climbs from inner through the parent keys until it meets outer. With folder 30 in 20 and 20 in
  // 10, within(30, 10) visits 30, 20 and 10 and returns true. A parent that is not a folder in the
  // list reads as 0 and ends the climb, and seen ends it in a parent cycle.
  QHash<qint64, qint64> parent_of;
  for (const OperativeRecord& r : records)
    if (r.is_folder())
      parent_of.insert(operative_key_value(r.doc_key), operative_key_value(r.doc_parent));
  const qint64 target = operative_key_value(outer);
  QSet<qint64> seen;
  for (qint64 k = operative_key_value(inner); k != 0 && !seen.contains(k);
       k = parent_of.value(k, 0)) {
    if (k == target) return true;
    seen.insert(k);
  }
  return false;
}

// The fields of one record, read before the target record is appended (source and target
// may be one table).
struct FieldCopy {
  // Field number in the target table; the source may have the same field at another position.
  int target = -1;
  bool memo = false;
  xbase::Value value;
  std::string bytes;
};

// Goes through the target's fields and looks each up in the source by name, so the two files may
// differ in structure. A target field unknown to the source is left out. An unreadable memo fails
// the whole row, while an unreadable plain field is skipped.
bool read_fields(xbase::Table& from, xbase::Table& to, std::vector<FieldCopy>& out) {
  out.clear();
  const auto& fields = to.fields();
  for (int j = 0; j < static_cast<int>(fields.size()); ++j) {
    const int i = from.field_index(fields[static_cast<size_t>(j)].name);
    if (i < 0) continue;
    FieldCopy c;
    c.target = j;
    // Bytes are copied raw only if the field is a memo on both sides; otherwise the value goes
    // through get and replace.
    c.memo =
        from.fields()[static_cast<size_t>(i)].is_memo() && fields[static_cast<size_t>(j)].is_memo();
    if (c.memo) {
      auto b = from.get_bytes(i);
      if (!b) return false;
      c.bytes = std::move(*b);
    } else {
      auto v = from.get(i);
      if (!v) continue;
      c.value = std::move(*v);
    }
    out.push_back(std::move(c));
  }
  return true;
}

// Empty memos and null values are not written, so the fields of the freshly appended blank record
// stay as they are. The first failing write ends the row.
xbase::Status write_fields(xbase::Table& to, const std::vector<FieldCopy>& fields) {
  for (const FieldCopy& c : fields) {
    if (c.memo) {
      if (!c.bytes.empty()) XBASE_TRY(to.replace_bytes(c.target, c.bytes));
    } else if (!std::holds_alternative<xbase::Null>(c.value)) {
      XBASE_TRY(to.replace(c.target, c.value));
    }
  }
  return {};
}

// A table without the field counts as success, so a missing field does not stop the copy.
xbase::Status set_text(xbase::Table& t, const char* field, const QString& value) {
  const int f = t.field_index(field);
  if (f < 0) return {};
  return t.replace(f, xbase::Value(value.toStdString()));
}

CommandResult outcome(Outcome o, QString key = {}, qint64 count = 0) {
  return {o, std::move(key), count};
}

}  // namespace

// Every early return leaves exists false, which covers a missing file as well as one that cannot
// be opened or read.
MoveTargetTree move_target_tree(DataEnv& env, const QString& branch, const QString& year) {
  MoveTargetTree out;
  const QString path = userdocs_path(env.g, branch, year);
  if (path.isEmpty() || !file_exists(path)) return out;
  const bool local = same_file(branch, year, env.g.cur_year, env.g.cur_year_fixt);
  auto file = OperativeFile::open(env, branch, year, local ? kSource : kTarget,
                                  OperativeFile::Use::ReadOnly);
  if (!file) return out;
  auto rows = file->records();
  if (!rows.ok()) return out;
  out.exists = true;
  qint64 largest = 0;
  std::vector<OperativeRecord> folders;
  for (const OperativeRecord& r : *rows) {
    // The largest key is taken over documents as well as folders, since both draw their keys from
    // one sequence; the tree itself gets the folders only.
    largest = std::max(largest, operative_key_value(r.doc_key));
    if (r.is_folder()) {
      folders.push_back(r);
      out.captions.insert(r.doc_key.trimmed(), r.doc_note.trimmed());
    }
  }
  out.next_key = operative_key_after(largest);
  out.tree = OperativeTree::build(folders, {});
  return out;
}

// The count is padded to five places: 12 marked rows give "   12 Selected Documents To ...".
QString move_dialog_caption(int marked, const QString& selected_text) {
  if (marked > 0)
    return docmsg::move_caption(QString::number(marked).rightJustified(5, u' ') +
                                QStringLiteral(" Selected Documents To ..."));
  return docmsg::move_caption(selected_text + QStringLiteral(" To ..."));
}

// Nothing is written until the question is answered with Yes; each refusal before it returns with
// the files unchanged. The count in the result is the number of rows moved within the file, or of
// copies written, which includes the contents of folders.
CommandResult move_documents(DataEnv& env, const MoveRequest& request) {
  Prompter& prompter = env.prompter;
  const bool local = same_file(request.branch, request.year, request.to_branch, request.to_year);

  auto source = OperativeFile::open(env, request.branch, request.year, kSource);
  if (!source) return outcome(Outcome::Failed);
  auto source_rows = source->records();
  if (!source_rows.ok()) return outcome(Outcome::Failed);

  // The target folder, in the target's tree.
  std::unique_ptr<OperativeFile> target;
  std::vector<OperativeRecord> target_rows;
  if (local) {
    target_rows = *source_rows;
  } else {
    const QString path = userdocs_path(env.g, request.to_branch, request.to_year);
    if (!path.isEmpty() && file_exists(path))
      target = OperativeFile::open(env, request.to_branch, request.to_year, kTarget);
    // Without a target file target_rows stays empty, no folder is found below, and the request is
    // refused with the select-target message.
    if (target) {
      auto rows = target->records();
      if (!rows.ok()) return outcome(Outcome::Failed);
      target_rows = std::move(*rows);
    }
  }
  std::vector<OperativeRecord> target_folders;
  for (const OperativeRecord& r : target_rows)
    if (r.is_folder()) target_folders.push_back(r);
  const OperativeTree target_tree = OperativeTree::build(target_folders, {});
  // The folder must be found in the tree built from the target's folders, so a document's key is
  // not accepted as a target.
  const int target_node = target_tree.find(request.to_folder);
  const OperativeRecord* folder =
      target_node < 0 ? nullptr : find_record(target_rows, request.to_folder);
  if (!folder) {
    prompter.message(docmsg::select_target(), Icon::Stop);
    return outcome(Outcome::Refused);
  }

  // What is moved.
  std::vector<const OperativeRecord*> top;
  for (const QString& key : request.keys) {
    const OperativeRecord* r = find_record(*source_rows, key);
    if (!r) continue;  // gone meanwhile
    // System folders and the top-level folders (the vessel's root) stay where they are.
    if (r->is_folder() && (r->is_system() || operative_key_value(r->doc_parent) == 0)) {
      prompter.message(docmsg::select_document(), Icon::Stop);
      return outcome(Outcome::Refused);
    }
    // Checked only within one file, because each file has its own keys and equal numbers in two
    // files mean different folders. It holds for copies as well as moves.
    if (r->is_folder() && local && within(*source_rows, folder->doc_key, r->doc_key)) {
      prompter.message(docmsg::folder_into_itself(r->doc_note.trimmed()), Icon::Stop);
      return outcome(Outcome::Refused);
    }
    top.push_back(r);
  }
  // All requested rows have vanished since they were chosen, so there is nothing to ask about.
  if (top.empty()) return outcome(Outcome::Nothing);

  const QString what =
      request.marked ? docmsg::marked_documents(request.keys.size())
                     : (request.what.isEmpty() ? top.front()->doc_note.trimmed() : request.what);
  const QString elsewhere = local ? QString()
                                  : QStringLiteral(" of ") + request.to_vessel.trimmed() +
                                        QStringLiteral(" (") + request.to_year.trimmed() +
                                        QStringLiteral(")");
  if (prompter.question(
          docmsg::want_move(request.copy, what, folder->doc_note.trimmed(), elsewhere),
          Buttons::YesNo, Button::Yes) != Button::Yes)
    return outcome(Outcome::Declined);

  const bool system = folder->is_system();
  const QString to_folder = folder->doc_key.trimmed();
  const QString source_folder = top.front()->doc_parent.trimmed();
  const QString last_document = top.back()->doc_key.trimmed();
  // After a move the source folder is to be selected, since the documents have left it; after a
  // copy, the last original, which is still there.
  const QString select = request.copy ? last_document : source_folder;

  // A move within the file: the rows change parent and keep their keys.
  OperativeRecordWriter src(env, kSource);
  if (local && !request.copy) {
    // All rows are locked before the first is changed, so one record in use refuses the whole move
    // instead of leaving it half done. Rows inside a moved folder need no lock or change: they
    // refer to the folder by its key, which stays the same.
    for (const OperativeRecord* r : top)
      if (!src.go(r->recno) || !src.try_lock()) {
        src.release();
        prompter.message(docmsg::being_edited(), Icon::Stop);
        return outcome(Outcome::Refused);
      }
    qint64 moved = 0;
    for (const OperativeRecord* r : top) {
      if (!src.go(r->recno)) break;
      src.set_text("doc_parent", to_folder);
      src.set_text("doc_syst", system ? QStringLiteral("S") : QStringLiteral(" "));
      // Only flushed rows are counted, and the result is Done only when that count reaches the
      // number of requested rows.
      if (src.flush()) ++moved;
    }
    src.release();
    return outcome(moved == static_cast<qint64>(top.size()) ? Outcome::Done : Outcome::Failed,
                   select, moved);
  }

  // A copy, or a move to another file: every row, folders with their subtrees.
  const std::vector<Row> rows = rows_with_subtrees(*source_rows, top);
  // A move deletes its sources later, so every row is locked now, subtrees included. A copy leaves
  // the sources alone and takes no record locks.
  if (!request.copy) {
    for (const Row& row : rows)
      if (!src.go(row.record->recno) || !src.try_lock()) {
        src.release();
        prompter.message(docmsg::being_edited(), Icon::Stop);
        return outcome(Outcome::Refused);
      }
  }
  OpenTable* from_open = env.ws.find(kSource);
  OpenTable* to_open = env.ws.find(local ? kSource : kTarget);
  if (!from_open || !to_open) return outcome(Outcome::Failed);
  // For a copy within the file, from and to are the same table, so appending also moves the
  // source's current record. Each row is therefore positioned anew by its record number.
  xbase::Table& from = from_open->table();
  xbase::Table& to = to_open->table();

  // The keys are drawn above every key of the target and appended under its table lock.
  {
    ErrLock handler(env, 0, LockTarget::File, to_open->path());
    if (!handler.run([&] { return to.lock_table(0); }).ok()) {
      src.release();
      return outcome(Outcome::Failed);
    }
  }
  // Read again under the lock: another workstation may have appended since the question.
  qint64 largest = largest_key(to, "doc_key");
  for (const OperativeRecord& r : target_rows)
    largest = std::max(largest, operative_key_value(r.doc_key));
  QHash<qint64, QString> new_key_of;  // source key value -> key of its copy
  qint64 written = 0;
  bool ok = true;
  std::vector<FieldCopy> fields;
  prompter.status(QStringLiteral("Wait, please..."));
  for (size_t n = 0; n < rows.size() && ok; ++n) {
    const Row& row = rows[n];
    const bool shown = from.showing_deleted();
    from.show_deleted(true);
    ok = from.go(static_cast<uint32_t>(row.record->recno)).ok() && read_fields(from, to, fields);
    // Restored before the result is tested, so a failed read does not leave the table showing
    // deleted records.
    from.show_deleted(shown);
    if (!ok) break;
    // The increment follows the call: with 41 as the largest key, the first row gets the key after
    // 41 and the second the key after 42. The table lock keeps others from appending in between.
    const QString key = operative_key_after(largest++);
    // Works because rows lists a folder before its contents. If the folder with key 12 was copied
    // as 42, its child with doc_parent 12 gets parent 42. A row whose parent has no copy goes into
    // the target folder.
    const QString parent =
        row.top ? to_folder
                : new_key_of.value(operative_key_value(row.record->doc_parent), to_folder);
    new_key_of.insert(operative_key_value(row.record->doc_key), key);
    {
      ErrLock handler(env, 0, LockTarget::File, to_open->path());
      ok = handler.run([&] { return to.append_blank(0); }).ok();
    }
    // The order matters: write_fields also brings over the source's doc_key and doc_parent, which
    // the calls after it replace with the new ones. doc_syst follows the target folder for top
    // rows; rows below keep their copied value.
    ok = ok && write_fields(to, fields).ok() && set_text(to, "doc_key", key).ok() &&
         set_text(to, "doc_parent", parent).ok() &&
         (!row.top ||
          set_text(to, "doc_syst", system ? QStringLiteral("S") : QStringLiteral(" ")).ok()) &&
         to.flush().ok();
    if (ok) ++written;
    // Progress appears only for more than 20 rows, at every twentieth one, and its answer is
    // ignored, so the loop cannot be cancelled here.
    if (rows.size() > 20 && n % 20 == 0)
      (void)prompter.progress(static_cast<double>(n) / static_cast<double>(rows.size()),
                              request.copy ? QStringLiteral("COPY") : QStringLiteral("MOVE"));
  }
  prompter.status({});
  // Another file's lock can go as soon as its copies are written. Within one file the lock is held
  // until the source writer has released its own.
  if (!local) (void)to.unlock_all();

  // A move deletes the sources once every copy is written, children before their folders.
  if (ok && !request.copy) {
    // Walks the pre-order list backwards and stops at the first failure. If any copy failed, no
    // source is deleted, and the copies already written stay in the target.
    for (auto it = rows.rbegin(); it != rows.rend() && ok; ++it) {
      ok = src.go(it->record->recno);
      if (!ok) break;
      src.set_deleted();
      ok = src.flush();
    }
  }
  src.release();
  if (local) (void)to.unlock_all();
  if (ok) {
    const QString target =
        (request.to_vessel.trimmed().isEmpty() ? QString() : request.to_vessel.trimmed() + u' ') +
        request.to_year.trimmed();
    // One journal line for each requested row; the contents of folders are not listed. Nothing is
    // logged unless every step succeeded.
    for (const Row& row : rows)
      if (row.top)
        TO_JOUR(env,
                (request.copy ? QStringLiteral("Copy ") : QStringLiteral("Move ")) +
                    row.record->doc_note.trimmed() + QStringLiteral(" -> ") + target,
                request.branch);
  }
  return outcome(ok ? Outcome::Done : Outcome::Failed, select, written);
}

}  // namespace ism
