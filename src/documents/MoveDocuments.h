// Moving and copying operative documents (move_doc) without the dialog: the target tree of
// any branch and year, and the move or copy of the marked documents (or the selected document
// or folder) into a folder of the same file or of another branch and year.
//
// Contract:
//  - A move within one file changes the parent (and the system mark, which follows the target
//    folder) and keeps the key. A copy, or a move to another file, appends each row with all
//    its fields, text and embedded documents included, under a new key drawn above every key of
//    the target; a move then deletes the source rows. The keys are computed and the rows
//    appended under the target's table lock.
//  - A folder goes with everything below it; the copies keep their places under the copied
//    folder. A system folder is never moved, nor a folder into itself or below itself.
//  - Every source row that changes is locked before the first change; a row held by another
//    workstation refuses the whole request and nothing changes.
//  - The question is asked before anything changes; any answer but Yes changes nothing.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/DataEnv.h"
#include "documents/OperativeCommands.h"
#include "documents/OperativeTree.h"

namespace ism {

// The folders of a target file as the dialog's tree shows them: each placed under its parent
// from the top down, whatever the order of the keys; a folder whose parent is missing (and
// everything below it) stays out instead of breaking the tree. next_key: the key after the
// largest key of the file, documents included (cNextKey2).
struct MoveTargetTree {
  OperativeTree tree;
  QHash<QString, QString> captions;  // key -> trimmed caption (node texts carry counts)
  QString next_key;
  bool exists = false;  // the target file exists
};
MoveTargetTree move_target_tree(DataEnv& env, const QString& branch, const QString& year);

struct MoveRequest {
  QString branch;  // the documents window's branch and year
  QString year;
  QStringList keys;     // the marked documents, or the selected node
  bool marked = false;  // keys are the marked documents: the question counts them
  QString what;         // the selected node's text (the question when nothing is marked)
  QString to_branch;    // target branch and year
  QString to_year;
  QString to_vessel;  // the target's name in the question when it is not local
  QString to_folder;  // key of the target folder
  bool copy = false;
};

// The caption of the dialog for what is moved.
QString move_dialog_caption(int marked, const QString& selected_text);

// Moves or copies; key of the result: the node the documents window selects afterwards (the
// source folder after a move, the last source document after a copy); count: rows written.
CommandResult move_documents(DataEnv& env, const MoveRequest& request);

}  // namespace ism
