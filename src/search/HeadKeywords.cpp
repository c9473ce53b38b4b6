/*
 * Reads and replaces the `lexseek` memo of a section's row in HEAD. Both entry points create a
 * TableState first, let root_row open and position the table, then work on its current record. The
 * guard must therefore live until the read or write is done, and nothing may move the table in
 * between.
 */
#include "search/HeadKeywords.h"

#include "data/Opener.h"
#include "data/Records.h"
#include "data/TableState.h"
#include "documents/DocumentKeys.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kHead = QStringLiteral("HEAD");

xbase::Error error(const QString& text) {
  return xbase::make_error(xbase::ErrorKind::Invalid, text.toStdString());
}

// Positions HEAD on the root row of the section (the first row of the section when it has no
// "1_").
xbase::Result<xbase::Table*> root_row(DataEnv& env, const TableState& state, const QString& kod) {
  if (!state.was_open() && opn_basa(env, kHead).isEmpty())
    return error(kHead + QStringLiteral(" Can't Be Used ..."));
  OpenTable* t = env.ws.find(kHead);
  if (!t) return error(kHead + QStringLiteral(" Can't Be Used ..."));
  (void)t->set_order({});
  xbase::Table& table = t->table();
  const int k = table.field_index("prj_kod"), key = table.field_index("prj_key");
  // Checked here so that both callers can look the field up again without testing the index.
  if (table.field_index("lexseek") < 0) return error(QStringLiteral("HEAD: lexseek ?"));
  uint32_t first = 0;
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    auto code = table.get_string(k);
    if (!code || QString::fromStdString(*code) != kod) continue;
    auto v = table.get_string(key);
    if (v && QString::fromStdString(*v).trimmed() == QLatin1String(kRootKey)) return &table;
    // Record numbers start at 1, so 0 means that no row of the section has been seen yet.
    if (first == 0) first = table.recno();
  }
  if (first == 0) return error(QStringLiteral("Документ не найден ..."));
  // The scan has run to the end of the table, so the remembered row must be made current again.
  if (!table.go(first).ok()) return error(kHead + QStringLiteral(" Can't Be Used ..."));
  return &table;
}

}  // namespace

xbase::Result<QString> read_lexseek(DataEnv& env, const QString& prj_kod) {
  TableState state(env, kHead);
  auto t = root_row(env, state, prj_kod);
  if (!t) return t.error();
  auto v = (*t)->get_string((*t)->field_index("lexseek"));
  if (!v) return v.error();
  return QString::fromStdString(*v);
}

xbase::Status write_lexseek(DataEnv& env, const QString& prj_kod, const QString& words) {
  TableState state(env, kHead);
  auto t = root_row(env, state, prj_kod);
  if (!t) return t.error();
  // Locks the row root_row stopped at. From here on the code must reach unlock, so a failed
  // replace skips the flush but does not return early.
  if (!rec_lock(env, 0, kHead)) return error(kHead + QStringLiteral(" Can't Be Locked ..."));
  xbase::Status st = (*t)->replace((*t)->field_index("lexseek"), xbase::Value(words.toStdString()));
  if (st.ok()) st = (*t)->flush();
  unlock(env, kHead);
  return st;
}

}  // namespace ism
