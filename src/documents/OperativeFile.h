// The USERDOCS file of one branch and year as the operative tree uses it: opening it through the
// table opener (an older table gets its missing columns first, a parent-order index with the
// wrong key is rebuilt), reading its records for the tree, and the few writes the tree makes
// itself (folders of a first use of the year, the special folders).
//
// Writes go through the record procedures, so waiting for another workstation shows the
// waiting messages. Keys are read and folders appended with them under the table lock (lock()
// .. unlock()), so two workstations never hand out the same key, nor seed a year twice.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "data/DataEnv.h"
#include "data/TableState.h"
#include "documents/OperativeRecord.h"
#include "xbase/Result.h"

namespace ism {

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

// The key of the parent order the tree and the commands rely on.
inline constexpr const char* kParentOrderKey = "STR(VAL(doc_parent),10,0)+DTOS(doc_date)";

class OperativeFile {
 public:
  static constexpr const char* kAlias = "USERDOCS";

  // Work: the year the tree shows, upgraded and its parent order checked. ReadOnly: another
  // year's file that is only read (the folders a new year starts with); it is left as it is.
  enum class Use { Work, ReadOnly };

  // Opens USERDOCS of branch and year under `alias` (the year path branch \ year). When the
  // alias is already open on that file, the open table is used and its order and record are
  // restored when this object goes; otherwise the table is closed then. nullptr when the file
  // cannot be opened (the opener has told the user).
  static std::unique_ptr<OperativeFile> open(DataEnv& env, const QString& branch,
                                             const QString& year,
                                             const QString& alias = QString::fromLatin1(kAlias),
                                             Use use = Use::Work);
  ~OperativeFile();
  OperativeFile(const OperativeFile&) = delete;
  OperativeFile& operator=(const OperativeFile&) = delete;

  // Every record that is not marked deleted, in record order. Fields an older file lacks read
  // blank.
  xbase::Result<std::vector<OperativeRecord>> records();
  // The same for a file read directly, without the workspace (tests and measurements).
  static xbase::Result<std::vector<OperativeRecord>> read(const QString& path);

  // The table lock around "read the keys, append with the next key" (waiting without limit).
  bool lock();
  void unlock();

  // Appends folder records (typ_doc "F", blank date), each written under its record lock.
  bool append_folders(const std::vector<FolderRecord>& rows);
  // Writes a new caption into record recno.
  bool rename(qint64 recno, const QString& caption);

 private:
  OperativeFile(DataEnv& env, QString alias);
  void release_record();

  DataEnv& env_;
  QString alias_;
  TableState state_;  // restores the caller's table, or closes the one opened here
  bool locked_ = false;
};

// Whether a USERDOCS table lacks a column of the newer layout (upgrade_userdocs adds them).
bool userdocs_needs_upgrade(DataEnv& env, const QString& alias);

}  // namespace ism
