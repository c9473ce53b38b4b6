/*
 * Works out in memory which special folders a file lacks and which folders a new year begins with;
 * the file itself is not touched here. Planner enters each append or rename both in the caller's
 * records and in the plan, so a later lookup sees what an earlier step added. The new keys are
 * free only while the table stays as it was read, so the caller reads, plans and writes under one
 * table lock.
 */
#include "documents/OperativeFolders.h"

#include <algorithm>

#include "documents/OperativeKeys.h"

namespace ism {
namespace {

class Planner {
 public:
  Planner(std::vector<OperativeRecord>& records, FolderPlan& plan)
      : records_(records), plan_(plan) {
    for (const OperativeRecord& r : records_) {
      // Keys "1_" and "12_" leave largest_ at 12, so the next folder gets "13_"; with no records
      // the first is "1_".
      largest_ = std::max(largest_, operative_key_value(r.doc_key));
      last_recno_ = std::max(last_recno_, r.recno);
    }
    stored_recno_ = last_recno_;
  }

  // The first folder whose caption begins with `caption`; -1 when there is none.
  int find(const QString& caption, bool system, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    for (size_t i = 0; i < records_.size(); ++i) {
      const OperativeRecord& r = records_[i];
      if (!r.is_folder() || (system && !r.is_system())) continue;
      // Captions match by prefix and the first in record order wins: "Приказы 2" counts as
      // "Приказы".
      if (r.doc_note.trimmed().startsWith(caption, cs)) return static_cast<int>(i);
    }
    return -1;
  }

  // Appends a system folder with the next key; returns its key.
  QString append(const QString& parent, const QString& caption) {
    FolderRecord row{operative_key_after(largest_), parent, caption, QStringLiteral("S")};
    ++largest_;
    plan_.appends.push_back(row);
    OperativeRecord r;
    // Foretells the record number, which holds when the appends are written in plan order;
    // rename() finds the append again by it.
    r.recno = ++last_recno_;
    r.doc_key = row.doc_key;
    r.doc_parent = row.doc_parent;
    r.doc_note = row.doc_note;
    r.typ_doc = QStringLiteral("F");
    r.doc_syst = row.doc_syst;
    records_.push_back(std::move(r));
    return row.doc_key;
  }

  void rename(int index, const QString& caption) {
    OperativeRecord& r = records_[static_cast<size_t>(index)];
    r.doc_note = caption;
    // With 20 stored records, record 21 is the plan's first append: index 21 - 20 - 1 = 0.
    if (r.recno <= stored_recno_) {
      plan_.renames.push_back({r.recno, caption});
      return;
    }
    // A folder appended in this same pass is appended under its new caption.
    plan_.appends[static_cast<size_t>(r.recno - stored_recno_ - 1)].doc_note = caption;
  }

  QString key_of(int index) const { return records_[static_cast<size_t>(index)].doc_key.trimmed(); }

 private:
  std::vector<OperativeRecord>& records_;
  FolderPlan& plan_;
  qint64 largest_ = 0;
  qint64 last_recno_ = 0;
  qint64 stored_recno_ = 0;  // the last record number of the file before the plan
};

}  // namespace

FolderPlan plan_special_folders(std::vector<OperativeRecord>& records,
                                const SpecialFolderNames& names, bool on_board) {
  FolderPlan plan;
  Planner p(records, plan);
  const QString top = QStringLiteral("0_");
  for (const QString& caption :
       {names.name_incoming, names.name_outgoing, names.name_ControlDocs}) {
    const QString c = caption.trimmed();
    if (p.find(c, false) < 0) p.append(top, c);
  }
  if (!on_board) return plan;

  const QString office_caption = names.name_Office.trimmed();
  int office_index = p.find(office_caption, true);
  QString office;
  if (office_index < 0) {
    office = p.append(top, office_caption);
    p.append(office, QString::fromUtf8(kOrdersFolder));
    p.append(office, QString::fromUtf8(kDirectivesFolder));
    p.append(office, QString::fromUtf8(kOthersFolder));
  } else {
    office = p.key_of(office_index);
  }
  // A new office folder passes through here too: the kOthersFolder just appended is usually the
  // one found, so it becomes kInstructionsFolder and a fresh kOthersFolder comes last. On the next
  // run kInstructionsFolder is found and the whole block is skipped.
  if (p.find(QString::fromUtf8(kInstructionsFolder), true) < 0) {
    const int others = p.find(QString::fromUtf8(kOthersFolder), true, Qt::CaseInsensitive);
    if (others >= 0)
      p.rename(others, QString::fromUtf8(kInstructionsFolder));
    else
      p.append(office, QString::fromUtf8(kInstructionsFolder));
    p.append(office, QString::fromUtf8(kCorrectiveFolder));
    p.append(office, QString::fromUtf8(kOthersFolder));
  }
  return plan;
}

std::vector<FolderRecord> first_year_folders(const std::vector<OperativeRecord>& neighbour,
                                             const QString& vessel) {
  std::vector<FolderRecord> rows;
  for (const OperativeRecord& r : neighbour) {
    if (!r.is_folder()) continue;
    // Keys are carried over unchanged so that each doc_parent still points at its folder.
    rows.push_back({r.doc_key.trimmed(), r.doc_parent.trimmed(), r.doc_note.trimmed(),
                    r.is_system() ? QStringLiteral("S") : QString()});
  }
  if (rows.empty())
    rows.push_back({QStringLiteral("1_"), QStringLiteral("0_"), vessel.trimmed(), {}});
  return rows;
}

}  // namespace ism
