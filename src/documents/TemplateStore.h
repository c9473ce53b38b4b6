// The template store of the current base (dir_bas): HEAD with the elements of every section and
// the template table of each section. Every table is opened through opn_basa and closed again
// unless it was open before (then its order and record are restored).
#pragma once

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "data/DataEnv.h"
#include "documents/TemplateTree.h"

namespace ism {

inline constexpr const char* kUpgradeHeadText = "UPGRADE TABLE HEAD";
// Name of the root a section gets when it is first shown.
inline constexpr const char* kSectionRootName = "ISM";

// Adds the columns an older HEAD lacks: ListIsmRem (character 40), then inyear_min, inyear_max
// and importance (numeric 4,0). HEAD must not be open in the workspace (it is closed if it is).
// True when HEAD has every column afterwards.
bool upgrade_head(DataEnv& env);

struct SectionContent {
  bool ok = false;                  // HEAD could be opened
  bool root_added = false;          // the section had no record and got its "ISM" root
  std::vector<HeadRecord> records;  // the section's elements, in record order
  QSet<QString> with_template;      // elements whose template record holds a file
};

// What the template tree of section n is built from: upgrades HEAD, appends the root when the
// section has no record, reads the section's records and which elements have a template.
SectionContent read_section(DataEnv& env, int section);

// newkey("HEAD"): the key after the largest key of the section (deleted records not counted).
QString newkey_head(DataEnv& env, const QString& prj_kod);

// Appends a HEAD record of the section with the next free key, computed and appended as one
// step between workstations; prj_kod and prj_key are written, the record is current and HEAD
// must be open. Returns the key, nullopt on failure.
std::optional<QString> append_head(DataEnv& env, const QString& prj_kod);

// True when the element has a template: its record in the section's template table exists and
// holds a file.
bool has_template(DataEnv& env, int section, const QString& key);

// The largest numeric key of a table's key field among the live records whose kod field (when
// given) matches; records whose kod is blank count too (see append_head).
qint64 largest_key(xbase::Table& table, const char* key_field, const char* kod_field = nullptr,
                   const QString& kod = {});

}  // namespace ism
