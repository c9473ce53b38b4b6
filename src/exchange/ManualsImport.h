// The import of a manuals package on board: the office's five bases and its keyword and
// key-area tables unpacked over the vessel's own copies.
//
// Only members under the five base directories (COMPANY, IMO, SCHEMA, OFFICE, VESSEL) and the
// keyword and key-area tables under CLASS (find_*, ism_*) are accepted; a package holding
// anything else (a settings file, VES_DATA, a path outside) is refused before anything is
// written. The CLASS part goes into the installation's references directory SPR_klas, where
// the keywords and key areas are read. The tables being replaced are opened alone first (a
// workstation using them refuses the import), and every replaced table's index is rebuilt.
#pragma once

#include <QString>

#include "data/DataEnv.h"

namespace ism {

class Archiver;

struct ManualsImportResult {
  bool ok = false;
  QString message;
};

// Why a member of a manuals package is not accepted, or empty.
QString manuals_member_refusal(const QString& name);

// Imports the package after "WARNING! Data Will Be Replaced ..." (OK/Cancel, Cancel default).
ManualsImportResult import_manuals(DataEnv& env, Archiver& archiver, const QString& package);

}  // namespace ism
