// Keywords and their links to places in the template documents: FIND_KEY (code, name) and
// FIND_DOC (keyword code, base folder, manual number + element key, element name, page), both
// in the references directory. Both tables are opened for the moment of a read or a write and
// closed again; each written row is locked only while it is written.
//
// A link is identified by its `mdir` key: the base folder padded to 8, the 14-character
// element key and the page as a three-character number ("  1" for page 1).
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "data/DataEnv.h"
#include "xbase/Result.h"

namespace ism {

inline constexpr int kKeywordWidth = 50;
inline constexpr int kLinkNameWidth = 30;

// Messages of the keyword window.
inline constexpr char kSelectKey[] = "Select Key, Please ...";
inline constexpr char kCallDocuments[] = "Call Documents List, Please ...";
inline constexpr char kSelectDocument[] = "Select Document in Documents List, Please ...";
inline constexpr char kCallImage[] = "Call Documents Image, Please ...";
inline constexpr char kDocumentNotFound[] = "Документ не найден ...";

struct Keyword {
  QByteArray code;  // four raw bytes
  QString name;     // trimmed
};

struct KeywordLink {
  QByteArray code;
  QString mdir;      // trimmed base folder ("COMPANY")
  QString head_key;  // 14 characters: manual number (4) + element key padded to 10
  QString doc_name;  // trimmed
  int page = 1;

  // The page column of the list: empty for page 1, the number otherwise.
  QString page_column() const;
  QString mdir_key() const;
  QString manual() const { return head_key.left(4); }
  QString element_key() const { return head_key.mid(4).trimmed(); }
};

// Every keyword in name order (two keywords may share a name; both are listed).
xbase::Result<std::vector<Keyword>> keyword_list(DataEnv& env);
// The first keyword in list order whose name begins with typed (trailing blanks ignored,
// without regard to case); -1 when none does. An empty text matches none.
int keyword_prefix(const std::vector<Keyword>& list, const QString& typed);
// The links of a keyword in document-name order.
xbase::Result<std::vector<KeywordLink>> keyword_links(DataEnv& env, const QByteArray& code);

// A new keyword (code from the counter "FIND", the name cut to 50); returns its code.
// Throws ProgramExit as new_name does when the counters table is missing.
xbase::Result<QByteArray> add_keyword(DataEnv& env, const QString& name);
xbase::Status rename_keyword(DataEnv& env, const QByteArray& code, const QString& name);
// Deletes the keyword's links, then the keyword.
xbase::Status delete_keyword(DataEnv& env, const QByteArray& code);

// The first failing check before a link is added, as its message; empty when all pass.
QString new_link_refusal(bool key_selected, bool documents_open, bool element_selected,
                         bool pages_open);
// Appends a link (the name cut to 30).
xbase::Status add_link(DataEnv& env, const KeywordLink& link);
// Deletes the link of a keyword found by its mdir key.
xbase::Status delete_link(DataEnv& env, const QByteArray& code, const QString& mdir_key);

// Where a link leads: the base (1..5), the section (the manual number as a number), the
// element key and the page. Fails with "Документ не найден ..." when the base folder is not
// one of the five, the manual is beyond the sections of the base, or the element no longer
// exists in the base's HEAD.
struct KeywordPlace {
  int base = 0;
  int section = 0;
  QString element_key;
  int page = 1;
};
xbase::Result<KeywordPlace> keyword_place(DataEnv& env, const KeywordLink& link);

// The base folder of base n ("COMPANY", ..., "VESSEL"); the base of a folder, 0 when none.
QString base_folder(int base);
int base_of_folder(const Globals& g, const QString& mdir);

}  // namespace ism
