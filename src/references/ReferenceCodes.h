// The small rules of the reference books that need no table: how a factor's code is made, how
// a position level is written, the next branch directory, what the picker hands back and where
// the reference window stands.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

namespace ism {

// A key area's number as stored (kod_typ): a number typed with one digit is right-aligned
// ("4" -> " 4"), so that the text order of the codes is their numeric order (1, 2, ... 10, 11);
// any other text is kept as typed, left-aligned in its two characters.
QString area_code(const QString& typed);

// Factor code kod_ism: the area number and the factor number, each two characters, with their
// blanks replaced by "_" (area "1", factor "12" -> "1_12"; area "12", factor "3" -> "123_").
QString factor_code(const QString& kod_typ, const QString& name_ism);

// A position level as stored: three digits with leading zeros ("7" -> "007"). The number is
// the digits the text begins with (after blanks); an empty text stays empty.
QString position_level(const QString& text);

// The branch directory after the last one in dir_br order: "BR_" and five digits, one more
// than the number after "BR_" (an empty or unnumbered last name gives BR_00001).
QString next_branch_dir(const QString& last_dir_br);

// The picker's result for a chosen row: the code followed directly by the name when the code
// is text, the bare number when it is a number.
QVariant reference_result(const QVariant& code, const QString& name);
// The empty result: an empty text, or 0 for a numeric code.
QVariant empty_reference_result(bool numeric_code);

// Where the reference window stands. Browsing ("<SHOW>"): centred on the screen. Otherwise at
// the given top and left when the window stays on the screen there; a window that would leave
// the bottom stands with its lower edge on the screen's, one that would leave the right side
// stands with its right edge 20 points inside the screen's.
QPoint reference_window_place(bool only_show, int top, int left, QSize screen, QSize window);

// Where a lookup field opens its picker: 30 points below and 50 right of the top left corner
// of the caller's window on a form, at (top 30, left 50) of the screen otherwise.
QPoint picker_place(bool on_form, QPoint caller_top_left);

}  // namespace ism
