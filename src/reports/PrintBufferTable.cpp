// The print buffer kept in a temporary table file: one record per row, the record number
// being the row's number `nm` (rows are only appended, removed rows are marked deleted, and
// the table is emptied only by zap).
//
// Structure (field names as stored; the document's print cursors use the same fields):
//   ID      C 11   row kind
//   NUM_PG  N 3    page number
//   NM      N 6    running number (N 3 in older print cursors, which a journal of a thousand
//                  rows overflows)
//   ZAG     C 80   heading
//   AMO     C 30
//   TEXT1   C 35   the journal's sort key
//   TEXT2 .. TEXT10  C 30
//   TEXT    M      the row's main text (element names, notes, the journal's folder counts)
//   TEXTM1, TEXTM2 M  long texts of the nonconformities and crew lists
//   NINA    M      chart data in its text form (the analysis' chart pages)
#include <QFile>
#include <QFileInfo>

#include "reports/PrintBuffer.h"
#include "reports/PrintBufferStore.h"
#include "reports/ReportSortOrder.h"
#include "xbase/CodePage.h"
#include "xbase/Table.h"

namespace ism {

namespace {

using xbase::FieldSpec;
using xbase::FieldType;

std::vector<FieldSpec> build_structure() {
  std::vector<FieldSpec> f = {
      {"ID", FieldType::Character, 11},  {"NUM_PG", FieldType::Numeric, 3},
      {"NM", FieldType::Numeric, 6},     {"ZAG", FieldType::Character, 80},
      {"AMO", FieldType::Character, 30}, {"TEXT1", FieldType::Character, 35}};
  for (int i = 2; i <= 10; ++i) f.push_back({"TEXT" + std::to_string(i), FieldType::Character, 30});
  for (const char* memo : {"TEXT", "TEXTM1", "TEXTM2", "NINA"})
    f.push_back({memo, FieldType::Memo});
  return f;
}

xbase::Error no_column(const QString& column) {
  return xbase::make_error(xbase::ErrorKind::NotFound,
                           "the print buffer has no column " + column.toStdString());
}

class TableStore final : public PrintBufferStore {
 public:
  explicit TableStore(std::unique_ptr<xbase::Table> table) : table_(std::move(table)) {}

  ~TableStore() override {
    const QString dbf = path();
    const QString memo = QString::fromStdString(table_->memo_path().string());
    (void)table_->close();
    table_.reset();
    QFile::remove(dbf);
    if (!memo.isEmpty()) QFile::remove(memo);
    // The index file the engine keeps beside a table once it builds tags.
    const QFileInfo info(dbf);
    for (const char* ext : {".cdx", ".CDX"})
      QFile::remove(info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(ext));
  }

  QString path() const override { return QString::fromStdString(table_->path().string()); }

  xbase::Status zap() override { return table_->zap(); }

  xbase::Result<int> append(const QString& kind) override {
    XBASE_TRY(table_->append_blank());
    const auto nm = static_cast<int>(table_->recno());
    XBASE_TRY(table_->replace(field("id"), kind.toStdString()));
    XBASE_TRY(table_->replace(field("nm"), static_cast<double>(nm)));
    return nm;
  }

  bool exists(int nm) override {
    if (!go(nm)) return false;
    return !table_->deleted();
  }

  QString value(int nm, const QString& column) override {
    const int i = field(column);
    if (i < 0 || !exists(nm)) return {};
    return read(i);
  }

  xbase::Status set(int nm, const QString& column, const QString& value) override {
    const int i = field(column);
    if (i < 0) return no_column(column);
    XBASE_TRY(go(nm));
    const auto& d = table_->fields()[static_cast<size_t>(i)];
    if (d.type == FieldType::Numeric) {
      const QString t = value.trimmed();
      if (t.isEmpty()) return table_->replace(i, xbase::Null{});
      bool ok = false;
      const double n = t.toDouble(&ok);
      if (!ok)
        return xbase::make_error(xbase::ErrorKind::Invalid,
                                 "print buffer column " + d.name + " takes a number");
      return table_->replace(i, n);
    }
    return table_->replace(i, storable(value).toStdString());
  }

  xbase::Status remove(int nm) override {
    XBASE_TRY(go(nm));
    return table_->set_deleted(true);
  }

  xbase::Result<std::vector<int>> ordered(const QString& column) override {
    std::unique_ptr<ReportSortOrder> order;
    if (!column.isEmpty()) {
      const int i = field(column);
      if (i < 0) return no_column(column);
      auto built = ReportSortOrder::build(*table_, {i});
      if (!built) return built.error();
      order = std::move(*built);
    }
    table_->set_order(order.get());
    std::vector<int> nms;
    xbase::Status walked = table_->top();
    while (walked && !table_->eof()) {
      nms.push_back(static_cast<int>(table_->recno()));
      walked = table_->skip(1);
    }
    table_->set_order(nullptr);
    if (!walked) return walked.error();
    return nms;
  }

  xbase::Result<ReportRow> row(int nm) override {
    XBASE_TRY(go(nm));
    ReportRow r;
    const auto& fields = table_->fields();
    for (size_t i = 0; i < fields.size(); ++i)
      r.set(QString::fromStdString(fields[i].name), read(static_cast<int>(i)));
    return r;
  }

 private:
  int field(const QString& column) const {
    return table_->field_index(column.trimmed().toStdString());
  }

  xbase::Status go(int nm) {
    if (nm < 1) return xbase::make_error(xbase::ErrorKind::NotFound, "no print buffer row");
    if (table_->recno() == static_cast<uint32_t>(nm) && !table_->eof()) return {};
    auto count = table_->record_count();
    if (!count) return count.error();
    if (static_cast<uint32_t>(nm) > *count)
      return xbase::make_error(xbase::ErrorKind::NotFound, "no print buffer row");
    return table_->go(static_cast<uint32_t>(nm));
  }

  // The column's text: numbers as written, character columns without their padding.
  QString read(int i) {
    const auto& d = table_->fields()[static_cast<size_t>(i)];
    if (d.type == FieldType::Numeric) return QString::fromLatin1(table_->field_bytes(i)).trimmed();
    auto text = table_->get_string(i);
    if (!text) return {};
    QString s = QString::fromStdString(*text);
    if (d.type == FieldType::Character) {
      qsizetype end = s.size();
      while (end > 0 && s.at(end - 1) == QLatin1Char(' ')) --end;
      s.truncate(end);
    }
    return s;
  }

  // The table's code page has no place for some characters; a report shows them as "?"
  // rather than losing the whole text.
  QString storable(const QString& value) const {
    const xbase::CodePage& cp = table_->codepage();
    if (cp.from_utf8(value.toStdString())) return value;
    QString out;
    for (const QChar c : value) {
      if (c.isSurrogate()) {
        if (c.isHighSurrogate()) out += QLatin1Char('?');
        continue;
      }
      out += cp.from_utf8(QString(c).toStdString()) ? c : QLatin1Char('?');
    }
    return out;
  }

  std::unique_ptr<xbase::Table> table_;
};

}  // namespace

const std::vector<xbase::FieldSpec>& PrintBuffer::table_structure() {
  static const std::vector<xbase::FieldSpec> structure = build_structure();
  return structure;
}

xbase::Result<PrintBuffer> PrintBuffer::create_table(const QString& path) {
  const std::string file = path.toStdString();
  XBASE_TRY(xbase::Table::create(file, table_structure()));
  xbase::OpenOptions options;
  options.mode = xbase::OpenMode::Exclusive;
  auto table = xbase::Table::open(file, options);
  if (!table) {
    QFile::remove(path);
    QFile::remove(
        QString::fromStdString(std::filesystem::path(file).replace_extension(".fpt").string()));
    return table.error();
  }
  return PrintBuffer(std::make_unique<TableStore>(std::move(*table)));
}

}  // namespace ism
