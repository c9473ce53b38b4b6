// The nonconformities register of window `non_conf`: the nonconformities (NONCONF) and the crew
// (PERSON) of one vessel and working year, listed newest first, in Russian or English, with
// the two editors' saving steps (`ed_conf`, `ed_offic`), deletion and the print list of the
// reports "NONCONF" and "OFFICER".
//
// Every operation opens its table through the opener for the year path "cur_year/cur_year_fixt"
// (the documents window's vessel directory and year) and closes it again, so other
// workstations may change the year's tables between two actions. Keys are the four raw bytes of
// the counters "NCON" and "PERS".
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/DataEnv.h"
#include "reports/PrintBuffer.h"

namespace ism {

enum class RegisterMode { Nonconf, Crew };  // typ_swi "N" and "M"

// typconf / typconfl: the types of inspection 1..6, Russian and English.
const QStringList& typconf();
const QStringList& typconfl();
// The type name of c_typ in the language; empty for 0 or a number outside 1..6.
QString inspection_type(int c_typ, bool english);
// The position name of a code of aPosition in the language; empty when the code is not there.
QString position_name(const Globals& g, const QString& code, bool english);

// One row of the list: the key and the eight columns (column 1 is the key, hidden).
struct RegisterRow {
  QByteArray key;
  QStringList columns;  // 8 texts; columns[0] is the key as text
};

// The caption: the vessel's name (trimmed) + " Несоответствия" / " Register of Non-conformities"
// or " Списочный СОСТАВ" / " Vessel's CREW".
QString register_caption(const QString& vessel, RegisterMode mode, bool english);
// The headings of the eight columns; a hidden column's heading is empty.
QStringList register_headings(RegisterMode mode, bool english);
// The column widths: "0,70,145,92,92,70,150,0" and "0,105,105,135,130,0,0".
QList<int> register_widths(RegisterMode mode);

// The list rows, newest first (by c_date or p_datefrom, from the last entry to the first).
// nullopt when the table cannot be opened (the opener has told the user).
std::optional<std::vector<RegisterRow>> register_rows(DataEnv& env, RegisterMode mode,
                                                      bool english);

// Which row to select after refreshing the list from `now` while `before` was shown with row
// `selected` (-1: none): the row of the same key when it is still there, else the first row;
// -1 for an empty list. `in_place` tells whether the old rows could be overwritten row by row
// (the same keys in the same order); otherwise the list must be rebuilt.
struct Refill {
  bool in_place = false;
  int selected = -1;
};
Refill plan_refill(const std::vector<RegisterRow>& before, int selected,
                   const std::vector<RegisterRow>& now);

// "Do You Want To Delete " + the row's date (nonconformities) or name (crew) trimmed + " ?"
QString delete_question(RegisterMode mode, const RegisterRow& row);
// Finds the key through the key tag, locks the record, marks it deleted, unlocks. False when
// the table cannot be opened or the key is not found (nothing changes then).
bool delete_entry(DataEnv& env, RegisterMode mode, const QByteArray& key);

// The fields of an entry as the editors show them.
struct NonconfEntry {
  QDate c_date;
  int c_typ = 0;
  QString c_captain, l_captain, c_stmeh, l_stmeh, c_kodzam;
  QString c_namezam, l_namezam, c_action, l_action;
};
struct PersonEntry {
  QDate p_datefrom, p_datetill;
  QString p_name, p_namelat, p_position;
  QString p_rem, l_rem;
};

// The save button's rule: nonconformities need the date, persons the Russian name.
bool can_save(const NonconfEntry& e);
bool can_save(const PersonEntry& e);

std::optional<NonconfEntry> load_nonconf(DataEnv& env, const QByteArray& key);
std::optional<PersonEntry> load_person(DataEnv& env, const QByteArray& key);
// "ADD" (empty key): appends a record whose key is the next code of "NCON" / "PERS"; "EDIT":
// finds the record by its key. Writes the fields while the record is locked and returns the
// key (`mP_kod`); nullopt when nothing was saved (the rule refuses, the record is gone, a
// write failed).
std::optional<QByteArray> save_nonconf(DataEnv& env, const QByteArray& key, const NonconfEntry& e);
std::optional<QByteArray> save_person(DataEnv& env, const QByteArray& key, const PersonEntry& e);

// "NONCONF" or "OFFICER".
QString register_report_name(RegisterMode mode);
// Empties the print list and gives it one record per list row, in list order: text1 = column
// 2, text2 = 3, text3 = 4, text4 = 5, text5 = 6, textM1 = 7, textM2 = 8, texts cut to the
// widths of the print list's fields (35 for text1, 30 for the others).
void fill_register_print_list(const std::vector<RegisterRow>& rows, PrintBuffer& out);

}  // namespace ism
