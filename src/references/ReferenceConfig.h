// What a reference code selects in the reference window `view_kls`: the table, its order, the
// code and name fields, the edit page, the grid and which pages may be used. The code is
// matched as a prefix against the known codes in their order, so "V_NSHIP_ADM" takes the
// departments' row and then differs in its pages and filter.
//
// A code may carry the browsing marker "<SHOW>"; strip_show_marker() removes it before the
// configuration is chosen.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace ism {

inline constexpr const char* kShowMarker = "<SHOW>";

// The configuration properties of the reference window (form_class / view_class).
struct ReferenceConfig {
  QString nkl;        // reference code, upper case, without the marker
  QString caption;    // window caption
  QString nam_bd;     // logical table name for the opener
  QString nam_alias;  // alias of the open table; nam_bd when left empty
  QString ord_bd;     // index tag of the list's order (drives search by typing)
  QString fld_code = QStringLiteral("kod");
  QString fld_name = QStringLiteral("kod");
  QString app_code;  // key-counter kind for new codes; empty: codes are typed
  bool doedit = true;
  bool doadd = true;
  bool dodel = false;
  QString nam_edit;                               // edit page class (ed_ship, ed_user, ...)
  QString typ_grid = QStringLiteral("grid_kls");  // grid_kls or grid_kls_ini
  QString zag;                                    // caption of the first grid column
  int top_edit = 43;
  // Row filter as an xBase expression; only "EMPTY(sh_hide)" is used by the books.
  QString filter;
  QString year;  // per-year folder for per-year tables; empty for the books of this system
  // Departments: hidden rows shown grey (the administrator's list).
  bool grey_hidden = false;
  // Fixed width and minimum height of the window.
  int width = 420;
  int height = 330;
};

// Who is asking: what decides the pages of some codes.
struct ReferenceUser {
  int user_rht = 0;
  int nUsr_manager = 6;
  int nUsr_admin = 7;
  bool is_ship = false;
};

// Upper-cases the code and removes "<SHOW>"; only_show tells whether it was there.
QString strip_show_marker(const QString& code, bool* only_show = nullptr);

// The configuration of a code (already stripped and upper-cased, or not: both are accepted);
// nullopt for a code that matches no reference book.
std::optional<ReferenceConfig> view_kls_case_nkl(const QString& code, const ReferenceUser& user);

// The notice shown for an unknown code in the reference window.
QString unknown_reference_notice(const QString& code);

// One column of the configured grid grid_kls_ini.
struct GridColumn {
  QString field;              // field shown
  QString header;             // header caption (may be empty)
  int chars = 0;              // characters of the field shown (0 = all); memo texts are cut to it
  bool memo_line = false;     // a memo shown on one line (line breaks as one blank)
  bool small_italic = false;  // from the third column on
};

// initcolumns: the columns of grid_kls_ini per code; empty for codes with a plain grid.
QList<GridColumn> grid_columns(const QString& code);

// A memo text shown in a grid cell: each CR LF (and a lone CR or LF) as one blank, cut to
// chars characters.
QString memo_cell_text(const QString& memo, int chars);

// A row of the list of reference books (ref_list).
struct ReferenceListRow {
  QString caption;  // shown, begins with three blanks
  QString code;     // hidden
};
QList<ReferenceListRow> reference_list_rows();

}  // namespace ism
