/*
 * Turns a reference code into the settings that drive the reference window. view_kls_case_nkl()
 * cleans the code, picks one builder by prefix and then fills in what the builders leave open, the
 * cleaned code and a default alias. grid_columns() repeats the prefix matching for the grid, so a
 * new book with its own columns needs an entry in both.
 */
#include "references/ReferenceConfig.h"

namespace ism {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Both department lists share the table and fields. The administrator's list keeps hidden rows and
// greys them, while the ordinary list filters them out and allows no changes.
ReferenceConfig departments(bool admin_list, const ReferenceUser& user) {
  ReferenceConfig c;
  c.caption = s("Список Подразделений");
  c.nam_bd = s("VESSEL");
  c.nam_alias = s("SHIPFILE");
  c.ord_bd = s("SHIPFILE");
  c.fld_code = s("shipname");
  c.fld_name = s("shipname");
  c.zag = s("Название");
  c.nam_edit = s("ed_ship");
  c.dodel = false;
  if (admin_list) {
    // Departments are made in the office only, and only by the administrator.
    const bool may_change = user.user_rht == user.nUsr_admin && !user.is_ship;
    c.doedit = may_change;
    c.doadd = may_change;
    c.grey_hidden = true;
  } else {
    c.doedit = false;
    c.doadd = false;
    c.filter = s("EMPTY(sh_hide)");
  }
  c.width = 430;
  c.height = 360;
  return c;
}

ReferenceConfig users(const ReferenceUser& user) {
  ReferenceConfig c;
  c.caption = s("Список Пользователей");
  c.nam_bd = s("USERLIST");
  c.ord_bd = s("US_NAME");
  c.fld_code = s("us_code");
  c.fld_name = s("us_name");
  c.zag = s("Имя");
  c.nam_edit = s("ed_user");
  // A non-empty app_code makes ReferenceView::save() write a code from new_name() over the code
  // field of each new record.
  c.app_code = s("USER");
  // The right is compared for equality, not as a minimum, so with the default values a user with
  // right 7 does not get the Delete page.
  c.dodel = user.user_rht == user.nUsr_manager;
  c.width = 430;
  c.height = 330;
  return c;
}

ReferenceConfig key_areas() {
  ReferenceConfig c;
  c.caption = s("Ключевые Области");
  c.nam_bd = s("ISM_TYP");
  c.ord_bd = s("kod_typ");
  c.fld_code = s("kod_typ");
  c.fld_name = s("kod_typ");
  c.zag = s("Type");
  c.typ_grid = s("grid_kls_ini");
  c.nam_edit = s("ed_ismtyp");
  c.width = 560;
  c.height = 330;
  return c;
}

ReferenceConfig factors() {
  ReferenceConfig c;
  c.caption = s("Факторы Ключевых Областей");
  c.nam_bd = s("ISM_REM");
  c.ord_bd = s("kod_typ");
  c.fld_code = s("kod_ism");
  // The name field is the area number, not the factor's text, which matches the index tag used for
  // searching. The picker's result is therefore kod_ism followed by kod_typ.
  c.fld_name = s("kod_typ");
  c.zag = s("Type");
  c.typ_grid = s("grid_kls_ini");
  c.nam_edit = s("ed_ismrem");
  c.width = 640;
  c.height = 420;
  return c;
}

ReferenceConfig positions() {
  ReferenceConfig c;
  c.caption = s("Positions");
  c.nam_bd = s("POSITION");
  c.ord_bd = s("NAME");
  c.fld_code = s("kod");
  c.fld_name = s("name");
  c.zag = s("Positions");
  c.typ_grid = s("grid_kls_ini");
  c.nam_edit = s("ed_posit");
  c.app_code = s("POSI");
  c.width = 560;
  c.height = 330;
  return c;
}

}  // namespace

QString strip_show_marker(const QString& code, bool* only_show) {
  // Upper-casing comes before the search because the marker is upper case: " v_njur<show>" gives
  // "V_NJUR" and true.
  QString upper = code.toUpper();
  const QString marker = QString::fromLatin1(kShowMarker);
  const bool shown = upper.contains(marker);
  if (shown) upper.remove(marker);
  if (only_show) *only_show = shown;
  return upper.trimmed();
}

std::optional<ReferenceConfig> view_kls_case_nkl(const QString& code, const ReferenceUser& user) {
  const QString nkl = strip_show_marker(code);
  std::optional<ReferenceConfig> c;
  if (nkl.startsWith(s("V_NSHIP")))
    c = departments(nkl.startsWith(s("V_NSHIP_ADM")), user);
  else if (nkl.startsWith(s("V_NJUR")))
    c = users(user);
  else if (nkl.startsWith(s("V_NISMTYP")))
    c = key_areas();
  else if (nkl.startsWith(s("V_NISMREM")))
    c = factors();
  else if (nkl.startsWith(s("V_NPOSIT")))
    c = positions();
  if (!c) return std::nullopt;
  c->nkl = nkl;
  // The view finds and closes its table by this alias, so it must not stay empty; of the books
  // here only the departments set their own.
  if (c->nam_alias.isEmpty()) c->nam_alias = c->nam_bd;
  return c;
}

QString unknown_reference_notice(const QString& code) {
  return s("<formclas.init> ERROR!! reference id not founded! ") + code;
}

QList<GridColumn> grid_columns(const QString& code) {
  const QString nkl = strip_show_marker(code);
  QList<GridColumn> cols;
  if (nkl.startsWith(s("V_NISMTYP"))) {
    cols = {{s("kod_typ"), s("Type"), 0, false, false},
            {s("name_typ"), s("Name"), 0, false, false}};
  } else if (nkl.startsWith(s("V_NISMREM"))) {
    // The two empty headers are deliberate values for the grid: the model puts zag over the first
    // and shows the second blank.
    cols = {{s("kod_typ"), {}, 0, false, false},
            {s("name_ism"), {}, 0, false, false},
            {s("name_typ"), s("Область"), 0, false, true},
            {s("note_ism"), s("Фактор"), 35, true, true}};
  } else if (nkl.startsWith(s("V_NPOSIT"))) {
    cols = {{s("name"), s("Position"), 0, false, false},
            {s("namer"), s("Должность"), 0, false, false},
            {s("numb"), s("Lev"), 0, false, true}};
  }
  return cols;
}

QString memo_cell_text(const QString& memo, int chars) {
  QString t = memo;
  // The pair has to go first; replacing single characters first would turn "a\r\nb" into "a", two
  // blanks and "b".
  t.replace(s("\r\n"), s(" "));
  t.replace(QLatin1Char('\r'), QLatin1Char(' '));
  t.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // The cut comes after the replacement, so a CR LF counts as one character towards chars.
  return chars > 0 ? t.left(chars) : t;
}

// Each code here is one that view_kls_case_nkl() knows. The departments appear with the plain
// code, so this list leads to the filtered view and not to the administrator's.
QList<ReferenceListRow> reference_list_rows() {
  return {{s("   Список ПОДРАЗДЕЛЕНИЙ"), s("V_NSHIP")},
          {s("   Список ПОЛЬЗОВАТЕЛЕЙ"), s("V_NJUR")},
          {s("   Ключевые ОБЛАСТИ"), s("V_NISMTYP")},
          {s("   ФАКТОРЫ Ключевых Областей"), s("V_NISMREM")},
          {s("   Должности"), s("V_NPOSIT")}};
}

}  // namespace ism
