// The catalogue of tables: every logical name the program opens, with its file, the directory
// it lives in, its index tags and, for the tables the program may create itself, the structure.
// Pure data; the opener (Opener.h) resolves directories against the globals and opens.
//
// Names are matched by prefix in catalogue order, so the order of entries matters: "DOCUM12"
// comes before "DOCUM" and "TEMPLAT12" before "TEMPLAT". The group counter numbers the tables
// of the batch reindex modes.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace ism {

// Where a table's file lives.
enum class DirKind {
  Klas,  // SPR_klas: the shared references
  User,  // SPR_user: tables shared by every branch and year
  Base,  // dir_bas: the current template base
  Year,  // SPR_user \ year path: the operative tables of one branch and year
};

struct TagDef {
  QString name;
  QString key;
  QString filter;  // FOR expression; empty for none
};

struct FieldDef {
  QString name;
  char type = 'C';  // C N D M G L ...
  int width = 0;    // 0: the engine's fixed width for the type (D, M, G, L)
  int decimals = 0;
  // A memo that holds raw bytes (a document, a picture): flagged so that no reader converts
  // it between code pages.
  bool binary = false;
};

using Structure = QList<FieldDef>;

// How a missing file of an entry is dealt with.
enum class Creation {
  None,     // not created: the opener asks " Not Found ... Quit ? "
  Inline,   // created with `structure` and all its tags at once
  NewFile,  // created by NEW_FILE(new_file_kind); its tags are built at the first open
};

struct CatalogueEntry {
  QString name;   // logical name, upper case
  int group = 0;  // group counter of the reindex modes; 0 = none
  QString file;   // file name as the catalogue writes it (new files get this name)
  DirKind dir = DirKind::Klas;
  QString alias;       // alias when it differs from the file's base name; else empty
  QList<TagDef> tags;  // primary first; empty: the table has no index
  Creation creation = Creation::None;
  QString new_file_kind;  // for Creation::NewFile
  Structure structure;    // for Creation::Inline

  bool has_index() const { return !tags.isEmpty(); }
  // The alias under which the table is opened by default: the file's base name in upper case.
  QString default_alias() const;
};

namespace catalogue {

// Every entry, in matching order.
const QList<CatalogueEntry>& entries();

// The first entry whose name the given (upper-cased) name begins with; nullptr if none.
const CatalogueEntry* find(const QString& name);

// The entry with the given group counter; nullptr if none.
const CatalogueEntry* find_group(int group);

// The structures NEW_FILE creates: "TEMPLATE", "FIND_KEY", "FIND_DOC", "FIXTURES", "DOCFIXT".
std::optional<Structure> new_file_structure(const QString& kind);

// The counters table ACC_INF in SPR_klas, opened directly by new_name. It is not created by
// the opener; the installation creates it with this structure.
inline constexpr const char* kAccInfFile = "ACC_INF.DBF";
const Structure& acc_inf_structure();

}  // namespace catalogue
}  // namespace ism
