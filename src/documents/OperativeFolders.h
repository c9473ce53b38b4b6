// The folders every operative file must hold, and the folders a year starts with.
//
// Special folders, ensured in this order each time the tree is built: incoming mail, outgoing
// mail, documents under control (at the top level); on board also the office folder with its
// subfolders "Приказы", "Распоряжения", "Инструктивные Письма", "Корректирующие Действия" and
// "Другие". A folder exists when a folder record's trimmed caption begins with the folder's
// caption; the office folders must also be marked system. A missing folder is appended with the
// key after the largest key of the file. An older on-board file has "Другие" where
// "Инструктивные Письма" belongs: that folder is renamed and a new "Другие" follows.
#pragma once

#include <QString>
#include <vector>

#include "documents/OperativeFile.h"
#include "documents/OperativeRecord.h"

namespace ism {

inline constexpr const char* kOrdersFolder = "Приказы";
inline constexpr const char* kDirectivesFolder = "Распоряжения";
inline constexpr const char* kInstructionsFolder = "Инструктивные Письма";
inline constexpr const char* kCorrectiveFolder = "Корректирующие Действия";
inline constexpr const char* kOthersFolder = "Другие";

struct SpecialFolderNames {
  QString name_incoming;
  QString name_outgoing;
  QString name_ControlDocs;
  QString name_Office;
};

// What ensuring the special folders changes in a file: renames first, then appends in order.
struct FolderPlan {
  struct Rename {
    qint64 recno = 0;
    QString caption;
    bool operator==(const Rename&) const = default;
  };
  std::vector<Rename> renames;
  std::vector<FolderRecord> appends;
  bool empty() const { return renames.empty() && appends.empty(); }
};

// The changes that give `records` (the file's live records) every special folder. `records` is
// updated to the state after the changes (appended folders get record numbers after the last).
FolderPlan plan_special_folders(std::vector<OperativeRecord>& records,
                                const SpecialFolderNames& names, bool on_board);

// The folders a year's empty file starts with: the folder records of the neighbouring year's
// file (keys, parents, captions and system marks kept), or, when it has none, the root folder
// "1_" named after the vessel.
std::vector<FolderRecord> first_year_folders(const std::vector<OperativeRecord>& neighbour,
                                             const QString& vessel);

}  // namespace ism
