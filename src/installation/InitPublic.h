// init_public derives every shared global from the settings and creates the missing working
// directories; names_head fills the section name tables; ok_path checks that the directories
// of an installation are usable. The messages of both are titled "ISM".
#pragma once

#include <QList>
#include <QStringList>

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"

namespace ism {

// On the first call (g.public_initialised false): prg_name, strend, the home directory,
// cur_year and cur_year_fixt from clock, the section name tables, nUsr_manager, nUsr_admin.
// On every call: the directory globals, the temporary directory with its markers, the mail and
// recovery directories, the system folder names, the reference tables.
void init_public(Globals& g, Prompter& prompter, const Clock& clock);

// Fills company_docs, imo_docs, schema_docs, office_docs, vessel_docs.
void names_head(Globals& g);

// The installation's directories are usable when SPR_user is not empty and holds the program
// (see ok_path_program_present), SPR_klas holds "shipfile.dbf" and SPR_soft holds
// "VESSEL/head.dbf" and "new_year/userdocs.dbf" (all found case-insensitively). Usable but an
// empty SPR_user: it is created with its marker "d.txt". Not usable: asks
// "Program Directories Are Not Correct ... Quit ? "; Yes throws ProgramExit, No returns false.
bool ok_path(Globals& g, Prompter& prompter);
// The test of ok_path without its question and without creating anything.
bool ok_path_usable(const Globals& g);

// On this platform the program file does not live in the user's documents directory. A
// directory counts as an installation's when it holds a program file under one of its names
// ("ism.exe", "rud_ized.exe", "ism", "rud_ized") or the marker "d.txt" that init_public writes
// into the user's documents directory it creates.
bool ok_path_program_present(const QString& spr_user);

// The reference tables, exactly as init_public sets them.
QList<Periodicity> templ_when_table();
QStringList templ_who_table();
QList<ShipPosition> position_table();

}  // namespace ism
