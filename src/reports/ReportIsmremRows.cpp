#include "reports/ReportIsmremRows.h"

#include <array>

#include "platform/Paths.h"
#include "reports/ReportSortOrder.h"
#include "xbase/Table.h"

namespace ism {

namespace {
constexpr std::array<const char*, 5> kColumns = {"kod_ism", "kod_typ", "name_typ", "name_ism",
                                                 "note_ism"};
constexpr double kWaitSeconds = 5;  // the opener's default wait for a shared open
}  // namespace

xbase::Result<MemoryReportSource> ismrem_rows(const QString& references_dir) {
  const std::optional<QString> path =
      find_path(join_path(trim_right(references_dir), QStringLiteral("ISM_REM.dbf")));
  if (!path) return MemoryReportSource{};

  xbase::OpenOptions options;
  options.read_only = true;
  options.wait_seconds = kWaitSeconds;
  auto opened = xbase::Table::open(path->toStdString(), options);
  if (!opened) return opened.error();
  xbase::Table& table = **opened;

  std::array<int, kColumns.size()> index{};
  for (size_t i = 0; i < kColumns.size(); ++i) index[i] = table.field_index(kColumns[i]);
  for (const char* key : {"kod_typ", "name_ism"})
    if (table.field_index(key) < 0)
      return xbase::make_error(xbase::ErrorKind::NotFound,
                               std::string("ISM_REM has no field ") + key);

  auto order =
      ReportSortOrder::build(table, {table.field_index("kod_typ"), table.field_index("name_ism")});
  if (!order) return order.error();
  table.set_order(order->get());

  MemoryReportSource rows;
  XBASE_TRY(table.top());
  while (!table.eof()) {
    ReportRow row;
    for (size_t i = 0; i < kColumns.size(); ++i) {
      QString text;
      if (index[i] >= 0) {
        auto value = table.get_string(index[i]);
        if (!value) return value.error();
        text = QString::fromStdString(*value);
      }
      row.set(QString::fromLatin1(kColumns[i]), text);
    }
    rows.add(std::move(row));
    XBASE_TRY(table.skip(1));
  }
  table.set_order(nullptr);
  return rows;
}

}  // namespace ism
