/*
 * Reads and writes the version number and version date that a template element carries in its HEAD
 * record. Both functions follow one path: a TableState remembers how HEAD stood, HEAD is opened
 * when it was not open, and find_element scans it for the live record with the section code and
 * trimmed key. They then use the record the scan stopped on, so nothing may move the table between
 * the search and the field access. An absent element comes back as found = false when reading and
 * as false when writing.
 */
#include "documents/ElementVersion.h"

#include "data/FieldValues.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/TableState.h"
#include "documents/DocumentKeys.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kHead = QStringLiteral("HEAD");

using field_values::text;

// Positions HEAD (open) on the live record of the element; false when there is none.
bool find_element(xbase::Table& table, int section, const QString& key) {
  const QString code = section_code(section), wanted = key.trimmed();
  const int kod = table.field_index("prj_kod"), k = table.field_index("prj_key");
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1))
    if (!table.deleted() && text(table, kod) == code && text(table, k).trimmed() == wanted)
      return true;
  return false;
}

}  // namespace

ElementVersion read_element_version(DataEnv& env, int section, const QString& key) {
  ElementVersion out;
  TableState state(env, kHead);
  if (!state.was_open() && opn_basa(env, kHead, OpenArgs().set_no_select()).isEmpty()) return out;
  OpenTable* t = env.ws.find(kHead);
  if (!t) return out;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  // find_element leaves the table on the record it accepted; the field reads below depend on that
  // position.
  if (!find_element(table, section, key)) return out;
  out.found = true;
  out.checkn = text(table, table.field_index("checkn")).trimmed();
  if (const int f = table.field_index("checkdate"); f >= 0)
    if (auto d = table.get_date(f); d && !d->empty()) {
      int y = 0, m = 0, day = 0;
      d->to_ymd(y, m, day);
      out.checkdate = QDate(y, m, day);
    }
  return out;
}

bool write_element_version(DataEnv& env, int section, const QString& key,
                           const ElementVersion& version) {
  TableState state(env, kHead);
  if (!state.was_open() && opn_basa(env, kHead, OpenArgs().set_no_select()).isEmpty()) return false;
  OpenTable* t = env.ws.find(kHead);
  if (!t) return false;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  if (!find_element(table, section, key)) return false;
  if (!rec_lock(env, 0, kHead)) return false;
  bool ok = true;
  // A field that HEAD lacks is skipped and does not count as a failure.
  if (const int f = table.field_index("checkn"); f >= 0)
    ok = table.replace(f, xbase::Value(version.checkn.toStdString())).ok();
  if (const int f = table.field_index("checkdate"); ok && f >= 0) {
    const QDate& d = version.checkdate;
    // An invalid QDate is stored as an empty date, which read_element_version turns back into an
    // invalid QDate.
    ok = table
             .replace(f, d.isValid() ? xbase::Date::from_ymd(d.year(), d.month(), d.day())
                                     : xbase::Date{})
             .ok();
  }
  ok = ok && table.flush().ok();
  // Reached after a failed write too, because the steps above only clear ok instead of returning.
  unlock(env, kHead);
  return ok;
}

}  // namespace ism
