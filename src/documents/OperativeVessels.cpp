/*
 * Finds a vessel's branch directory by scanning the vessels table for its name, giving an empty
 * string when the name is blank, unknown or the table cannot be used.
 */
#include "documents/OperativeVessels.h"

#include "data/Opener.h"
#include "data/TableState.h"
#include "xbase/Table.h"

namespace ism {

QString vessel_branch(DataEnv& env, const QString& name) {
  const QString wanted = name.trimmed();
  if (wanted.isEmpty()) return {};
  const QString alias = QStringLiteral("SHIPFILE");
  TableState state(env, alias);
  // The table is opened as VESSEL but found in the workspace as SHIPFILE.
  if (!state.was_open() &&
      opn_basa(env, QStringLiteral("VESSEL"), OpenArgs().set_no_select()).isEmpty())
    return {};
  OpenTable* t = env.ws.find(alias);
  if (!t) return {};
  xbase::Table& table = t->table();
  const int ship = table.field_index("shipname");
  const int dir = table.field_index("dir_br");
  if (ship < 0 || dir < 0) return {};
  // Record order: a hidden department is found by its name as well.
  (void)t->set_order({});
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    auto v = table.get_string(ship);
    // Trimmed names must match exactly, case included. The first match decides, even if its
    // directory is blank.
    if (!v.ok() || QString::fromStdString(*v).trimmed() != wanted) continue;
    auto d = table.get_string(dir);
    return d.ok() ? QString::fromStdString(*d).trimmed() : QString();
  }
  return {};
}

}  // namespace ism
