/*
 * Translates between the codes and names of a reference table and stores the pair in the caller's
 * row or variables. CHECK sends the box's text through check_ref and lookup_check, CALL sends the
 * picker's result through lookup_call_result, and both end in store, which asks lookup_store what
 * to write. A reference table already open under its alias is searched in place and its position
 * put back; otherwise it is opened for the lookup. The targets and nam_alias must be set before
 * initname or storclas runs, because both read the stored values through them.
 */
#include "references/LookupField.h"

#include "data/OpenTable.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/TableState.h"
#include "references/RecordBuffer.h"
#include "xbase/CdxIndex.h"
#include "xbase/CodePage.h"
#include "xbase/Table.h"

namespace ism {

namespace {

// Looks a value up in an open reference table: by the tag when it has one, otherwise over
// every row. The table's position is put back; its order and filter are not touched.
QString lookup(OpenTable& t, const QString& search_field, const QString& tag,
               const QString& return_field, const QString& value) {
  xbase::Table& table = t.table();
  const int searched = table.field_index(search_field.toStdString());
  const int returned = table.field_index(return_field.toStdString());
  if (searched < 0 || returned < 0) return {};
  const int width = table.fields().at(static_cast<size_t>(searched)).width;
  // Field texts keep their right blanks, so the value is brought to the field's width before
  // comparing: "AB" in a four-character field becomes "AB  ". A longer value is cut to the width.
  const QString padded = value.leftJustified(width, QLatin1Char(' '), true);
  const uint32_t here = table.recno();
  const bool at_eof = table.eof();

  QString result;
  bool found = false;
  auto matches = [&] {
    return !table.deleted() && field_value(table, searched).toString() == padded;
  };
  if (!tag.isEmpty() && t.index() && t.index()->find_tag(tag.toStdString()) >= 0) {
    const int tag_index = t.index()->find_tag(tag.toStdString());
    // Index keys are bytes in the table's code page, while the value is Unicode. A value that
    // cannot be converted skips the tag and is left to the scan below.
    auto key = table.codepage().from_utf8(padded.toStdString());
    if (key.ok()) {
      auto entry = t.index()->find(tag_index, *key, xbase::SeekMatch::Exact);
      // The row itself is compared again after the seek, because the entry may point to a deleted
      // record.
      if (entry.ok() && entry->has_value() && table.go((*entry)->recno).ok()) found = matches();
    }
  }
  if (!found) {
    // No tag, or the entry found is a deleted row: every row in record order.
    auto count = table.record_count();
    // A seek that finds nothing also ends up here, so a value absent from the table costs a full
    // pass even with a tag.
    for (uint32_t r = 1; count.ok() && r <= *count && !found; ++r)
      found = table.go(r).ok() && matches();
  }
  // The return field must be read before the position is put back, as it comes from the current
  // record.
  if (found) result = field_value(table, returned).toString();
  // A table that stood at eof is sent one past its last record, for example to 11 of 10.
  if (at_eof) {
    auto count = table.record_count();
    if (count.ok()) (void)table.go(*count + 1);
  } else {
    (void)table.go(here);
  }
  return result;
}

}  // namespace

LookupField::LookupField(DataEnv& env, const QString& nkl)
    : env_(env), nkl_(nkl.trimmed().toUpper()) {
  config_ = ref_call_case_nkl(nkl_);
  if (!config_) env_.prompter.status(unknown_lookup_notice(nkl_));
}

QString LookupField::check_ref(const QString& value, const QString& selector) {
  const bool by_name = selector.trimmed().toLower() == QLatin1String("cd");
  // Answered before config_ is tested, so an empty name gives four blanks even for an unknown
  // reference code.
  if (by_name && value.trimmed().isEmpty()) return QStringLiteral("    ");
  if (!config_) return {};
  const LookupConfig& c = *config_;
  // The same search serves both directions: "cd" goes from name to code, and any other selector
  // goes from code to name.
  const QString search_field = by_name ? c.kls_name : c.kls_code;
  const QString return_field = by_name ? c.kls_code : c.kls_name;
  const QString tag = by_name ? c.ordn_kls : c.ordc_kls;
  QString result;
  if (OpenTable* t = env_.ws.find(c.ali_kls)) {
    result = lookup(*t, search_field, tag, return_field, value);
  } else {
    TableState state(env_, c.ali_kls);
    OpenArgs args;
    args.no_select = true;
    args.alias = c.ali_kls;
    // An empty return from opn_basa counts as not opened; result then stays empty and turns into
    // blanks below.
    if (!opn_basa(env_, c.bd_kls, args).isEmpty())
      if (OpenTable* opened = env_.ws.find(c.ali_kls))
        result = lookup(*opened, search_field, tag, return_field, value);
  }
  // The blanks have a fixed length, not the field's width. Callers test the trimmed text and
  // lookup_check makes its own blanks of the code width.
  if (result.trimmed().isEmpty()) return QString(by_name ? 4 : 30, QLatin1Char(' '));
  return result;
}

QString LookupField::unique_name_any_case(const QString& value) {
  if (!config_ || value.trimmed().isEmpty()) return {};
  const QString wanted = value.trimmed();
  auto scan = [&](OpenTable& t) {
    xbase::Table& table = t.table();
    const int searched = table.field_index(config_->kls_name.toStdString());
    if (searched < 0) return QString();
    const uint32_t here = table.recno();
    const bool at_eof = table.eof();
    QString found;
    int matches = 0;
    auto count = table.record_count();
    // The scan stops at the second match, since that already makes the name ambiguous: rows
    // "Smith" and "SMITH" for "smith" give an empty result.
    for (uint32_t r = 1; count.ok() && r <= *count && matches < 2; ++r) {
      if (!table.go(r).ok() || table.deleted()) continue;
      const QString name = field_value(table, searched).toString();
      // Both sides are trimmed, so neither padding nor case matters; what is returned is the row's
      // own spelling without its blanks.
      if (name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
        found = name.trimmed();
        ++matches;
      }
    }
    if (at_eof && count.ok())
      (void)table.go(*count + 1);
    else
      (void)table.go(here);
    return matches == 1 ? found : QString();
  };
  if (OpenTable* t = env_.ws.find(config_->ali_kls)) return scan(*t);
  TableState state(env_, config_->ali_kls);
  OpenArgs args;
  args.no_select = true;
  args.alias = config_->ali_kls;
  if (opn_basa(env_, config_->bd_kls, args).isEmpty()) return {};
  OpenTable* opened = env_.ws.find(config_->ali_kls);
  return opened ? scan(*opened) : QString();
}

int LookupField::code_width() {
  // len_code wins and is not cached, so setting it later still takes effect.
  if (len_code > 0) return len_code;
  if (code_width_ >= 0) return code_width_;
  // -1 means not determined yet. Storing 0 before the attempt means that a table that could not be
  // opened, or a missing code field, is remembered as width 0 and not tried again.
  code_width_ = 0;
  if (!config_) return 0;
  auto width_in = [this](OpenTable& t) {
    const int i = t.table().field_index(config_->kls_code.toStdString());
    return i >= 0 ? t.table().fields().at(static_cast<size_t>(i)).width : 0;
  };
  if (OpenTable* t = env_.ws.find(config_->ali_kls)) {
    code_width_ = width_in(*t);
  } else {
    TableState state(env_, config_->ali_kls);
    OpenArgs args;
    args.no_select = true;
    args.alias = config_->ali_kls;
    if (!opn_basa(env_, config_->bd_kls, args).isEmpty())
      if (OpenTable* opened = env_.ws.find(config_->ali_kls)) code_width_ = width_in(*opened);
  }
  return code_width_;
}

QString LookupField::read_target(const LookupBinding& b) {
  if (b.kind == LookupTarget::Field) {
    // A field target is read from the current row of nam_alias, so the caller must be positioned
    // on the row being edited; a table that is not open reads as empty.
    OpenTable* t = env_.ws.find(nam_alias);
    return t ? field_value(t->table(), b.field).toString() : QString();
  }
  return b.get ? b.get() : box;
}

QString LookupField::stored_code() { return read_target(code_target); }
QString LookupField::stored_name() { return read_target(name_target); }

void LookupField::initname() {
  const QString code = stored_code();
  if (IsCode_name)
    box = code;
  else if (!code.trimmed().isEmpty())
    box = check_ref(code, QStringLiteral("par_nm"));
  else
    box = QString(30, QLatin1Char(' '));
}

void LookupField::store(const QString& code, const QString& name) {
  // The old code and name are read here, before anything is written, because the comparison
  // decides which fields are touched and whether the host hears of a change.
  const LookupStore s = lookup_store(code_target.kind, name_target.kind, stored_code(),
                                     stored_name(), code, name, docheck);
  if (!s.store) return;
  if (s.write_code_field || s.write_name_field) {
    // The row is written only under its lock, and the flush comes before the unlock so that the
    // new values are out before others can lock the row.
    if (OpenTable* t = env_.ws.find(nam_alias); t && rec_lock(env_, 0, nam_alias)) {
      if (s.write_code_field) (void)store_value(t->table(), code_target.field, code);
      if (s.write_name_field) (void)store_value(t->table(), name_target.field, name);
      (void)t->table().flush();
      unlock(env_, nam_alias);
    }
  }
  if (s.code_to_variable && code_target.set) code_target.set(code);
  if (s.name_to_variable) {
    if (name_target.set)
      name_target.set(name);
    else
      box = name;
  }
  // Not reached when lookup_store declined to store, so the host gets no call at all in that case.
  if (IsInEdForm && host_changed) host_changed(s.changed);
}

bool LookupField::storclas(const QString& mode) {
  const QString m = mode.trimmed().toUpper();
  if (m == QLatin1String("CHECK")) {
    // The scan without regard to case reads the whole table, so it is tried only after the
    // ordinary lookup failed. A unique hit replaces the box's text before the check below.
    if (match_any_case && !box.trimmed().isEmpty() &&
        check_ref(isuppername ? box.toUpper() : box, QStringLiteral("cd")).trimmed().isEmpty()) {
      const QString name = unique_name_any_case(box);
      if (!name.isEmpty()) box = name;
    }
    const LookupValue v =
        lookup_check(box, isuppername, doselect, code_width(),
                     [this](const QString& n) { return check_ref(n, QStringLiteral("cd")); });
    IsValidOk = v.ok;
    if (!box.trimmed().isEmpty() && isuppername) box = box.toUpper();
    store(v.code, v.name);
    // The box is filled from the target after the store, so it shows the code actually held there
    // and not the typed text.
    if (IsCode_name) box = v.ok ? stored_code() : QString();
    return v.ok;
  }
  if (m == QLatin1String("CALL")) {
    // Without a picker nothing is stored and the box keeps its text.
    if (!picker) return false;
    // The host flag surrounds just the picker call; it is lowered again before the result is
    // stored and host_changed runs.
    if (IsInEdForm && host_call_ref) host_call_ref(true);
    const QVariant result = picker(nkl_, lookup_start_name(box, isuppername), doselect);
    if (IsInEdForm && host_call_ref) host_call_ref(false);
    const LookupValue v = lookup_call_result(result, code_width());
    // This also runs when nothing was picked: v then holds blanks, which clear the stored code if
    // docheck is on and change nothing if it is off.
    store(v.code, v.name);
    box = IsCode_name ? v.code.trimmed() : v.name;
    IsValidOk = v.move_on;
    return v.move_on;
  }
  return false;
}

bool LookupField::box_left() {
  // With docheck off neither box nor targets are touched, and the answer is false whatever key was
  // pressed.
  if (!docheck) return false;
  const bool ok = storclas(QStringLiteral("CHECK"));
  // Only the box is emptied here; storclas has already stored the blank code.
  if (!ok) box.clear();
  return lookup_moves_on(ok, lastkey);
}

}  // namespace ism
