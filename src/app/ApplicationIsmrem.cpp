/*
 * Loads the whole factors table into memory, pairs each row with a key of stored bytes, sorts the
 * pairs and returns the rows alone. A failed open, move or text read ends the run with its error.
 */
#include "app/ApplicationIsmrem.h"

#include "platform/Paths.h"
#include "xbase/Table.h"

#include <algorithm>

namespace ism {

xbase::Result<MemoryReportSource> ismrem_rows(const QString& references_dir) {
  const std::optional<QString> path =
      find_path(join_path(references_dir, QStringLiteral("ISM_REM.dbf")));
  if (!path) return MemoryReportSource{};
  xbase::OpenOptions options;
  options.read_only = true;
  options.wait_seconds = 5;
  auto opened = xbase::Table::open(path->toStdString(), options);
  if (!opened.ok()) return opened.error();
  xbase::Table& t = *opened.value();
  const char* kColumns[] = {"kod_ism", "kod_typ", "name_typ", "name_ism", "note_ism"};
  std::vector<std::pair<std::string, ReportRow>> keyed;
  if (auto s = t.top(); !s.ok()) return s.error();
  while (!t.eof()) {
    ReportRow row;
    std::string key;
    for (const char* c : kColumns) {
      const int i = t.field_index(c);
      // A column the table lacks is left out of the row and the key, and the report is still made.
      if (i < 0) continue;
      auto v = t.get_string(i);
      if (!v.ok()) return v.error();
      row.set(QString::fromLatin1(c), QString::fromStdString(v.value()));
      if (std::string_view(c) == "kod_typ" || std::string_view(c) == "name_ism") {
        // The key grows in the order of kColumns, so kod_typ has to stay ahead of name_ism there
        // for the key area to sort first.
        auto raw = t.get_bytes(i);
        if (raw.ok()) key += raw.value();
      }
    }
    keyed.emplace_back(std::move(key), std::move(row));
    if (auto s = t.skip(); !s.ok()) return s.error();
  }
  // The tag's key kod_typ+name_ism compares the stored bytes.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  MemoryReportSource rows;
  for (auto& [key, row] : keyed) rows.add(std::move(row));
  return rows;
}

}  // namespace ism
