// The table opener: every table is opened by its logical name through opn_basa, which finds
// it in the catalogue (Catalogue.h), creates it when the catalogue says so, builds a missing
// index file and opens it into the Workspace. The same entry point runs the batch reindex
// modes "REINDEXCLASS", "REINDEX_BAS" and "REINDEX_VES" (with "_REPAIR" appended, each table is
// repaired first) for the reindex window.
#pragma once

#include <QString>
#include <optional>

#include "data/Catalogue.h"
#include "data/DataEnv.h"

namespace ism {

struct OpenArgs {
  QString slot;  // a slot number or an alias; empty: GET_AREA
  bool exclusive = false;
  double wait = 5;                   // seconds to wait for a lock; 0 = without limit
  bool no_select = false;            // true: the table does not become the current one
  std::optional<QString> year_path;  // default: cur_year
  QString alias;                     // default: the file's base name in upper case

  // Chained setters: opn_basa(env, "HEAD", OpenArgs().set_exclusive().set_wait(0)).
  OpenArgs& set_slot(QString v) {
    slot = std::move(v);
    return *this;
  }
  OpenArgs& set_exclusive(bool v = true) {
    exclusive = v;
    return *this;
  }
  OpenArgs& set_wait(double v) {
    wait = v;
    return *this;
  }
  OpenArgs& set_no_select(bool v = true) {
    no_select = v;
    return *this;
  }
  OpenArgs& set_year_path(QString v) {
    year_path = std::move(v);
    return *this;
  }
  OpenArgs& set_alias(QString v) {
    alias = std::move(v);
    return *this;
  }
};

// Opens a table by logical name. Returns the alias it is open under; with a leading "?" only
// the file path (building a missing index file on the way, leaving nothing open); for a
// reindex mode the mode's name when every table of the group was processed. Empty on failure.
// Throws ProgramExit when the user chooses to end the program.
QString opn_basa(DataEnv& env, const QString& name, const OpenArgs& args = {});

// The directory of a catalogue entry and the path of its file (an existing file is found
// without regard to case; otherwise the name as the catalogue writes it).
QString table_dir(const DataEnv& env, DirKind dir, const QString& year_path);
QString table_path(const DataEnv& env, const CatalogueEntry& entry, const QString& year_path);

struct NalOphiArgs {
  int slot = 0;  // REQUIRES: 1..Workspace::kMaxSlots
  QString path;
  QList<TagDef> tags;  // primary first; missing tags count as empty
  bool exclusive = false;
  double wait = 5;
  bool no_select = false;
  QString alias;
};

// Opens a file in a slot, building its index file when it is missing. True when the table is
// open, with the primary tag as its order when it has one. A missing table file asks
// " Not Found ... Quit ? ": Yes ends the program, No returns false.
bool nal_ophi(DataEnv& env, const NalOphiArgs& args);

// Creates the empty table of one of the kinds "TEMPLATE", "FIND_KEY", "FIND_DOC", "FIXTURES",
// "DOCFIXT"; false for any other kind or when the file cannot be written.
bool NEW_FILE(const QString& kind, const QString& path);

// Creates an empty table with a structure (for the catalogue's inline structures and the
// installation). Text fields are stored in code page 1251.
xbase::Status create_table(const QString& path, const Structure& structure);

}  // namespace ism
