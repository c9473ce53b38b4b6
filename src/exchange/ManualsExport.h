// The export of the manuals in the office: whole bases, or the HEAD of a base with the pages
// and templates of chosen sections, each under the base's name inside the package, and always
// the keyword tables (find_*) and key-area tables (ism_*) of SPR_klas under CLASS.
#pragma once

#include <QList>
#include <QString>
#include <map>

#include "data/DataEnv.h"

namespace ism {

class Archiver;

// Per base 1..5: empty = the whole base; otherwise only these sections (1..12).
using ManualsSelection = std::map<int, QList<int>>;

struct ManualsExportResult {
  bool ok = false;
  QString message;
};

// The marks of the export window: per base one mark per section. A base's check box follows
// its marks: none marked = clear (the base is not exported), all = set and enabled (the whole
// directory), some = set and disabled (HEAD and the marked sections only).
class ManualsMarks {
 public:
  enum class Box { Clear, Whole, Some };
  // sections[b - 1]: the number of sections of base b.
  explicit ManualsMarks(const QList<int>& sections);
  int sections(int base) const { return static_cast<int>(marks_.value(base - 1).size()); }
  bool marked(int base, int section) const { return marks_.value(base - 1).value(section - 1); }
  void toggle(int base, int section);
  void set_all(int base, bool on);  // the check box changed
  Box box(int base) const;
  ManualsSelection selection() const;

 private:
  QList<QList<bool>> marks_;
};

// The default package path: dir_mail_rukovod + "DOCUMS_" + date + ".rar".
QString manuals_package_path(const DataEnv& env);

// Writes the package (an old file of that path is replaced). Nothing selected: no package and
// no message.
ManualsExportResult export_manuals(DataEnv& env, Archiver& archiver, const QString& package,
                                   const ManualsSelection& selection);

}  // namespace ism
