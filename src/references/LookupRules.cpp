/*
 * Pure decisions for the lookup field: values go in, a LookupValue or LookupStore comes out, and
 * the caller does the reading, locking and writing. lookup_check or lookup_call_result yields the
 * new pair, which lookup_store then compares with the old one.
 */
#include "references/LookupRules.h"

#include <Qt>

namespace ism {

namespace {
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }
}  // namespace

LookupTarget lookup_target(const QString& typ) {
  return typ.trimmed().toUpper() == QLatin1String("D") ? LookupTarget::Field
                                                       : LookupTarget::Variable;
}

LookupValue lookup_check(const QString& box, bool isuppername, bool doselect, int code_width,
                         const NameToCode& find_code) {
  LookupValue v;
  const QString text = isuppername ? box.toUpper() : box;
  if (!box.trimmed().isEmpty()) {
    const QString code = find_code(text);
    if (!code.trimmed().isEmpty()) {
      // Codes leave here at exactly the code width: "12" with width 4 becomes "12  ".
      v.code = code.leftJustified(code_width, QLatin1Char(' '), true);
      v.name = text;
      v.ok = true;
    } else {
      v.code = blanks(code_width);
      v.name = text;
      v.ok = false;
    }
    return v;
  }
  // An empty box is not looked up. It is acceptable unless a choice is required, and it yields a
  // blank code.
  v.code = blanks(code_width);
  v.name = QString();
  v.ok = !doselect;
  return v;
}

LookupValue lookup_call_result(const QVariant& result, int code_width) {
  LookupValue v;
  if (result.typeId() == QMetaType::QString) {
    const QString text = result.toString();
    if (!text.isEmpty()) {
      // The picker's text is code and name joined without a separator: with width 4, "0012Main"
      // splits into "0012" and "Main".
      v.code = text.left(code_width).leftJustified(code_width, QLatin1Char(' '));
      v.name = text.mid(code_width);
      v.move_on = true;
      return v;
    }
  } else if (result.isValid() && result.toDouble() != 0) {
    // A non-zero number serves as code and name and is not padded to the width. Zero, an empty
    // string or an invalid result falls through to the blank outcome.
    v.code = result.toString();
    v.name = v.code;
    v.move_on = true;
    return v;
  }
  v.code = blanks(code_width);
  v.name = QString();
  v.move_on = false;
  return v;
}

QString lookup_start_name(const QString& box, bool isuppername) {
  return isuppername ? box.toUpper() : box;
}

LookupStore lookup_store(LookupTarget code_target, LookupTarget name_target,
                         const QString& old_code, const QString& old_name, const QString& new_code,
                         const QString& new_name, bool docheck) {
  LookupStore s;
  // With checking off, an empty code must not wipe what is stored.
  if (new_code.trimmed().isEmpty() && !docheck) return s;
  s.store = true;
  // The comparison includes right blanks, so "12" and "12  " count as different.
  const bool code_differs = old_code != new_code;
  const bool name_differs = old_name != new_name;
  if (code_target == LookupTarget::Field && name_target == LookupTarget::Field) {
    // With both targets in the row, a change in either one rewrites both, keeping the pair
    // together.
    s.write_code_field = s.write_name_field = code_differs || name_differs;
    s.changed = code_differs || name_differs;
  } else if (code_target == LookupTarget::Field) {
    s.write_code_field = code_differs;
    s.name_to_variable = true;
    // A name held in a variable is only for display here: it is always refreshed, but a different
    // name alone is no change.
    s.changed = code_differs;
  } else if (name_target == LookupTarget::Field) {
    s.write_name_field = name_differs;
    s.code_to_variable = true;
    s.changed = name_differs || code_differs;
  } else {
    s.code_to_variable = s.name_to_variable = true;
    s.changed = code_differs;
  }
  return s;
}

bool lookup_moves_on(bool ok, int lastkey) {
  return ok && (lastkey == Qt::Key_Return || lastkey == Qt::Key_Enter || lastkey == Qt::Key_Down);
}

}  // namespace ism
