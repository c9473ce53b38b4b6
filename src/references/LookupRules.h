// The decisions of the lookup field that need no table: the outcome of checking a typed name,
// the split of a picker's result, where the focus goes, and what is stored where.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace ism {

// Where a code or a name goes: a field of the caller's table ("D") or a variable ("M").
enum class LookupTarget { Field, Variable };
LookupTarget lookup_target(const QString& typ);  // "D" field, anything else variable

struct LookupValue {
  bool ok = true;  // IsValidOk
  QString code;    // blank (code width of blanks) when none
  QString name;
  bool move_on = false;  // CALL: the focus moves to the next control, else back
};

// check_ref with "cd": the code of the row whose name equals the text (blanks when none).
using NameToCode = std::function<QString(const QString& name)>;

// "CHECK": the box's text looked up as a name.
LookupValue lookup_check(const QString& box, bool isuppername, bool doselect, int code_width,
                         const NameToCode& find_code);

// "CALL": the picker's result split at the code width (a number is both code and name).
LookupValue lookup_call_result(const QVariant& result, int code_width);

// The text handed to the picker as start name.
QString lookup_start_name(const QString& box, bool isuppername);

// What storing writes: the caller's row (under its lock) and the variables.
struct LookupStore {
  bool store = false;  // anything at all
  bool write_code_field = false;
  bool write_name_field = false;
  bool code_to_variable = false;
  bool name_to_variable = false;
  bool changed = false;  // raises the host's waschanged
};

LookupStore lookup_store(LookupTarget code_target, LookupTarget name_target,
                         const QString& old_code, const QString& old_name, const QString& new_code,
                         const QString& new_name, bool docheck);

// After leaving the box: true when the focus moves on as with Tab (a good check left with
// Enter or Down).
bool lookup_moves_on(bool ok, int lastkey);

}  // namespace ism
