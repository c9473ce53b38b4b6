// The USERDOCS file of one branch and year as the operative tree uses it: where it lives,
// reading its records for the tree, and the few writes the tree makes itself (folders of a
// first use of the year, the special folders). Every write holds a lock only for the write;
// reading the keys and appending with the next key happen under the table lock, so two
// workstations never hand out the same key.
#pragma once

#include "documents/OperativeRecord.h"
#include "xbase/Result.h"

#include <QString>
#include <memory>
#include <vector>

namespace xbase {
class Table;
}

namespace ism {

struct Globals;

// A folder record to append (typ_doc "F", blank date).
struct FolderRecord {
  QString doc_key;
  QString doc_parent;
  QString doc_note;
  QString doc_syst;  // "S" or blank
  bool operator==(const FolderRecord&) const = default;
};

// SPR_user \ branch \ year \ "userdocs.dbf", an existing file found without regard to case.
// Empty when the branch or the year is empty.
QString userdocs_path(const Globals& g, const QString& branch, const QString& year);

class OperativeFile {
 public:
  ~OperativeFile();
  OperativeFile(const OperativeFile&) = delete;
  OperativeFile& operator=(const OperativeFile&) = delete;

  // Opens the file shared; `wait` seconds is the retry time of every lock it takes.
  static xbase::Result<std::unique_ptr<OperativeFile>> open(const QString& path, double wait = 5);

  // Every record that is not marked deleted, in record order. Fields an older file lacks read
  // blank.
  xbase::Result<std::vector<OperativeRecord>> records();

  // The table lock around "read the keys, append with the next key".
  xbase::Status lock();
  xbase::Status unlock();

  // Appends folder records (typ_doc "F", blank date), each written under its record lock.
  xbase::Status append_folders(const std::vector<FolderRecord>& rows);
  // Writes a new caption into record recno.
  xbase::Status rename(qint64 recno, const QString& caption);

 private:
  explicit OperativeFile(std::unique_ptr<xbase::Table> table, double wait);
  std::unique_ptr<xbase::Table> table_;
  double wait_;
};

}  // namespace ism
