// The five template bases: where each lives, how its button and section pictures look and
// which colour letter prefixes the picture keys of its template tree; and the section list of
// a base as the documents window shows it.
#pragma once

#include <QList>
#include <QString>

#include "settings/Globals.h"

namespace ism {

inline constexpr int kBaseCount = 5;
// The ship security code's base, guarded by the function password SPR_p_ispscode.
inline constexpr int kIspsBase = 3;

struct BaseInfo {
  int number;                   // 1..5
  const char* directory;        // under SPR_soft: "COMPANY"
  const char* tooltip;          // of its button: "SMS Documents"
  const char* button_picture;   // "comp.bmp"
  QChar colour;                 // prefixes the picture keys of the tree: 'l'
  const char* section_picture;  // under SPR_pict: "book_cl.bmp"
};

// REQUIRES: 1 <= n <= kBaseCount.
const BaseInfo& base_info(int n);

// The base whose directory is dir (dir_bas1..dir_bas5 of g), compared without regard to case
// and trailing separators; 0 when none is.
int base_of_directory(const Globals& g, const QString& dir);

// A row of the section list (ComboHead): the title in the window's language, the page table,
// the kind word of the same language and the base's section picture. The row number is the
// section number.
struct SectionRow {
  int section = 0;
  QString title;
  QString page_table;
  QString kind;
  QString picture;
};

// names_head: the sections of base n in Russian (column 1) or English (column 3).
QList<SectionRow> section_rows(const Globals& g, int base, bool english);

// Picture keys of the template tree: colour + "_folder", "_templat" or "_docum".
QString template_picture(QChar colour, bool folder, bool has_template);
// The picture of the selected node, in both trees.
inline constexpr const char* kCurrentPicture = "current";

}  // namespace ism
