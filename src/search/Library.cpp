/*
 * Keeps a library of PDF documents arranged in folders, all in one table where a row names its
 * parent by key. open or create sets the directory, after which open_table puts the table into a
 * work area whose number, slot_, the other methods share. Reads scan the whole table; changes
 * first position it with seek or an append, then lock, write, flush and unlock the current record.
 * Removal closes and reopens the table to pack it, so pointers to the table must not be kept
 * across it.
 */
#include "search/Library.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "data/FieldValues.h"
#include "data/KeyAllocator.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "documents/DocumentKeys.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {
namespace {

constexpr int kNameWidth = 100;
const QString kTag = QStringLiteral("LIB_PARENT");
// STR right-aligns the parent's number in ten places, so that comparing the text gives numeric
// order: parent 2 sorts before parent 10. rows() produces the same order in memory.
const QString kTagKey = QStringLiteral("STR(VAL(LIB_PARENT),10)+NM");

xbase::Error error(const QString& text) {
  return xbase::make_error(xbase::ErrorKind::Invalid, text.toStdString());
}

using field_values::text;

// The first bytes of every PDF file; readers accept it anywhere in the first kilobyte.
bool looks_like_pdf(const QByteArray& bytes) { return bytes.left(1024).contains("%PDF-"); }

}  // namespace

QString library_picture(const LibraryRow& row) {
  if (row.folder) return QStringLiteral("folder");
  if (row.ext == QLatin1String("PDF")) return QStringLiteral("vessel");
  if (row.ext == QLatin1String("BMP")) return QStringLiteral("vessel2");
  return QStringLiteral("vessel1");
}

// Adds a slash only where the text does not already end in either kind of separator: "docs"
// becomes "docs/", while "docs\" stays as it is.
QString library_folder_text(const QString& dir) {
  const QString d = dir.trimmed();
  if (d.endsWith(u'/') || d.endsWith(u'\\')) return d;
  return d + QLatin1Char('/');
}

Library::Library(DataEnv& env) : env_(env) {}

Library::~Library() { close(); }

// The remembered number alone is not enough, since the work area itself can be closed through
// env_.ws; both must agree.
bool Library::is_open() const { return slot_ > 0 && env_.ws.in_use(slot_); }

QString Library::table_path() const {
  const QString path = join_path(dir_, QString::fromLatin1(kLibraryFile));
  // Falls back to the plain joined path when nothing is found, so existence checks and messages
  // still have a name to work with.
  return find_path(path).value_or(path);
}

// May be called repeatedly: slot_ 0 means that no work area is held.
void Library::close() {
  if (slot_ > 0) env_.ws.close(slot_);
  slot_ = 0;
}

// Needs dir_ to be set. Any table held before is closed first, so the same call also switches
// between shared and exclusive use.
xbase::Status Library::open_table(bool exclusive) {
  close();
  const int slot = env_.ws.lowest_free_slot();
  if (slot == 0) return error(QStringLiteral("Нет свободной рабочей области"));
  NalOphiArgs args{slot,
                   table_path(),
                   {{kTag, kTagKey, {}}},
                   exclusive,
                   5,
                   true,
                   QString::fromLatin1(kLibraryAlias)};
  if (!nal_ophi(env_, args)) {
    env_.ws.close(slot);
    return error(table_path() + QStringLiteral(" Can't Be Used ..."));
  }
  // Set only after the opener has succeeded; after a failure slot_ stays 0 and is_open() answers
  // false.
  slot_ = slot;
  return {};
}

xbase::Status Library::open(const QString& dir) {
  close();
  dir_ = resolve_path(dir.trimmed());
  const QString path = table_path();
  if (!file_exists(path))
    return error(library_folder_text(dir) + QString::fromUtf8(kLibraryMissing));
  {
    // Checked before the opener touches anything: a damaged table is reported and left as it
    // is, and a table of the earlier layout is refused.
    xbase::OpenOptions options;
    options.read_only = true;
    auto t = xbase::Table::open(path.toStdString(), options);
    if (!t) return error(path + QStringLiteral(": ") + QString::fromStdString(t.error().message));
    const auto& fields = (*t)->fields();
    const int key = (*t)->field_index("LIB_KEY"), ggg = (*t)->field_index("GGG");
    // The two indexes are tested for a missing field before they are used: a negative one cast to
    // size_t would reach far outside the field list.
    if (key < 0 || ggg < 0 ||
        fields[static_cast<size_t>(key)].type != xbase::FieldType::Character ||
        fields[static_cast<size_t>(ggg)].type != xbase::FieldType::General)
      return error(QString::fromUtf8(kLibraryOldLayout));
    for (const char* name : {"LIB_PARENT", "TYP_DOC", "NM", "EXT"})
      if ((*t)->field_index(name) < 0) return error(QString::fromUtf8(kLibraryOldLayout));
  }
  return open_table(false);
}

xbase::Status Library::create(const QString& dir) {
  close();
  dir_ = resolve_path(dir.trimmed());
  if (file_exists(table_path())) return open(dir);  // an existing library is kept
  // Only the table is created, not the directory, which must already exist.
  if (!QFileInfo(dir_).isDir())
    return error(library_folder_text(dir) + QString::fromUtf8(kLibraryMissing));
  const Structure structure = {
      {QStringLiteral("LIB_KEY"), 'C', 10, 0}, {QStringLiteral("LIB_PARENT"), 'C', 10, 0},
      {QStringLiteral("TYP_DOC"), 'C', 1, 0},  {QStringLiteral("NM"), 'C', kNameWidth, 0},
      {QStringLiteral("EXT"), 'C', 3, 0},      {QStringLiteral("GGG"), 'G', 0, 0}};
  const QString path = join_path(dir_, QString::fromLatin1(kLibraryFile));
  XBASE_TRY(create_table(path, structure));
  {
    auto t = xbase::Table::open(path.toStdString(), {});
    if (!t) return t.error();
    xbase::Table& table = **t;
    // The root row is what makes the new library usable: append accepts an element only under an
    // existing folder row, so without it nothing could be added. Its own parent is "0_".
    XBASE_TRY(table.append_blank(0));
    XBASE_TRY(
        table.replace(table.field_index("LIB_KEY"), xbase::Value(std::string(kLibraryRootKey))));
    XBASE_TRY(table.replace(table.field_index("LIB_PARENT"), xbase::Value(std::string("0_"))));
    XBASE_TRY(table.replace(table.field_index("TYP_DOC"), xbase::Value(std::string("F"))));
    XBASE_TRY(table.replace(table.field_index("NM"), xbase::Value(std::string(kLibraryRootName))));
    XBASE_TRY(table.flush());
  }
  return open(dir);
}

xbase::Result<std::vector<LibraryRow>> Library::rows() {
  std::vector<LibraryRow> out;
  OpenTable* t = is_open() ? env_.ws.at(slot_) : nullptr;
  // A closed library gives an empty list rather than an error, so row() then finds nothing.
  if (!t) return out;
  xbase::Table& table = t->table();
  const int key = table.field_index("LIB_KEY"), parent = table.field_index("LIB_PARENT"),
            typ = table.field_index("TYP_DOC"), nm = table.field_index("NM"),
            ext = table.field_index("EXT");
  (void)t->set_order({});
  // The untrimmed names, in step with out, because the tag compares names as stored while the rows
  // carry trimmed ones.
  std::vector<QString> sort_names;
  for (auto st = table.top(); !table.eof(); st = table.skip(1)) {
    if (!st.ok()) return st.error();
    const QString name = text(table, nm);
    out.push_back({text(table, key).trimmed(), text(table, parent).trimmed(),
                   text(table, typ).trimmed() == QLatin1String("F"), name.trimmed(),
                   text(table, ext).trimmed(), static_cast<qint64>(table.recno())});
    sort_names.push_back(name);
  }
  // The order of the tag: parent key as a number, then the name as stored.
  std::vector<size_t> order(out.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // Comparing the keys as text would put parent "10_" before "2_". Rows with equal parent and
    // name keep their record order.
    const qint64 pa = key_value(out[a].parent), pb = key_value(out[b].parent);
    if (pa != pb) return pa < pb;
    return sort_names[a] < sort_names[b];
  });
  std::vector<LibraryRow> sorted;
  sorted.reserve(out.size());
  for (size_t i : order) sorted.push_back(std::move(out[i]));
  return sorted;
}

// Reads the whole table on each call and returns a copy of the row. A failed read looks the same
// as an unknown key.
std::optional<LibraryRow> Library::row(const QString& key) {
  auto all = rows();
  if (!all) return std::nullopt;
  for (LibraryRow& r : *all)
    if (r.key == key.trimmed()) return r;
  return std::nullopt;
}

// Tells the key a new element would get at this moment and reserves nothing; append works the key
// out again when it adds the row.
QString Library::next_key() {
  qint64 largest = 0;
  if (auto all = rows())
    for (const LibraryRow& r : *all) largest = std::max(largest, key_value(r.key));
  return key_after(largest);
}

// Its result is also the table's position: on true the wanted row is current, which rename, remove
// and document depend on. A closed library gives false, so a caller that passes this check may use
// the work area in slot_.
bool Library::seek(const QString& key) {
  OpenTable* t = is_open() ? env_.ws.at(slot_) : nullptr;
  if (!t) return false;
  xbase::Table& table = t->table();
  const int k = table.field_index("LIB_KEY");
  const QString wanted = key.trimmed();
  (void)t->set_order({});
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1))
    if (text(table, k).trimmed() == wanted) return true;
  return false;
}

xbase::Result<QString> Library::append(const QString& name, const QString& parent, bool folder,
                                       const QString& ext, const QByteArray& stored) {
  if (!is_open()) return error(QString::fromUtf8(kLibraryNoData));
  const QString alias = QString::fromLatin1(kLibraryAlias);
  auto parent_row = row(parent);
  if (!parent_row) return error(QString::fromUtf8(kLibraryNoElement) + parent.trimmed());
  if (!parent_row->folder) return error(QString::fromUtf8(kLibraryNotFolder) + parent.trimmed());
  // The key is taken from the rows in the table at the time of the append: the largest number is
  // found and key_after gives the next. Once the row with the largest key has been packed away,
  // its key can come up again.
  auto key = append_with_key(env_, alias, QStringLiteral("LIB_KEY"), [](OpenTable& open) {
    xbase::Table& table = open.table();
    const int k = table.field_index("LIB_KEY");
    (void)open.set_order({});
    qint64 largest = 0;
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1))
      largest = std::max(largest, key_value(text(table, k)));
    return key_after(largest);
  });
  if (!key) return error(table_path() + QStringLiteral(" Can't Be Used ..."));
  if (!rec_lock(env_, 0, alias)) return error(table_path() + QStringLiteral(" Can't Be Used ..."));
  xbase::Table& table = env_.ws.at(slot_)->table();
  // Wrapped in a lambda so that an early exit of XBASE_TRY ends here and not in append itself,
  // which still has to unlock the record.
  auto write = [&]() -> xbase::Status {
    XBASE_TRY(table.replace(table.field_index("LIB_PARENT"),
                            xbase::Value(parent.trimmed().toStdString())));
    XBASE_TRY(
        table.replace(table.field_index("TYP_DOC"), xbase::Value(std::string(folder ? "F" : "D"))));
    XBASE_TRY(
        table.replace(table.field_index("NM"), xbase::Value(name.left(kNameWidth).toStdString())));
    // A folder has neither extension nor content, so both fields stay as the blank row left them.
    if (!folder) {
      XBASE_TRY(table.replace(table.field_index("EXT"), xbase::Value(ext.toStdString())));
      XBASE_TRY(table.replace_bytes(
          table.field_index("GGG"),
          std::string_view(stored.constData(), static_cast<size_t>(stored.size()))));
    }
    return table.flush();
  };
  const xbase::Status written = write();
  unlock(env_, alias);
  if (!written.ok()) return written.error();
  return *key;
}

xbase::Result<QString> Library::add_folder(const QString& name, const QString& parent) {
  if (name.trimmed().isEmpty()) return error(QString::fromUtf8(kLibraryNoData));
  return append(name, parent, true, {}, {});
}

xbase::Result<QString> Library::add_document(const QString& name, const QString& file,
                                             const QString& parent) {
  if (name.trimmed().isEmpty() || file.trimmed().isEmpty() || !file_exists(file))
    return error(QString::fromUtf8(kLibraryNoData));
  QFile f(resolve_path(file));
  if (!f.open(QIODevice::ReadOnly)) return error(file + QStringLiteral(": ") + f.errorString());
  const QByteArray bytes = f.readAll();
  // Judged by content and not by the file's extension, before anything is written to the library.
  if (!looks_like_pdf(bytes)) return error(QString::fromUtf8(kLibraryNotPdf) + file);
  const QString file_name = QFileInfo(file).fileName();
  // The type, file name and bytes are wrapped into one value for the GGG field; document() takes
  // this form apart again.
  const QByteArray stored =
      embed_document({QFileInfo(file_name).suffix().toUpper(), file_name, bytes});
  return append(name, parent, false, file_name.right(3), stored);
}

xbase::Status Library::rename(const QString& key, const QString& name) {
  if (name.trimmed().isEmpty()) return error(QString::fromUtf8(kLibraryNoData));
  // Leaves the row current for the lock below, and also covers a library that is not open.
  if (!seek(key)) return error(QString::fromUtf8(kLibraryNoElement) + key.trimmed());
  const QString alias = QString::fromLatin1(kLibraryAlias);
  if (!rec_lock(env_, 0, alias)) return error(table_path() + QStringLiteral(" Can't Be Used ..."));
  xbase::Table& table = env_.ws.at(slot_)->table();
  xbase::Status st =
      table.replace(table.field_index("NM"), xbase::Value(name.left(kNameWidth).toStdString()));
  if (st.ok()) st = table.flush();
  unlock(env_, alias);
  return st;
}

xbase::Status Library::remove(const QString& key, bool* pack_skipped) {
  // Cleared at the start, so a caller that passes the flag finds it defined on the error returns
  // too.
  if (pack_skipped) *pack_skipped = false;
  auto all = rows();
  if (!all) return all.error();
  const QString wanted = key.trimmed();
  const auto it =
      std::find_if(all->begin(), all->end(), [&](const LibraryRow& r) { return r.key == wanted; });
  if (it == all->end()) return error(QString::fromUtf8(kLibraryNoElement) + wanted);
  // New elements hang from the root, directly or through other folders, so it must stay.
  if (wanted == QLatin1String(kLibraryRootKey)) return error(QString::fromUtf8(kLibraryRootKept));
  // A folder's elements would stay in the file with no way to reach them.
  if (it->folder && std::any_of(all->begin(), all->end(),
                                [&](const LibraryRow& r) { return r.parent == wanted; }))
    return error(QString::fromUtf8(kLibraryFolderNotEmpty));
  // rows() has run through the table to its end; the row has to be made current again before it is
  // locked.
  if (!seek(wanted)) return error(QString::fromUtf8(kLibraryNoElement) + wanted);
  const QString alias = QString::fromLatin1(kLibraryAlias);
  if (!rec_lock(env_, 0, alias)) return error(table_path() + QStringLiteral(" Can't Be Used ..."));
  xbase::Table& table = env_.ws.at(slot_)->table();
  xbase::Status st = table.set_deleted(true);
  if (st.ok()) st = table.flush();
  unlock(env_, alias);
  if (!st.ok()) return st;

  // Removing the row for good needs the library alone; another workstation's open copy keeps
  // it until a later deletion.
  close();
  bool alone = false;
  {
    xbase::OpenOptions options;
    // An exclusive open succeeds only when nobody else has the table open. That includes this
    // object, hence the close() before it, and the probe's block must end before open_table asks
    // for exclusive use itself.
    options.mode = xbase::OpenMode::Exclusive;
    auto probe = xbase::Table::open(table_path().toStdString(), options);
    alone = probe.ok();
  }
  if (alone && open_table(true).ok()) {
    // Pack rewrites the table without the rows marked as deleted. If it fails, the library is
    // reopened for shared use and the error of the pack is what the caller gets.
    const xbase::Status packed = env_.ws.at(slot_)->table().pack();
    if (!packed.ok()) {
      (void)open_table(false);
      return packed;
    }
  } else if (pack_skipped) {
    *pack_skipped = true;
  }
  // Returns to shared use whether or not the table was packed. An error here means that the
  // library is now closed, although the row has already been marked as deleted.
  return open_table(false);
}

xbase::Result<EmbeddedDocument> Library::document(const QString& key) {
  if (!seek(key)) return error(QString::fromUtf8(kLibraryNoElement) + key.trimmed());
  xbase::Table& table = env_.ws.at(slot_)->table();
  auto bytes = table.get_bytes(table.field_index("GGG"));
  if (!bytes) return bytes.error();
  // A row without content, such as a folder, is reported like a missing element.
  if (bytes->empty()) return error(QString::fromUtf8(kLibraryNoElement) + key.trimmed());
  const QByteArray stored(bytes->data(), static_cast<qsizetype>(bytes->size()));
  // Content that is present but cannot be parsed gets a message of its own, so it can be told from
  // a missing element.
  auto doc = parse_embedded_document(stored);
  if (!doc)
    return error(QStringLiteral("Документ %1 хранится в виде, который программа не читает")
                     .arg(key.trimmed()));
  return *doc;
}

}  // namespace ism
