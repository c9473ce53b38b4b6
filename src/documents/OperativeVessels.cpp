#include "documents/OperativeVessels.h"

#include "app/Globals.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {

QList<VesselRow> read_vessels(const Globals& g) {
  QList<VesselRow> rows;
  const QString path = resolve_path(join_path(trim_right(g.SPR_klas), QStringLiteral("shipfile.dbf")));
  xbase::OpenOptions options;
  options.wait_seconds = 5;
  options.read_only = true;
  auto table = xbase::Table::open(path.toStdString(), options);
  if (!table.ok()) return rows;
  xbase::Table& t = **table;
  const int name = t.field_index("shipname");
  const int dir = t.field_index("dir_br");
  const int hide = t.field_index("sh_hide");
  if (name < 0) return rows;
  for (auto s = t.top(); s.ok() && !t.eof(); s = t.skip()) {
    VesselRow row;
    if (auto v = t.get_string(name); v.ok()) row.shipname = QString::fromStdString(*v).trimmed();
    if (dir >= 0)
      if (auto v = t.get_string(dir); v.ok()) row.dir_br = QString::fromStdString(*v).trimmed();
    if (hide >= 0)
      if (auto v = t.get_logical(hide); v.ok()) row.hidden = *v;
    rows << row;
  }
  return rows;
}

QString vessel_branch(const QList<VesselRow>& rows, const QString& name) {
  const QString wanted = name.trimmed();
  if (wanted.isEmpty()) return {};
  for (const VesselRow& row : rows)
    if (row.shipname == wanted) return row.dir_br;
  return {};
}

}  // namespace ism
