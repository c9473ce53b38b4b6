// Every global the program shares: the settings (SPR_*), the start-up values of the entry
// program, and what init_public derives from the settings (program name, directories, system
// folder names, section name tables, reference tables). One object, owned by the application
// and passed by reference; a test builds its own. Names are the program's own global names.
//
// Paths are native paths; the settings may carry trailing blanks (texts padded to a width), so
// code that builds a path from a setting uses the derived dir_* values or trims first.
// Tables whose rows the program numbers from 1 are QLists indexed from 0: row n is [n - 1].
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/HashedPassword.h"

namespace ism {

// A row of aTempl_when: the kind of periodicity, the adverb shown in lists, the norm in days
// (0 = by event, no norm).
struct Periodicity {
  QString kind;
  QString shown;
  int days = 0;
};

// A row of aPosition.
struct ShipPosition {
  QString code;  // "0001" .. "0010"
  QString name_ru;
  QString name_en;
};

// A row of a section name table: section i of a base is row i.
struct SectionName {
  QString name_ru;  // column 1
  QString kind_ru;  // column 2
  QString name_en;  // column 3
  QString kind_en;  // column 4
};

using SectionTable = QList<SectionName>;

// The archiver when no setting names one: the built-in one, which reads RAR, ZIP and 7z and
// writes ZIP. An installation with the RAR command-line tool may name its program instead.
inline constexpr const char* kDefaultRar = "builtin";

// The key of the users' stored password numbers (uspass). The user list travels between the
// office and its vessels, so every installation of one company must hold the same key; a
// company may choose its own (setting SPR_uskey) before it creates its users.
inline constexpr const char* kDefaultUserPasswordKey = "ISM user password v1";

struct Globals {
  // --- Set by the entry program ---------------------------------------------------------------
  QString user_name = QStringLiteral("RADA");  // at most 8 characters, upper case
  QString comp_name = QStringLiteral("RADA");
  QString user_code;      // 4 characters once the user is identified
  int user_rht = 0;       // rights level 0..7
  QString korv_startdir;  // start directory with a trailing separator, or empty
  QString korv_editlibr;  // "YES" enables the PDF library editor
  bool is_ship = false;   // the application object's isShip

  // --- Settings (kept in the settings file) ---------------------------------------------------
  // The member initialisers are the state before a settings file is read: settings created empty
  // and given their upgrade defaults, so a file lacking a variable leaves that default in place.
  QString SPR_soft;  // program files: document bases, new-year templates, help, pictures
  QString SPR_klas;  // shared references
  QString SPR_pict;  // pictures; always SPR_soft + "/PICT" after init_public
  QString SPR_user = QString(40, QLatin1Char(' '));    // user's documents, per branch and year
  QString SPR_back = QString(80, QLatin1Char(' '));    // office-vessel mail
  QString SPR_rar = QString::fromLatin1(kDefaultRar);  // the external archiver's program
  QString SPR_comp;                                    // company full name
  QString SPR_rek;                                     // company brief name, 4 characters
  QString SPR_city;                                    // office city; on board the ship's name
  QString SPR_vat = QString(10, QLatin1Char(' '));
  QString SPR_cur;
  QString SPR_acct;
  int SPR_maxfixt = 0;
  int SPR_outlook = 0;        // non-zero: the mail centre uses the mail client
  HashedPassword SPR_passw;   // "A" administrator password
  HashedPassword SPR_analis;  // "F" function password
  HashedPassword SPR_passwe;  // "E" extension password
  QString SPR_uskey = QString::fromLatin1(kDefaultUserPasswordKey);  // key of uspass
  bool SPR_debug = false;
  int SPR_p_adm = 3;       // guard of module "ADMIN": 1 F, 2 A, 3 none, 4 E
  int SPR_p_korv = 3;      // guard of module "ISM"
  int SPR_p_ispscode = 3;  // guard of module "ISPS CODE"
  // "YES": user actions are written to the journal (UserJournal.h); a settings file from before
  // the journal recorded lacks it and keeps it off.
  QString SPR_jour = QStringLiteral("NO");
  // Threads that compress the members of an archive being written; 0: one a core.
  int SPR_zipthr = 0;
  // Paths of the six companion programs; only passed through the settings file.
  QString SPR_prog1 = QString(80, QLatin1Char(' '));
  QString SPR_prog2 = QString(80, QLatin1Char(' '));
  QString SPR_prog3 = QString(80, QLatin1Char(' '));
  QString SPR_prog4 = QString(80, QLatin1Char(' '));
  QString SPR_prog5 = QString(80, QLatin1Char(' '));
  QString SPR_prog6 = QString(80, QLatin1Char(' '));
  // The PDF libraries opened in the library window, one folder a line (the full-text search
  // covers them besides the installation's own LIBRARY).
  QString SPR_libr;
  // SPR_ variables found in the settings file that this version does not know: kept and written
  // back unchanged (QString, double or bool values).
  QMap<QString, QVariant> other_settings;

  // --- Set once, by the first init_public -----------------------------------------------------
  bool public_initialised = false;  // false until the first init_public ("cur_year" not existing)
  QString prg_name = QStringLiteral("ISM");  // title of every message box
  QString strend = QStringLiteral("\r\n");
  QString home_mem;       // per-user memory file
  QString home_resource;  // the user's resource store (window preferences), or empty
  QString cur_year;       // the year, later the branch directory of the chosen vessel
  QString cur_year_fixt;  // the working year, 4 digits
  int nUsr_manager = 6;
  int nUsr_admin = 7;
  SectionTable company_docs;  // base 1, COMPANY
  SectionTable imo_docs;      // base 2, IMO
  SectionTable schema_docs;   // base 3, SCHEMA
  SectionTable office_docs;   // base 4, OFFICE
  SectionTable vessel_docs;   // base 5, VESSEL

  // --- Set by every init_public ---------------------------------------------------------------
  QString dir_bas1, dir_bas2, dir_bas3, dir_bas4, dir_bas5;  // the five bases under SPR_soft
  QString dir_bas;  // the current base, used by the table opener
  QString dir_tmp;
  QString dir_mail_in;
  QString dir_export;
  QString dir_mail_archives;
  QString dir_mail_init;
  QString dir_mail_rukovod;
  QString dir_recovery;
  QString name_incoming;
  QString name_outgoing;
  QString name_ControlDocs;
  QString name_Office;
  QString cNextKey_add;            // scratch: next free key when system folders are added
  QString cParent_add;             // scratch: parent key when system folders are added
  QList<Periodicity> aTempl_when;  // 16 rows
  QStringList aTempl_who;          // 8 rows
  QList<ShipPosition> aPosition;   // 10 rows

  // --- State of the session -------------------------------------------------------------------

  // The journal could not be written and the user has been told (once per session).
  bool jour_fault_shown = false;

  // Base n (1..5): its directory and its section name table; empty for other n.
  QString base_dir(int n) const;
  const SectionTable& section_table(int n) const;
};

}  // namespace ism
