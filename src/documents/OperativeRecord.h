// One USERDOCS record as the operative tree reads it: the fields that place it in the tree and
// decide its caption and picture, and its record number for messages and for the viewer.
// Texts are kept as stored (blank-padded); the tree trims what it shows.
#pragma once

#include <QDate>
#include <QString>

namespace ism {

struct OperativeRecord {
  qint64 recno = 0;
  QString doc_key;
  QString doc_parent;
  QDate doc_date;  // null for folders made automatically
  QString doc_note;
  QString doc_numb;
  QString kod_head;
  QString typ_doc;    // "F" folder, "D" document, "I" picture, "A" PDF document
  QString doc_syst;   // "S" system
  QString condition;  // "R" received, not yet viewed

  bool is_folder() const { return typ_doc.trimmed() == QLatin1String("F"); }
  bool is_system() const { return doc_syst.trimmed() == QLatin1String("S"); }
  bool is_unread() const { return condition.trimmed() == QLatin1String("R"); }
};

}  // namespace ism
