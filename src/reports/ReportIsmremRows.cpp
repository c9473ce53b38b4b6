/*
 * Copies the factors table into memory rows, sorted by key area and factor number. The DataEnv
 * overload finds or opens the table, then hands it to the Table overload, which checks the key
 * fields, builds a temporary order and walks the records from the top. Failures come back as error
 * results instead of partial rows.
 */
#include "reports/ReportIsmremRows.h"

#include <array>

#include "data/OpenTable.h"
#include "data/Opener.h"
#include "data/TableState.h"
#include "reports/ReportSortOrder.h"
#include "xbase/Table.h"

namespace ism {

namespace {
constexpr std::array<const char*, 5> kColumns = {"kod_ism", "kod_typ", "name_typ", "name_ism",
                                                 "note_ism"};
}  // namespace

xbase::Result<MemoryReportSource> ismrem_rows(xbase::Table& table) {
  // Field positions are looked up once, before the loop; a negative index marks a missing field.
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
    // Each column is set in every row, as empty text when its field is missing, so layouts can ask
    // for it by name regardless.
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
  // The order object belongs to this function and ends with it, so the table must let go of it
  // before the rows are returned.
  table.set_order(nullptr);
  return rows;
}

xbase::Result<MemoryReportSource> ismrem_rows(DataEnv& env) {
  // Through the opener: a table that another workstation holds gives "Waiting File ..." and
  // the user's choice, and a missing one is created empty.
  TableState state(env, QStringLiteral("ISM_REM"));
  OpenArgs args;
  args.no_select = true;
  // A table that is already open is used as it stands; otherwise an empty result from the opener
  // means it could not be opened.
  if (!state.was_open() && opn_basa(env, QStringLiteral("ISM_REM"), args).isEmpty())
    return xbase::make_error(xbase::ErrorKind::InUse, "ISM_REM cannot be opened");
  OpenTable* t = env.ws.find(QStringLiteral("ISM_REM"));
  if (!t) return xbase::make_error(xbase::ErrorKind::NotFound, "ISM_REM cannot be opened");
  // Reading the rows moves the record pointer of a table that other code may be using, so the
  // position is noted here and restored afterwards.
  const uint32_t here = t->table().recno();
  auto rows = ismrem_rows(t->table());
  (void)t->table().go(here);
  return rows;
}

}  // namespace ism
