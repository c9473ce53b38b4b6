// The logic of the operative document viewer `techrep`: reading the record it shows, clearing
// the received mark, and removing deleted records from the year's file when it closes.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

#include "data/DataEnv.h"
#include "platform/EmbeddedDocument.h"

namespace ism {

// One USERDOCS record as the viewer shows it.
struct ShownDocument {
  bool found = false;
  qint64 recno = 0;
  QString doc_key;  // trimmed
  QString doc_note;
  QString typ_doc;    // "D", "A", "I", "F"
  QString fil_ext;    // with the dot
  QString condition;  // "R" while not yet viewed
  QString doc_syst;
  int vert_hor = 1;
  QByteArray doc_g;  // stored form of "D" and "A"
  QByteArray doc_m;  // the picture of "I", a folder's attached picture

  bool shows_object() const {
    return typ_doc == QLatin1String("D") || typ_doc == QLatin1String("A");
  }
  QSize page_area() const { return vert_hor == 1 ? QSize(700, 1200) : QSize(1030, 700); }
};

// The record of key in USERDOCS of the current branch and year (cur_year \ cur_year_fixt),
// opened if it is not open and left as it was; found false for an empty key or none.
ShownDocument read_shown_document(DataEnv& env, const QString& key);

// What the viewer draws for the record: the embedded document ("D", "A") or the picture
// ("I", "F"); a record without one, or none, gives the placeholder; a document that cannot be
// read gives its error.
struct ShownContent {
  std::optional<EmbeddedDocument> document;
  QString error;
  bool placeholder = false;
};
ShownContent shown_content(const ShownDocument& record);

// Blanks the received mark of key's record (record locked, written, unlocked). True when the
// mark is now blank.
bool clear_received_mark(DataEnv& env, const QString& key);

// What closing the viewer did to USERDOCS of the current branch and year.
enum class PackOutcome { NothingDeleted, Packed, InUseElsewhere, Failed };
// Removes deleted records when the file holds any, with the file opened exclusively (one
// attempt, a second's wait). When another workstation has the year open it is skipped
// without a question: the records stay until a later close succeeds. USERDOCS must not be
// open in this workspace (the viewer closes it first).
PackOutcome pack_userdocs_on_close(DataEnv& env);

}  // namespace ism
