// The lookup field's behaviour (ref_call_clas / ref_call), without widgets: it shows a stored
// code as a name, checks a typed name against the reference book ("CHECK") and hands the
// picker's choice back ("CALL"), storing code and name into the caller's table row or into
// the caller's variables. The widget (ui/RefCall) holds the name box and the button.
//
// Targets: a "D" target is a field of the caller's table open under nam_alias in the same
// DataEnv; an "M" target is a variable given as a getter and a setter. A name target that is
// a variable without a setter is the name box itself.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

#include "data/DataEnv.h"
#include "references/LookupConfig.h"
#include "references/LookupRules.h"

namespace ism {

struct LookupBinding {
  LookupTarget kind = LookupTarget::Variable;
  QString field;  // Field: the field of nam_alias
  std::function<QString()> get;
  std::function<void(const QString&)> set;
};

class LookupField {
 public:
  // case_nkl runs here; an unknown code shows the notice and leaves the field without a table.
  LookupField(DataEnv& env, const QString& nkl);

  DataEnv& env() { return env_; }
  bool has_table() const { return config_.has_value(); }
  const QString& nkl() const { return nkl_; }
  const std::optional<LookupConfig>& config() const { return config_; }

  // Configuration (the properties of ref_call_clas).
  QString cl_parent;  // "FORM" or "GRID"
  QString nam_alias;  // the caller's table for "D" targets
  LookupBinding code_target;
  LookupBinding name_target;
  int len_code = 0;  // 0: the width of the code field
  bool isuppername = true;
  bool docheck = true;
  bool doselect = false;
  bool IsInEdForm = false;
  bool IsCode_name = false;
  // CHECK: a typed name that matches no row exactly is taken as the one row whose name equals
  // it without regard to case (when exactly one does), instead of being cleared.
  bool match_any_case = false;

  // State.
  QString box;  // the name box's text
  bool IsValidOk = true;
  int lastkey = 0;

  // The one name of the reference equal to value without regard to case; empty when none or
  // several are.
  QString unique_name_any_case(const QString& value);

  // Opens the picker: (code, start name, must choose) -> the picker's result.
  std::function<QVariant(const QString& code, const QString& start, bool must_choose)> picker;
  // IsInEdForm: the host window's change flag and check_save after a store (changed or not).
  std::function<void(bool changed)> host_changed;
  // IsInEdForm: the host's IsCallRef while the picker is open.
  std::function<void(bool on)> host_call_ref;

  // "CHECK" or "CALL"; true when the value is acceptable (CALL: a row was handed back).
  bool storclas(const QString& mode);

  // One value looked up in the reference table: selector "cd" finds the row whose name equals
  // value and returns its code; "par_nm" finds the row whose code equals value and returns its
  // name. Blanks when not found; four blanks for an empty name with "cd".
  QString check_ref(const QString& value, const QString& selector);

  // Fills the box from the stored code: the code itself (IsCode_name), the looked-up name, or
  // 30 blanks for an empty code.
  void initname();

  int code_width();
  QString stored_code();
  QString stored_name();

  // After leaving the box with docheck: CHECK; a failed check empties the box. True when the
  // focus moves on as with Tab (a good check left with Enter or Down).
  bool box_left();

 private:
  void store(const QString& code, const QString& name);
  QString read_target(const LookupBinding& b);

  DataEnv& env_;
  QString nkl_;
  std::optional<LookupConfig> config_;
  int code_width_ = -1;
};

}  // namespace ism
