#include "documents/OperativeFile.h"

#include "app/Globals.h"
#include "platform/Paths.h"
#include "xbase/CodePage.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// The fields the tree reads, in the order of OperativeRecord.
enum Column { kKey, kParent, kDate, kNote, kNumb, kKodHead, kTyp, kSyst, kCondition, kColumns };
constexpr const char* kColumnNames[kColumns] = {"doc_key",  "doc_parent", "doc_date",
                                                "doc_note", "doc_numb",   "kod_head",
                                                "typ_doc",  "doc_syst",   "condition"};

struct Slice {
  int offset = -1;  // -1: the file has no such field
  int width = 0;
};

// Stored text to QString through the table's code page, trailing blanks kept as stored.
QString decode(const xbase::CodePage& cp, const char* bytes, int width) {
  QString out;
  out.resize(width);
  QChar* d = out.data();
  for (int i = 0; i < width; ++i) d[i] = QChar(static_cast<char16_t>(cp.decode(static_cast<uint8_t>(bytes[i]))));
  return out;
}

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

xbase::Error error_of(const char* what) { return xbase::make_error(xbase::ErrorKind::NotFound, what); }

}  // namespace

QString userdocs_path(const Globals& g, const QString& branch, const QString& year) {
  if (branch.trimmed().isEmpty() || year.trimmed().isEmpty()) return {};
  const QString path = join_path(join_path(join_path(trim_right(g.SPR_user), branch.trimmed()),
                                           year.trimmed()),
                                 QStringLiteral("userdocs.dbf"));
  return resolve_path(path);
}

OperativeFile::OperativeFile(std::unique_ptr<xbase::Table> table, double wait)
    : table_(std::move(table)), wait_(wait) {}

OperativeFile::~OperativeFile() = default;

xbase::Result<std::unique_ptr<OperativeFile>> OperativeFile::open(const QString& path,
                                                                  double wait) {
  xbase::OpenOptions options;
  options.wait_seconds = wait;
  auto table = xbase::Table::open(path.toStdString(), options);
  if (!table.ok()) return table.error();
  return std::unique_ptr<OperativeFile>(new OperativeFile(std::move(*table), wait));
}

xbase::Result<std::vector<OperativeRecord>> OperativeFile::records() {
  xbase::Table& t = *table_;
  Slice slices[kColumns];
  for (int c = 0; c < kColumns; ++c) {
    const int index = t.field_index(kColumnNames[c]);
    if (index < 0) continue;
    const auto& f = t.fields()[static_cast<size_t>(index)];
    slices[c] = {static_cast<int>(f.offset), f.width};
  }
  if (slices[kKey].offset < 0 || slices[kParent].offset < 0) return error_of("USERDOCS without doc_key");
  if (slices[kDate].offset >= 0 && slices[kDate].width != 8) slices[kDate].offset = -1;

  auto count = t.record_count();
  if (!count.ok()) return count.error();
  const xbase::CodePage& cp = t.codepage();
  std::vector<OperativeRecord> out;
  out.reserve(*count);
  std::string buffer;
  for (uint32_t recno = 1; recno <= *count; ++recno) {
    XBASE_TRY(t.read_record(recno, buffer));
    if (buffer.empty() || buffer[0] == '*') continue;
    auto text = [&](Column c) -> QString {
      const Slice& s = slices[c];
      if (s.offset < 0 || s.offset + s.width > static_cast<int>(buffer.size())) return {};
      return decode(cp, buffer.data() + s.offset, s.width);
    };
    OperativeRecord r;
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

xbase::Status OperativeFile::lock() { return table_->lock_table(wait_); }

xbase::Status OperativeFile::unlock() { return table_->unlock_all(); }

xbase::Status OperativeFile::append_folders(const std::vector<FolderRecord>& rows) {
  xbase::Table& t = *table_;
  const int key = t.field_index("doc_key");
  const int parent = t.field_index("doc_parent");
  const int note = t.field_index("doc_note");
  const int typ = t.field_index("typ_doc");
  const int syst = t.field_index("doc_syst");
  if (key < 0 || parent < 0 || note < 0 || typ < 0) return error_of("USERDOCS without folder fields");
  for (const FolderRecord& row : rows) {
    XBASE_TRY(t.append_blank(wait_));
    XBASE_TRY(t.lock_record(0, wait_));
    XBASE_TRY(t.replace(key, row.doc_key.toStdString()));
    XBASE_TRY(t.replace(parent, row.doc_parent.toStdString()));
    XBASE_TRY(t.replace(note, row.doc_note.toStdString()));
    XBASE_TRY(t.replace(typ, std::string("F")));
    if (syst >= 0) XBASE_TRY(t.replace(syst, row.doc_syst.toStdString()));
    XBASE_TRY(t.flush());
    XBASE_TRY(t.unlock_record());
  }
  return {};
}

xbase::Status OperativeFile::rename(qint64 recno, const QString& caption) {
  xbase::Table& t = *table_;
  const int note = t.field_index("doc_note");
  if (note < 0) return error_of("USERDOCS without doc_note");
  XBASE_TRY(t.go(static_cast<uint32_t>(recno)));
  XBASE_TRY(t.lock_record(0, wait_));
  XBASE_TRY(t.replace(note, caption.toStdString()));
  XBASE_TRY(t.flush());
  return t.unlock_record();
}

}  // namespace ism
