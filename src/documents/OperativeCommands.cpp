/*
 * Carries out the commands that add, edit, delete and clear records in the operative table of one
 * branch and year. A typical command opens the table through OperativeFile, reads the live records
 * into memory, finds its record there by key, and uses the record number to put an
 * OperativeRecordWriter on the row it locks and changes. The file must be opened before the writer
 * is used, because the writer is given only the environment and the alias. create chains the
 * header steps: place_for finds the parent, new_buffer fills the defaults and add appends the row.
 * Successful changes end in a journal line, except a folder's picture.
 */
#include "documents/OperativeCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "data/KeyAllocator.h"
#include "data/Records.h"
#include "data/UserJournal.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentMessages.h"
#include "platform/DocumentSizes.h"
#include "documents/OperativeFile.h"
#include "documents/OperativeKeys.h"
#include "documents/OperativeRecordWriter.h"
#include "documents/TemplateStore.h"
#include "platform/Clock.h"
#include "platform/EmbeddedDocument.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kAlias = QString::fromLatin1(OperativeFile::kAlias);

CommandResult result(Outcome outcome, QString key = {}, qint64 count = 0) {
  return {outcome, std::move(key), count};
}

// The first record with this key in table order, or nullptr. A blank key matches nothing,
// otherwise it would pick up a record whose own key is blank. The pointer goes into the caller's
// vector, so that vector must outlive it and stay unchanged.
const OperativeRecord* find_record(const std::vector<OperativeRecord>& records,
                                   const QString& key) {
  const QString wanted = key.trimmed();
  if (wanted.isEmpty()) return nullptr;
  for (const OperativeRecord& r : records)
    if (r.doc_key.trimmed() == wanted) return &r;
  return nullptr;
}

}  // namespace

// Only the file name is searched, so a dot in a directory name does not count: "a.b/report.v2.pdf"
// gives ".pdf" and "a.b/report" gives an empty string.
QString extension_of(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

QString chosen_file_refusal(const QString& path, ChosenFile kind) {
  const QFileInfo info(path);
  if (!info.isFile()) return {};
  // The limit depends on the kind the caller names, not on the file's extension; a kind that is
  // neither of the two pictures gets the PDF limit.
  const DocumentSizeKind limit = kind == ChosenFile::Picture         ? DocumentSizeKind::Picture
                                 : kind == ChosenFile::FolderPicture ? DocumentSizeKind::FolderPicture
                                                                     : DocumentSizeKind::Pdf;
  if (const auto refusal = size_refusal(limit, info.size())) return *refusal;
  if (kind == ChosenFile::Pdf) {
    // A file that is not a PDF would be stored as one and never open in the viewer.
    QFile f(path);
    // The signature may stand anywhere in the first 1024 bytes, so a PDF with some bytes before
    // its header is still accepted. A file that cannot be opened gets the same message.
    if (!f.open(QIODevice::ReadOnly) || !f.read(1024).contains("%PDF-"))
      return docmsg::not_a_pdf(path);
  }
  return {};
}

OperativeCommands::OperativeCommands(DataEnv& env, QString branch, QString year, QString vessel)
    : env_(env),
      branch_(std::move(branch).trimmed()),
      year_(std::move(year).trimmed()),
      vessel_(std::move(vessel).trimmed()) {}

// nullopt covers both a file that does not open and one that cannot be read; an empty vector means
// the file has no live records. The rows are copies, but their record numbers refer to the table
// of this branch and year.
std::optional<std::vector<OperativeRecord>> OperativeCommands::records() {
  auto file = OperativeFile::open(env_, branch_, year_);
  if (!file) return std::nullopt;
  auto rows = file->records();
  if (!rows.ok()) return std::nullopt;
  return std::move(*rows);
}

std::optional<OperativeTree> OperativeCommands::tree() {
  auto rows = records();
  if (!rows) return std::nullopt;
  OperativeTreeOptions options;
  options.name_incoming = env_.g.name_incoming;
  options.name_outgoing = env_.g.name_outgoing;
  return OperativeTree::build(*rows, options);
}

// --- header dialog ----------------------------------------------------------------------------

HeaderPlace OperativeCommands::place_for(const std::vector<OperativeRecord>& records,
                                         const QString& selected_key) const {
  // Starts from the top-level default with the vessel as group, which is also the answer for an
  // empty or unknown key. A selected folder becomes the parent itself; a selected document hands
  // on its own parent, so the new record lands beside it.
  HeaderPlace place;
  place.group = vessel_;
  const OperativeRecord* selected = find_record(records, selected_key);
  if (!selected) return place;
  if (selected->is_folder()) {
    place.parent = selected->doc_key.trimmed();
    place.group = selected->doc_note.trimmed();
    place.system = selected->is_system();
    return place;
  }
  place.parent = selected->doc_parent.trimmed();
  if (place.parent.isEmpty()) place.parent = QString::fromLatin1(kTopParent);
  // A document whose parent is not among the records keeps the vessel as group and is not treated
  // as system.
  if (const OperativeRecord* parent = find_record(records, place.parent)) {
    place.group = parent->doc_note.trimmed();
    place.system = parent->is_system();
  }
  return place;
}

HeaderBuffer OperativeCommands::new_buffer(const QString& kod_head, const QString& name,
                                           const QString& file, const QString& kind,
                                           int orientation) const {
  HeaderBuffer b;
  b.doc_date = env_.clock.today();
  b.typ_doc = kind.trimmed();
  // is_folder reads typ_doc, so the kind has to be set before the name is chosen. For a document
  // named Act on 5 March 2024 the result is "05.03.2024 Act".
  b.doc_note = b.is_folder() ? QStringLiteral("New Folder")
                             : b.doc_date.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + name;
  b.doc_numb = QString(15, u' ');
  b.num_dp = 5;
  b.kod_head = kod_head;
  // An orientation of 0 means none was given and is stored as 1; add and edit apply the same rule
  // when they write.
  b.vert_hor = orientation == 0 ? 1 : orientation;
  b.fil_ext = extension_of(file);
  return b;
}

std::optional<HeaderBuffer> OperativeCommands::read(const QString& key) {
  auto file = OperativeFile::open(env_, branch_, year_);
  if (!file) return std::nullopt;
  auto rows = file->records();
  if (!rows.ok()) return std::nullopt;
  const OperativeRecord* r = find_record(*rows, key);
  if (!r) return std::nullopt;
  OperativeRecordWriter w(env_, kAlias);
  // The record list does not carry evaluation, orientation or extension, so the writer is put on
  // the row to read these three from the table itself.
  if (!w.go(r->recno)) return std::nullopt;
  HeaderBuffer b;
  b.doc_date = r->doc_date;
  b.doc_note = r->doc_note.trimmed();
  b.doc_numb = r->doc_numb;
  b.num_dp = w.number("num_dp", 5);
  if (b.num_dp == 0) b.num_dp = 5;  // a blank evaluation counts as 5
  b.kod_head = r->kod_head;
  b.typ_doc = r->typ_doc.trimmed();
  b.vert_hor = w.number("vert_hor", 1);
  b.fil_ext = w.text("fil_ext").trimmed();
  b.system = r->is_system();
  return b;
}

// Appends the row first and fills it afterwards. A failure before the append leaves no record; a
// failed write after it returns Failed together with the new key, because the row already exists.
CommandResult OperativeCommands::add(const HeaderBuffer& buffer, const HeaderPlace& place,
                                     const QString& file_path) {
  // The check runs on a copy marked system, so a folder under a system parent is refused even when
  // the caller left buffer.system false. No message is shown here; create shows one before it gets
  // this far.
  if (HeaderBuffer check = buffer; place.system && check.is_folder()) {
    check.system = true;
    if (!check.can_save()) return result(Outcome::Refused);
  }
  auto file = OperativeFile::open(env_, branch_, year_);
  if (!file) return result(Outcome::Failed);
  // The content is read before the key is taken, so that a file that cannot be read costs no
  // record; a missing file is reported and the record kept without content.
  std::optional<QByteArray> content;
  const QString kind = buffer.typ_doc.trimmed();
  // An empty path is normal for a new folder. content stays unset when nothing could be read,
  // which differs from an empty file: that one sets content to zero bytes and is stored without a
  // message.
  if (!file_path.isEmpty()) {
    QFile f(file_path);
    if (f.open(QIODevice::ReadOnly)) content = f.readAll();
  }
  const bool needs_file =
      kind == QLatin1String("D") || kind == QLatin1String("I") || kind == QLatin1String("A");

  // The key comes from the table as it stands at the append, not from records read earlier, which
  // could already be out of date.
  auto key = append_with_key(env_, kAlias, QStringLiteral("doc_key"), [](OpenTable& open) {
    (void)open.set_order({});
    return key_after(largest_key(open.table(), "doc_key"));
  });
  if (!key) return result(Outcome::Failed);
  OperativeRecordWriter w(env_, kAlias);
  // append_with_key leaves the new row current, so the writer locks and fills it without a go.
  // Moving the table between the two would write the fields into another record.
  w.lock_current();
  w.set_text("doc_parent", place.parent);
  w.set_date("doc_date", buffer.doc_date);
  w.set_text("doc_note", buffer.doc_note);
  w.set_text("doc_numb", buffer.doc_numb);
  w.set_number("num_dp", buffer.num_dp);
  w.set_text("kod_head", buffer.kod_head);
  w.set_text("typ_doc", kind);
  w.set_number("vert_hor", buffer.vert_hor == 0 ? 1 : buffer.vert_hor);
  w.set_text("fil_ext", buffer.fil_ext);
  // Either source is enough to mark the row: a document placed in a system folder becomes system
  // even if its buffer does not say so.
  w.set_text("doc_syst", place.system || buffer.system ? QStringLiteral("S") : QStringLiteral(" "));
  if (content) {
    // Kinds "D" and "A" are wrapped as an embedded document with the upper-case extension, without
    // its dot, and the file name: "act.docx" gives "DOCX". Other kinds keep the raw bytes in
    // doc_m.
    if (kind == QLatin1String("D") || kind == QLatin1String("A")) {
      QString ext = extension_of(file_path).mid(1).toUpper();
      w.set_bytes("doc_g", embed_document({ext, QFileInfo(file_path).fileName(), *content}));
    } else {
      w.set_bytes("doc_m", *content);
    }
  }
  const bool written = w.finish();
  if (!content && needs_file)
    env_.prompter.message(docmsg::template_file_missing(file_path), Icon::Stop);
  if (!written) return result(Outcome::Failed, *key);
  journal(kind == QLatin1String("F") ? "New Folder " : "New Document ", buffer.doc_note,
          buffer.doc_numb);
  return result(Outcome::Done, *key);
}

// The buffer's typ_doc, not the stored one, decides which fields are written, so it should come
// from read for the same key. System folders are refused before the file is opened.
CommandResult OperativeCommands::edit(const QString& key, const HeaderBuffer& buffer) {
  if (!buffer.can_save()) return result(Outcome::Refused);
  auto file = OperativeFile::open(env_, branch_, year_);
  if (!file) return result(Outcome::Failed);
  auto rows = file->records();
  if (!rows.ok()) return result(Outcome::Failed);
  const OperativeRecord* r = find_record(*rows, key);
  if (!r) return result(Outcome::Nothing);
  OperativeRecordWriter w(env_, kAlias);
  if (!w.go(r->recno)) return result(Outcome::Failed);
  if (!w.try_lock()) {
    env_.prompter.message(docmsg::being_edited(), Icon::Stop);
    return result(Outcome::Refused);
  }
  // The name of a "D" document is left as stored, and a folder gets neither number nor
  // orientation; the evaluation is written for every kind.
  if (buffer.name_editable()) w.set_text("doc_note", buffer.doc_note);
  if (!buffer.is_folder()) {
    w.set_text("doc_numb", buffer.doc_numb);
    w.set_number("vert_hor", buffer.vert_hor == 0 ? 1 : buffer.vert_hor);
  }
  w.set_number("num_dp", buffer.num_dp);
  if (!w.finish()) return result(Outcome::Failed);
  // r still holds the values read before the write, so it supplies the old name. Both sides are
  // trimmed, so the padding of the stored field does not count as a rename.
  if (buffer.name_editable() && buffer.doc_note.trimmed() != r->doc_note.trimmed())
    journal("Rename ", r->doc_note.trimmed() + QStringLiteral(" -> ") + buffer.doc_note.trimmed());
  else
    journal("Edit Header ", r->doc_note, buffer.is_folder() ? QString() : buffer.doc_numb);
  return result(Outcome::Done, key.trimmed());
}

void OperativeCommands::journal(const char* verb, const QString& name,
                                const QString& number) const {
  // The verb brings its own trailing blank. "New Document ", "Act" and "12" give "New Document Act
  // 12"; a number of blanks only, as new_buffer makes it, adds nothing.
  QString text = QString::fromLatin1(verb) + name.trimmed();
  if (!number.trimmed().isEmpty()) text += u' ' + number.trimmed();
  TO_JOUR(env_, text, branch_);
}

// --- commands ---------------------------------------------------------------------------------

CommandResult OperativeCommands::create(const QString& kod_head, const QString& name,
                                        const QString& file, const QString& kind, int orientation,
                                        const QString& selected_key, const QString& doc_note) {
  auto rows = records();
  if (!rows) return result(Outcome::Failed);
  const HeaderPlace place = place_for(*rows, selected_key);
  HeaderBuffer buffer = new_buffer(kod_head, name, file, kind, orientation);
  // A given name replaces the default only for kinds whose name may be edited, so a "D" document
  // keeps its date and display name.
  if (!doc_note.trimmed().isEmpty() && buffer.name_editable()) buffer.doc_note = doc_note;
  buffer.system = place.system;
  if (!buffer.can_save()) {
    // The dialog's save button stays disabled: no folder in a system folder, or beside a
    // document in one.
    env_.prompter.message(docmsg::system_folder(place.group), Icon::Stop);
    return result(Outcome::Refused);
  }
  return add(buffer, place, file);
}

// The picture is checked and read completely before the record is locked, so an unreadable file
// changes nothing. A missing file passes the check, fails to open and gives Nothing without a
// message.
CommandResult OperativeCommands::folder_picture(const QString& key, const QString& path) {
  if (const QString refusal = chosen_file_refusal(path, ChosenFile::FolderPicture);
      !refusal.isEmpty()) {
    env_.prompter.message(refusal, Icon::Stop);
    return result(Outcome::Refused);
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return result(Outcome::Nothing);
  const QByteArray bytes = f.readAll();
  auto file = OperativeFile::open(env_, branch_, year_);
  if (!file) return result(Outcome::Failed);
  auto rows = file->records();
  if (!rows.ok()) return result(Outcome::Failed);
  const OperativeRecord* r = find_record(*rows, key);
  // Documents are turned away because add keeps the content of an "I" record in the same doc_m
  // field, which the picture would overwrite.
  if (!r || !r->is_folder()) return result(Outcome::Nothing);
  OperativeRecordWriter w(env_, kAlias);
  if (!w.go(r->recno)) return result(Outcome::Failed);
  if (!w.try_lock()) {
    env_.prompter.message(docmsg::being_edited(), Icon::Stop);
    return result(Outcome::Refused);
  }
  // Without an extension in the path, fil_ext keeps its earlier value.
  if (const QString ext = extension_of(path); !ext.isEmpty()) w.set_text("fil_ext", ext);
  w.set_bytes("doc_m", bytes);
  return w.finish() ? result(Outcome::Done, key.trimmed()) : result(Outcome::Failed);
}

CommandResult OperativeCommands::remove(const QString& key) {
  auto file = OperativeFile::open(env_, branch_, year_);
  if (!file) return result(Outcome::Failed);
  auto rows = file->records();
  if (!rows.ok()) return result(Outcome::Failed);
  OperativeTreeOptions options;
  options.name_incoming = env_.g.name_incoming;
  options.name_outgoing = env_.g.name_outgoing;
  // Built from the same rows that are searched below, so nodes and records belong to one reading
  // of the file.
  const OperativeTree tree = OperativeTree::build(*rows, options);
  const int node = tree.find(key);
  // Top-level nodes are never deleted.
  if (node < 0 || tree.node(node).parent < 0) return result(Outcome::Nothing);
  const OperativeTree::Node& n = tree.node(node);
  const OperativeRecord* r = find_record(*rows, n.key);
  if (!r) return result(Outcome::Nothing);
  if (r->is_folder() && r->is_system()) {
    env_.prompter.message(docmsg::system_folder(n.text), Icon::Stop);
    return result(Outcome::Refused);
  }
  if (env_.prompter.question(docmsg::want_delete(n.text), Buttons::YesNo, Button::Yes) !=
      Button::Yes)
    return result(Outcome::Declined);
  // Children are found by the value of their parent key rather than by its text. The record itself
  // is left out, so one that names itself as parent can still be deleted.
  const qint64 value = operative_key_value(n.key);
  for (const OperativeRecord& other : *rows) {
    if (operative_key_value(other.doc_parent) == value && other.recno != r->recno) {
      env_.prompter.message(docmsg::folder_not_empty(r->doc_note.trimmed()), Icon::Stop);
      return result(Outcome::Refused);
    }
  }
  // The node to select afterwards: the next in the tree's order, else the previous, else the
  // parent.
  QString select = r->doc_parent.trimmed();
  // With nodes A, B, C in tree order, deleting B selects C and deleting C selects B. The key is
  // taken before the deletion, from the tree as it was.
  if (node + 1 < tree.size())
    select = tree.node(node + 1).key;
  else if (node > 0)
    select = tree.node(node - 1).key;

  OperativeRecordWriter w(env_, kAlias);
  if (!w.go(r->recno)) return result(Outcome::Failed);
  if (!w.try_lock()) {
    env_.prompter.message(docmsg::being_edited(), Icon::Stop);
    return result(Outcome::Refused);
  }
  w.set_deleted();
  if (!w.finish()) return result(Outcome::Failed);
  journal(r->is_folder() ? "Delete Folder " : "Delete Document ", r->doc_note, r->doc_numb);
  return result(Outcome::Done, select, 1);
}

CommandResult OperativeCommands::clear_incoming() {
  const QString caption = env_.g.name_incoming.trimmed();
  if (env_.prompter.question(docmsg::want_clear(caption), Buttons::YesNo, Button::Yes) !=
      Button::Yes)
    return result(Outcome::Declined);
  auto file = OperativeFile::open(env_, branch_, year_);
  if (!file) return result(Outcome::Failed);
  auto rows = file->records();
  if (!rows.ok()) return result(Outcome::Failed);
  const OperativeRecord* incoming = nullptr;
  // The folder is found by the start of its name: with the caption "Incoming", a folder "Incoming
  // 2024" matches too, and the first in table order wins. An empty caption must be excluded, since
  // every name starts with an empty string.
  for (const OperativeRecord& r : *rows)
    if (r.is_folder() && !caption.isEmpty() && r.doc_note.trimmed().startsWith(caption)) {
      incoming = &r;
      break;
    }
  if (!incoming) return result(Outcome::Nothing);

  // Everything below the folder, at any depth. A damaged file may have folders that are each
  // other's parents: each folder is walked once, so such a cycle ends the walk instead of
  // running for ever.
  QHash<qint64, std::vector<const OperativeRecord*>> children;
  // Groups the records by the value of their parent key, so the walk need not search all rows for
  // each folder. With folder 8 in incoming folder 5 and document 9 in folder 8, the walk collects
  // 8, then 9.
  for (const OperativeRecord& r : *rows) children[operative_key_value(r.doc_parent)].push_back(&r);
  std::vector<qint64> below;
  QSet<qint64> walked{operative_key_value(incoming->doc_key)};
  std::vector<qint64> pending{operative_key_value(incoming->doc_key)};
  while (!pending.empty()) {
    const qint64 folder = pending.back();
    pending.pop_back();
    for (const OperativeRecord* child : children.value(folder)) {
      // In a cycle the incoming folder can turn up as its own descendant; it must stay, because
      // only its contents are cleared.
      if (child->recno == incoming->recno) continue;
      below.push_back(child->recno);
      const qint64 value = operative_key_value(child->doc_key);
      if (child->is_folder() && !walked.contains(value)) {
        walked.insert(value);
        pending.push_back(value);
      }
    }
  }
  if (below.empty()) return result(Outcome::Nothing);
  std::sort(below.begin(), below.end());
  below.erase(std::unique(below.begin(), below.end()), below.end());

  // Every record is locked before the first is deleted, so that one held elsewhere leaves the
  // folder as it was.
  OperativeRecordWriter w(env_, kAlias);
  for (qint64 recno : below) {
    if (!w.go(recno)) return result(Outcome::Failed);
    if (!w.try_lock()) {
      // Locks already taken are given up before the message, so other workstations are not held up
      // while it waits to be closed.
      w.release();
      env_.prompter.message(docmsg::being_edited(), Icon::Stop);
      return result(Outcome::Refused);
    }
  }
  qint64 deleted = 0;
  for (qint64 recno : below) {
    if (!w.go(recno)) break;
    w.set_deleted();
    // Only deletions that were written are counted. If the table cannot be moved to a record the
    // loop stops, and the earlier deletions stand.
    if (w.flush()) ++deleted;
  }
  w.release();
  if (deleted > 0) journal("Clear Incoming ", caption, QStringLiteral("(%1)").arg(deleted));
  if (deleted > 0) env_.prompter.message(docmsg::deleted_documents(deleted), Icon::Information);
  // Anything short of the full list is Failed, although the records that were deleted have been
  // journaled and reported; count tells how many.
  return result(deleted == static_cast<qint64>(below.size()) ? Outcome::Done : Outcome::Failed,
                incoming->doc_key.trimmed(), deleted);
}

}  // namespace ism
