/*
 * Opens the USERDOCS table of a branch and year and turns its rows into OperativeRecord values.
 * open finds the path, reuses or opens the alias, and unless the use is read-only also brings an
 * older table up to date and has a wrongly keyed index rebuilt. records, on the open alias, and
 * read, on any path, share records_of, which decodes the raw record bytes. The writing methods
 * work on the alias and end in release_record, which respects the table lock that lock and unlock
 * track in locked_.
 */
#include "documents/OperativeFile.h"

#include <QFile>
#include <QFileInfo>

#include "data/Opener.h"
#include "data/Records.h"
#include "documents/OperativeStore.h"
#include "platform/Paths.h"
#include "settings/Globals.h"
#include "xbase/CdxIndex.h"
#include "xbase/CodePage.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// The fields the tree reads, in the order of OperativeRecord.
enum Column { kKey, kParent, kDate, kNote, kNumb, kKodHead, kTyp, kSyst, kCondition, kColumns };
// Must keep the order of Column: records_of uses the same number to look up a field name here and
// to store its slice.
constexpr const char* kColumnNames[kColumns] = {"doc_key",  "doc_parent", "doc_date",
                                                "doc_note", "doc_numb",   "kod_head",
                                                "typ_doc",  "doc_syst",   "condition"};

// Where a field lies in the raw record, in bytes.
struct Slice {
  int offset = -1;  // -1: the file has no such field
  int width = 0;
};

// Stored text to QString through the table's code page, trailing blanks kept as stored.
QString decode(const xbase::CodePage& cp, const char* bytes, int width) {
  QString out;
  out.resize(width);
  QChar* d = out.data();
  // One byte gives one character, so the result has exactly the field's width. The cast to
  // unsigned keeps bytes above 127 from reaching the code page as negative numbers.
  for (int i = 0; i < width; ++i)
    d[i] = QChar(static_cast<char16_t>(cp.decode(static_cast<uint8_t>(bytes[i]))));
  return out;
}

// Reads eight digits as year, month and day: "20240315" gives 2024, 3, 15. Any other character,
// such as the blanks of an empty date, gives a null date, and an impossible day such as "20240231"
// an invalid one. The caller must guarantee eight bytes.
QDate decode_date(const char* b) {
  int v[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  int pos = 0;
  for (int part = 0; part < 3; ++part) {
    for (int i = 0; i < widths[part]; ++i, ++pos) {
      const char c = b[pos];
      if (c < '0' || c > '9') return {};
      v[part] = v[part] * 10 + (c - '0');
    }
  }
  return QDate(v[0], v[1], v[2]);
}

xbase::Error error_of(const char* what) {
  return xbase::make_error(xbase::ErrorKind::NotFound, what);
}

// Field positions are looked up once and each row is then cut from its raw bytes. Only doc_key and
// doc_parent are required; another missing field leaves its member empty, so tables without the
// newer fields can still be read.
xbase::Result<std::vector<OperativeRecord>> records_of(xbase::Table& t) {
  Slice slices[kColumns];
  for (int c = 0; c < kColumns; ++c) {
    const int index = t.field_index(kColumnNames[c]);
    if (index < 0) continue;
    const auto& f = t.fields()[static_cast<size_t>(index)];
    slices[c] = {static_cast<int>(f.offset), f.width};
  }
  if (slices[kKey].offset < 0 || slices[kParent].offset < 0)
    return error_of("USERDOCS without doc_key");
  // decode_date reads eight bytes whatever the field's width, so a date field of another width is
  // treated as missing.
  if (slices[kDate].offset >= 0 && slices[kDate].width != 8) slices[kDate].offset = -1;

  // The count is taken once; rows appended during the loop are not part of the result.
  auto count = t.record_count();
  if (!count.ok()) return count.error();
  const xbase::CodePage& cp = t.codepage();
  std::vector<OperativeRecord> out;
  out.reserve(*count);
  std::string buffer;
  for (uint32_t recno = 1; recno <= *count; ++recno) {
    XBASE_TRY(t.read_record(recno, buffer));
    // The first byte of a DBF record is its deletion mark; an asterisk means deleted.
    if (buffer.empty() || buffer[0] == '*') continue;
    auto text = [&](Column c) -> QString {
      const Slice& s = slices[c];
      // A record shorter than the field's end gives an empty text instead of a read past the
      // buffer.
      if (s.offset < 0 || s.offset + s.width > static_cast<int>(buffer.size())) return {};
      return decode(cp, buffer.data() + s.offset, s.width);
    };
    OperativeRecord r;
    // The physical record number is kept because callers go back to the row by it; skipped deleted
    // rows make it differ from the position in the vector.
    r.recno = recno;
    r.doc_key = text(kKey);
    r.doc_parent = text(kParent);
    if (slices[kDate].offset >= 0 && slices[kDate].offset + 8 <= static_cast<int>(buffer.size()))
      r.doc_date = decode_date(buffer.data() + slices[kDate].offset);
    r.doc_note = text(kNote);
    r.doc_numb = text(kNumb);
    r.kod_head = text(kKodHead);
    r.typ_doc = text(kTyp);
    r.doc_syst = text(kSyst);
    r.condition = text(kCondition);
    out.push_back(std::move(r));
  }
  return out;
}

// Makes two index expressions comparable despite blanks and letter case: "Str( a )" and "STR(A)"
// become equal.
QString normalized_key(QString key) {
  key.remove(u' ');
  return key.toUpper();
}

// The parent order must be numeric parent plus date: an index file of an older version (or a
// damaged one) keyed otherwise gives the children in the wrong order. A table without an index
// has nothing to check.
bool parent_order_ok(OpenTable& t) {
  const xbase::CdxIndex* index = t.index();
  if (!index) return true;
  for (const xbase::TagInfo& tag : index->tags())
    if (QString::fromStdString(tag.name).compare(QLatin1String("doc_parent"),
                                                 Qt::CaseInsensitive) == 0)
      return normalized_key(QString::fromStdString(tag.key)) ==
             normalized_key(QString::fromLatin1(kParentOrderKey));
  // An index without a doc_parent tag counts as wrong, so open has it rebuilt.
  return false;
}

bool open_table(DataEnv& env, const QString& alias, const QString& year_path) {
  OpenArgs args;
  args.year_path = year_path;
  args.alias = alias;
  args.no_select = true;
  return !opn_basa(env, QStringLiteral("USERDOCS"), args).isEmpty();
}

}  // namespace

// A blank branch or year gives an empty path, which open turns into nullptr; joined as it is, it
// would name a file in a higher directory.
QString userdocs_path(const Globals& g, const QString& branch, const QString& year) {
  if (branch.trimmed().isEmpty() || year.trimmed().isEmpty()) return {};
  const QString path =
      join_path(join_path(join_path(trim_right(g.SPR_user), branch.trimmed()), year.trimmed()),
                QStringLiteral("userdocs.dbf"));
  return resolve_path(path);
}

// One missing field is enough. The alias must already be open: false is also the answer when it is
// not.
bool userdocs_needs_upgrade(DataEnv& env, const QString& alias) {
  OpenTable* t = env.ws.find(alias);
  if (!t) return false;
  for (const char* field : {"doc_syst", "condition", "doc_numb", "num_dp"})
    if (t->table().field_index(field) < 0) return true;
  return false;
}

// The parameter is copied into alias_ and then moved into state_. Members are initialized in the
// order of their declaration, so alias_ has to be declared before state_.
OperativeFile::OperativeFile(DataEnv& env, QString alias)
    : env_(env), alias_(alias), state_(env, std::move(alias)) {}

OperativeFile::~OperativeFile() {
  if (locked_) unlock();
}

std::unique_ptr<OperativeFile> OperativeFile::open(DataEnv& env, const QString& branch,
                                                   const QString& year, const QString& alias,
                                                   Use use) {
  const QString path = userdocs_path(env.g, branch, year);
  if (path.isEmpty()) return nullptr;
  // The alias open on another year's file is replaced, as opening it anew would.
  if (OpenTable* open = env.ws.find(alias); open && QFileInfo(open->path()) != QFileInfo(path))
    env.ws.close(alias);
  std::unique_ptr<OperativeFile> file(new OperativeFile(env, alias));
  // A table that was already open is handed out as it is, without the field and index checks
  // below.
  if (file->state_.was_open()) return file;

  const QString year_path = branch.trimmed() + u'\\' + year.trimmed();
  if (!open_table(env, alias, year_path)) return nullptr;
  // The steps that follow change the table or delete its index, so a read-only use stops here.
  if (use == Use::ReadOnly) return file;
  if (userdocs_needs_upgrade(env, alias)) {
    env.ws.close(alias);
    if (!upgrade_userdocs(env, path) || !open_table(env, alias, year_path)) return nullptr;
  }
  if (OpenTable* t = env.ws.find(alias); t && !parent_order_ok(*t)) {
    // Erased and built again by the opener.
    const QString index = index_file_of(t->path());
    // The table has to be closed before its index file is removed; the index name was taken from t
    // beforehand, and t is not used after this.
    env.ws.close(alias);
    QFile::remove(index);
    if (!open_table(env, alias, year_path)) return nullptr;
  }
  return file;
}

xbase::Result<std::vector<OperativeRecord>> OperativeFile::records() {
  OpenTable* t = env_.ws.find(alias_);
  if (!t) return error_of("USERDOCS is not open");
  return records_of(t->table());
}

// Reads a table by its path without a work area, so no alias is touched. The table is open only
// during the call; the records returned are copies.
xbase::Result<std::vector<OperativeRecord>> OperativeFile::read(const QString& path) {
  xbase::OpenOptions options;
  options.read_only = true;
  options.wait_seconds = 5;
  auto table = xbase::Table::open(path.toStdString(), options);
  if (!table.ok()) return table.error();
  return records_of(**table);
}

bool OperativeFile::lock() {
  const auto slot = env_.ws.slot_of(alias_);
  if (!slot || !env_.ws.find(alias_)) return false;
  // fil_lock is given no alias and works on the selected work area, so this table is selected for
  // the call and the earlier selection restored, whether or not the lock succeeds.
  const int remembered = env_.ws.current_slot();
  env_.ws.select(*slot);
  locked_ = fil_lock(env_, 0);
  env_.ws.select(remembered);
  return locked_;
}

void OperativeFile::unlock() {
  // The qualified name is needed: inside the class, plain unlock would be this method.
  ism::unlock(env_, alias_);
  locked_ = false;
}

void OperativeFile::release_record() {
  // Under the table lock every record is held by it until unlock().
  if (!locked_) ism::unlock(env_, alias_);
}

// Writes the rows one by one under the keys the caller supplies, with no check for duplicates. A
// failure stops at that row, and the rows before it stay in the table.
bool OperativeFile::append_folders(const std::vector<FolderRecord>& rows) {
  OpenTable* open = env_.ws.find(alias_);
  if (!open) return false;
  xbase::Table& t = open->table();
  const int key = t.field_index("doc_key");
  const int parent = t.field_index("doc_parent");
  const int note = t.field_index("doc_note");
  const int typ = t.field_index("typ_doc");
  const int syst = t.field_index("doc_syst");
  // Checked before the first append, so a table without these fields gets no half-filled row;
  // doc_syst may be missing and is then skipped.
  if (key < 0 || parent < 0 || note < 0 || typ < 0) return false;
  for (const FolderRecord& row : rows) {
    if (!add_rec(env_, 0, alias_)) return false;
    (void)rec_lock(env_, 0, alias_);
    bool ok = t.replace(key, xbase::Value(row.doc_key.toStdString())).ok() &&
              t.replace(parent, xbase::Value(row.doc_parent.toStdString())).ok() &&
              t.replace(note, xbase::Value(row.doc_note.toStdString())).ok() &&
              t.replace(typ, xbase::Value(std::string("F"))).ok();
    if (ok && syst >= 0) ok = t.replace(syst, xbase::Value(row.doc_syst.toStdString())).ok();
    // The row is flushed while its lock is still held, so it is written out before another
    // workstation can take the record.
    ok = ok && t.flush().ok();
    release_record();
    if (!ok) return false;
  }
  return true;
}

// Changes only doc_note. recno is the physical number from records or read, and the caption is
// stored as given, without trimming.
bool OperativeFile::rename(qint64 recno, const QString& caption) {
  OpenTable* open = env_.ws.find(alias_);
  if (!open) return false;
  xbase::Table& t = open->table();
  const int note = t.field_index("doc_note");
  if (note < 0 || !t.go(static_cast<uint32_t>(recno)).ok()) return false;
  (void)rec_lock(env_, 0, alias_);
  const bool ok = t.replace(note, xbase::Value(caption.toStdString())).ok() && t.flush().ok();
  release_record();
  return ok;
}

}  // namespace ism
