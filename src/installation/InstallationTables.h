// The structures of the tables that come with an installation rather than being created by
// the table opener: the template store (HEAD, DOCUM..DOCUM12), the tables of a year (USERDOCS,
// USERBMP, USERJOUR, copied from the year template), the departments and users (SHIPFILE,
// USERLIST) and the small references the catalogue lists without a structure (DEL, OILTYPE,
// KLASVAL, FIRM). The tables the opener creates itself take their structure from the
// catalogue; ACC_INF takes the catalogue's counters structure.
//
// The widths the program's data design leaves open are fixed here, once:
//   HEAD      name, name_lat C 100 (a title and its English form); checkn C 10 (a version
//             such as "2.1" or "Ред. 3"); lexseek M (search words of any length).
//   DOCUM     kod_head C 14 (a full key); tmpn N 6 (page numbers of a whole printed
//             manual); fil_ext C 5 (".JPEG"); the page document lives in doc_g (G).
//   USERDOCS  doc_note C 100; fil_ext C 5.
//   USERBMP   kod_head C 14, num_page N 3, fil_ext C 5, vert_hor N 1, doc_m M.
//   USERJOUR  j_dt T, j_user C 4, j_comm C 100.
//   SHIPFILE  shipnamer C 20 (a second name, as wide as the first), type C 60.
//   USERLIST  us_name C 8 (a user name is at most 8 characters); user1, user2, user3 N 14
//             (the two 14-digit password numbers and the level field derived from them).
//   DEL, OILTYPE, KLASVAL, FIRM: no window of the program reads them; they carry the fields
//             their index tags name and a name, so that every table of the catalogue exists.
#pragma once

#include <QString>
#include <optional>

#include "data/Catalogue.h"

namespace ism {

// The structure of a delivered table, by logical name ("DOCUM7" gives the page table's, and
// "VESSEL" or "SHIPFILE" the departments'); nullopt for a name without one.
std::optional<Structure> delivered_structure(const QString& logical_name);

}  // namespace ism
