// The list of templates of every base (`print_tree`, menu "Печать Списка Шаблонов"): the forms
// that have a periodicity, with their filling rules, and the folders and elements on the way
// to them, in tree order, as rows of the print buffer for the report "PROJECT".
//
// Rows: "DIR" a base (the tooltip of its button), "ZAG" a section (its Russian title),
// "LEVEL1".."LEVEL9" an element at that depth; an element deeper than nine prints as
// "LEVEL9". An element's columns, in new_plist order: name (English with `english`), three
// empty texts, the periodicity's adverb, who fills it, where and how long the filled form is
// kept, and "V" when it has a template.
//
// The walk never visits an element twice, so a HEAD whose parent keys form a cycle lists each
// element of the cycle reachable from the top level once and stops.
#pragma once

#include <QString>
#include <QStringList>

#include "data/DataEnv.h"

namespace ism {

class PrintBuffer;

// mas_ttt2 (how long the filled form is kept) and mas_ttt3 (where it is kept).
const QStringList& mas_ttt2();
const QStringList& mas_ttt3();

// Fills print (emptied first) with the list of all five bases, or of base `only_base` and,
// with `only_section`, of that section of it; dir_bas is restored. A base whose HEAD is
// missing is left out. Returns the number of element rows kept.
int print_tree(DataEnv& env, PrintBuffer& print, bool english = false, int only_base = 0,
               int only_section = 0);

}  // namespace ism
