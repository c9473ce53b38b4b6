/*
 * Holds the rules of an edit page whose entries belong to an area from ISM_TYP. refresh_edit loads
 * the note and calls area_changed, which looks up the typed area, shows its name and remembers the
 * matching key in found_area_. addreplace stores that key, so area_changed has to run after each
 * change of kod_typ.
 */
#include "references/IsmRemEditPage.h"

#include "data/OpenTable.h"
#include "data/Opener.h"
#include "data/TableState.h"
#include "references/ReferenceCodes.h"
#include "references/ReferenceView.h"
#include "xbase/CdxIndex.h"
#include "xbase/Table.h"

namespace ism {

void IsmRemEditPage::refresh_edit(const QString& mode) {
  EditPage::refresh_edit(mode);
  // Cleared first, so that adding, or a table at its end, does not show the note of the previous
  // row.
  description.clear();
  OpenTable* t = view_.table();
  if (!adding() && t && !t->table().eof())
    description = field_value(t->table(), QStringLiteral("note_ism")).toString();
  area_changed();
}

void IsmRemEditPage::area_changed() {
  RecordBuffer& b = view_.buffer();
  const QString area = b.text(QStringLiteral("kod_typ"));
  QString name;
  // Reset before the lookup; otherwise a failed search would leave the earlier area's key for
  // addreplace.
  found_area_.clear();
  if (!area.trimmed().isEmpty()) {
    DataEnv& env = view_.env();
    TableState state(env, QStringLiteral("ISM_TYP"));
    OpenArgs args;
    args.no_select = true;
    if (state.was_open() || !opn_basa(env, QStringLiteral("ISM_TYP"), args).isEmpty()) {
      if (OpenTable* types = env.ws.find(QStringLiteral("ISM_TYP"))) {
        xbase::Table& table = types->table();
        // The number as typed, then as the codes are kept now (" 4" for "4").
        const QString typed = area.leftJustified(2, QLatin1Char(' '), true);
        // For "4" the first key tried is "4 ", the second what area_code makes of it, " 4". The
        // first hit wins.
        for (const QString& key : {typed, area_code(area)}) {
          bool found = false;
          // The order is set before the seek, because the key is only meaningful in the kod_typ
          // order.
          if (types->index() && types->set_order(QStringLiteral("kod_typ")).ok()) {
            auto r = types->index()->seek(key.toStdString(), xbase::SeekMatch::Prefix);
            found = r.ok() && *r;
          }
          if (!found) continue;
          name = field_value(table, QStringLiteral("name_typ")).toString();
          found_area_ = key;
          break;
        }
      }
    }
  }
  const int width = b.width(QStringLiteral("name_typ"));
  // Padded or cut to the field width; when no area was found this writes blanks over the old name.
  b.set(QStringLiteral("name_typ"), name.leftJustified(width, QLatin1Char(' '), true));
  view_.check_save();
}

bool IsmRemEditPage::check_save() {
  return !view_.buffer().text(QStringLiteral("name_ism")).trimmed().isEmpty();
}

bool IsmRemEditPage::addreplace() {
  OpenTable* t = view_.table();
  if (!t) return false;
  const RecordBuffer& b = view_.buffer();
  const QString area =
      found_area_.isEmpty() ? area_code(b.text(QStringLiteral("kod_typ"))) : found_area_;
  const QString code = factor_code(area, b.text(QStringLiteral("name_ism")));
  // The chain stops at the first store that fails, and the result is then false.
  return store_value(t->table(), QStringLiteral("kod_typ"), area).ok() &&
         store_value(t->table(), QStringLiteral("note_ism"), description).ok() &&
         store_value(t->table(), QStringLiteral("kod_ism"), code).ok();
}

}  // namespace ism
