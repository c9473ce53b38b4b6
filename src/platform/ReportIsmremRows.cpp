/*
 * Loads a factors table into memory as report rows. The table is opened read-only, each record is
 * turned into a row together with a sort key, and after sorting only the rows are moved into the
 * returned source. A failed open, a missing field or an unreadable value ends the work with an
 * error instead of a partial report.
 */
#include "platform/ReportIsmremRows.h"

#include <algorithm>

#include "xbase/Table.h"

namespace ism {

namespace {
// Positions matter: entries 1 and 3 also form the sort key in ismrem_rows(), so reordering this
// list changes the row order.
const char* const kColumns[] = {"kod_ism", "kod_typ", "name_typ", "name_ism", "note_ism"};
}

xbase::Result<MemoryReportSource> ismrem_rows(const QString& ism_rem_path) {
  xbase::OpenOptions options;
  options.read_only = true;
  auto opened = xbase::Table::open(ism_rem_path.toStdString(), options);
  if (!opened) return opened.error();
  xbase::Table& table = **opened;

  int index[std::size(kColumns)];
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    index[i] = table.field_index(kColumns[i]);
    if (index[i] < 0)
      return xbase::make_error(xbase::ErrorKind::NotFound,
                               std::string("ISM_REM has no field ") + kColumns[i]);
  }
  struct Keyed {
    std::string key;
    uint32_t recno;
    ReportRow row;
  };
  std::vector<Keyed> rows;
  XBASE_TRY(table.top());
  while (!table.eof()) {
    Keyed k;
    k.recno = table.recno();
    // The key is built from the raw field bytes, padding included, not from the decoded text, so
    // name_ism starts at the same offset in each key.
    k.key = std::string(table.field_bytes(index[1])) + std::string(table.field_bytes(index[3]));
    for (size_t i = 0; i < std::size(kColumns); ++i) {
      auto text = table.get_string(index[i]);
      if (!text) return text.error();
      k.row.set(QString::fromLatin1(kColumns[i]), QString::fromStdString(*text));
    }
    rows.push_back(std::move(k));
    XBASE_TRY(table.skip(1));
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  MemoryReportSource source;
  for (Keyed& k : rows) source.add(std::move(k.row));
  return source;
}

}  // namespace ism
