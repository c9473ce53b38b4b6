// The commands on the operative documents of one branch and year, without their widgets: the
// header dialog's saving (ed_ttrep: every new record, and the renaming of one), the new
// document from a template, picture or PDF document, the new folder and a folder's picture,
// deleting a document or an empty folder, and clearing the incoming folder (del_income).
// The documents window and the headless commands call the same functions, so both give the
// same messages through the environment's prompter and change the file by the same rules.
//
// Contract:
//  - Every new record takes its key when it is appended: the key after the largest key of the
//    file is computed and appended under the table lock (append_with_key), so two workstations
//    never hand out the same key and no key is computed ahead.
//  - A refusal shows its message and leaves the file as it was. A record that another
//    workstation holds locked (an editor has it open there) is not deleted, moved or
//    changed: "Document is Being Edited Now..." (the lock is tried for a moment, never waited
//    for without limit, since an editor may hold it for hours).
//  - Questions are asked through the prompter; an answer other than Yes changes nothing.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "data/DataEnv.h"
#include "documents/OperativeRecord.h"
#include "documents/OperativeTree.h"

namespace ism {

// What a chosen file becomes.
enum class ChosenFile { Picture, Pdf, FolderPicture };

// The refusal message for a chosen file (over its size limit of DocumentSizes, or a "PDF" that
// is not one); empty when it may be taken. A missing file is left to the header dialog's own message.
QString chosen_file_refusal(const QString& path, ChosenFile kind);

// The extension of a path from its last dot, dot included; empty when it has none.
QString extension_of(const QString& path);

// Where a new record goes (opening step of the header dialog): with no node selected at the
// top level, in a selected folder, or beside a selected document; marked system when its
// parent is a system folder.
struct HeaderPlace {
  QString parent = QStringLiteral("0_");
  QString group;  // the group the dialog names
  bool system = false;
};

// The record the header dialog edits.
struct HeaderBuffer {
  QDate doc_date;
  QString doc_note;
  QString doc_numb;
  int num_dp = 5;
  QString kod_head;
  QString typ_doc;
  int vert_hor = 1;
  QString fil_ext;
  bool system = false;  // doc_syst "S"

  bool is_folder() const { return typ_doc.trimmed() == QLatin1String("F"); }
  // The save button: a system folder cannot be renamed, nor a folder made in a system folder.
  bool can_save() const { return !(system && is_folder()); }
  // Only folders, pictures and PDF documents can be renamed in the dialog.
  bool name_editable() const { return typ_doc.trimmed() != QLatin1String("D"); }
};

enum class Outcome {
  Done,      // the command changed the file (key and count tell what)
  Nothing,   // nothing to do (nothing selected, nothing to clear)
  Declined,  // a question was answered No
  Refused,   // a rule refused it; the message was shown
  Failed,    // the file could not be opened or written
};

struct CommandResult {
  Outcome outcome = Outcome::Failed;
  QString key;  // the new or edited key; after a delete, the key to select
  qint64 count = 0;
  bool done() const { return outcome == Outcome::Done; }
};

class OperativeCommands {
 public:
  // branch and year name the operative file (SPR_user \ branch \ year); vessel is the chosen
  // vessel's name, the group of records at the top level. env must outlive the object.
  OperativeCommands(DataEnv& env, QString branch, QString year, QString vessel);

  const QString& branch() const { return branch_; }
  const QString& year() const { return year_; }

  // The live records of the file; nullopt when it cannot be opened.
  std::optional<std::vector<OperativeRecord>> records();
  // The tree the window would show (no month filter), for the node texts and the node order.
  std::optional<OperativeTree> tree();

  // --- header dialog (ed_ttrep) --------------------------------------------------------------
  HeaderPlace place_for(const std::vector<OperativeRecord>& records,
                        const QString& selected_key) const;
  // The buffer of a new record ("ADD"): today's date, the default name, evaluation 5.
  HeaderBuffer new_buffer(const QString& kod_head, const QString& name, const QString& file,
                          const QString& kind, int orientation) const;
  // The buffer of an existing record ("EDIT"); nullopt when the key is not in the file.
  std::optional<HeaderBuffer> read(const QString& key);
  // Saving "ADD": appends the record with the next free key under `place`, with the file's
  // content (doc_g for "D" and "A", doc_m for "I" and "F"). A missing file for "D", "I" or "A"
  // is reported and the record kept without content. key: the new key.
  CommandResult add(const HeaderBuffer& buffer, const HeaderPlace& place, const QString& file);
  // Saving "EDIT": name, number, evaluation and orientation of the record.
  CommandResult edit(const QString& key, const HeaderBuffer& buffer);

  // --- commands ------------------------------------------------------------------------------
  // A new record the way the header dialog makes it when saved unchanged: the template (or
  // chosen file) under the selected node. name: the display name; doc_note overrides the
  // default name when not empty.
  CommandResult create(const QString& kod_head, const QString& name, const QString& file,
                       const QString& kind, int orientation, const QString& selected_key,
                       const QString& doc_note = {});
  // The picture of a folder (doc_fold "IMAGE"): the file's bytes into doc_m, its extension into
  // fil_ext. A document instead of a folder is left alone.
  CommandResult folder_picture(const QString& key, const QString& file);
  // Deleting a document or an empty folder, with the question and the refusals. key of the
  // result: the node to select afterwards.
  CommandResult remove(const QString& key);
  // del_income: every record below the incoming folder, at any depth, is deleted after the
  // question; the count is reported in Russian. count of the result: records deleted.
  CommandResult clear_incoming();

 private:
  // A done change in the user journal of the branch: verb + name (+ " " + number).
  void journal(const char* verb, const QString& name, const QString& number = {}) const;

  DataEnv& env_;
  QString branch_;
  QString year_;
  QString vessel_;
};

}  // namespace ism
