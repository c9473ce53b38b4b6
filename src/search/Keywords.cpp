/*
 * Lists, adds, renames and deletes search keywords and the links that tie them to pages, and
 * resolves a link to a base, section and element. The functions that touch tables open them under
 * a TableState guard, walk them in record order and compare fields in memory, so lists are sorted
 * after reading. Writes go through locked_write, which works on the current record: the scan or
 * append before it decides which row changes. A keyword's raw code joins the two tables.
 */
#include "search/Keywords.h"

#include <algorithm>

#include "data/Counters.h"
#include "data/FieldValues.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/TableState.h"
#include "documents/DocumentBases.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kKeys = QStringLiteral("FIND_KEY");
const QString kLinks = QStringLiteral("FIND_DOC");

xbase::Error error(const QString& text) {
  return xbase::make_error(xbase::ErrorKind::Invalid, text.toStdString());
}

using field_values::text;

// Gives the stored bytes without any text conversion, so codes can be compared byte for byte; a
// missing field gives an empty array.
QByteArray raw(xbase::Table& t, int field) {
  if (field < 0) return {};
  const std::string_view b = t.field_bytes(field);
  return QByteArray(b.data(), static_cast<qsizetype>(b.size()));
}

// Opens a keyword table unless it is open; the guard closes it again.
xbase::Result<xbase::Table*> table_of(DataEnv& env, const TableState& state, const QString& name) {
  if (!state.was_open() && opn_basa(env, name).isEmpty())
    return error(opn_basa(env, QLatin1Char('?') + name) + QStringLiteral(" Can't Be Used ..."));
  OpenTable* t = env.ws.find(name);
  if (!t) return error(name + QStringLiteral(" Can't Be Used ..."));
  (void)t->set_order({});
  return &t->table();
}

// Locks the current record of alias, runs write, flushes and unlocks.
template <class F>
xbase::Status locked_write(DataEnv& env, const QString& alias, xbase::Table& table, F write) {
  // The table must already stand on the row to be written. The status of write is kept rather than
  // returned at once, so that the record is unlocked after a failure too.
  if (!rec_lock(env, 0, alias)) return error(alias + QStringLiteral(" Can't Be Locked ..."));
  xbase::Status st = write();
  if (st.ok()) st = table.flush();
  unlock(env, alias);
  return st;
}

KeywordLink link_of(xbase::Table& t) {
  KeywordLink l;
  l.code = raw(t, t.field_index("KEY_KOD"));
  l.mdir = text(t, t.field_index("MDIR")).trimmed();
  // Padded or cut to exactly 14 characters because manual() and element_key() split it by
  // position: "00123_" becomes manual "0012" and element "3_".
  l.head_key = text(t, t.field_index("HEAD_KEY")).leftJustified(14, u' ', true);
  l.doc_name = text(t, t.field_index("doc_name")).trimmed();
  auto page = t.get_number(t.field_index("NUM_PAGE"));
  // A page that cannot be read becomes 0; keyword_place later raises it to 1.
  l.page = page ? static_cast<int>(*page) : 0;
  return l;
}

}  // namespace

QString KeywordLink::page_column() const { return page == 1 ? QString() : QString::number(page); }

QString KeywordLink::mdir_key() const {
  // The three fixed widths make 25 characters: folder "COMPANY", element key "00123_" and page 12
  // give "COMPANY ", "00123_" with eight blanks, and " 12". The page is padded but not cut, so a
  // page above 999 makes the key longer.
  return mdir.leftJustified(8, u' ', true) + head_key.leftJustified(14, u' ', true) +
         QString::number(page).rightJustified(3, u' ');
}

xbase::Result<std::vector<Keyword>> keyword_list(DataEnv& env) {
  TableState state(env, kKeys);
  auto t = table_of(env, state, kKeys);
  if (!t) return t.error();
  xbase::Table& table = **t;
  const int code = table.field_index("KEY_KOD"), name = table.field_index("KEY_NAME");
  std::vector<Keyword> out;
  // Holds the names as read, before trimming, with the same index as out; the sort compares these.
  std::vector<QString> stored;
  for (auto st = table.top(); !table.eof(); st = table.skip(1)) {
    if (!st.ok()) return st.error();
    const QString n = text(table, name);
    out.push_back({raw(table, code), n.trimmed()});
    stored.push_back(n);
  }
  std::vector<size_t> order(out.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indexes instead of rows, so that out and stored stay parallel while comparing. Being
  // stable, it leaves keywords of the same name in record order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return stored[a] < stored[b]; });
  std::vector<Keyword> sorted;
  for (size_t i : order) sorted.push_back(std::move(out[i]));
  return sorted;
}

int keyword_prefix(const std::vector<Keyword>& list, const QString& typed) {
  QString t = typed;
  while (t.endsWith(u' ')) t.chop(1);
  // An empty text is a prefix of any name and would otherwise select the first keyword. With the
  // list "Anchor", "Fire", "Fitting", typing "fi " gives 1.
  if (t.isEmpty()) return -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name.startsWith(t, Qt::CaseInsensitive)) return static_cast<int>(i);
  return -1;
}

xbase::Result<std::vector<KeywordLink>> keyword_links(DataEnv& env, const QByteArray& code) {
  TableState state(env, kLinks);
  auto t = table_of(env, state, kLinks);
  if (!t) return t.error();
  xbase::Table& table = **t;
  const int kod = table.field_index("KEY_KOD");
  std::vector<KeywordLink> out;
  for (auto st = table.top(); !table.eof(); st = table.skip(1)) {
    if (!st.ok()) return st.error();
    if (raw(table, kod) == code) out.push_back(link_of(table));
  }
  std::stable_sort(out.begin(), out.end(), [](const KeywordLink& a, const KeywordLink& b) {
    return a.doc_name < b.doc_name;
  });
  return out;
}

xbase::Result<QByteArray> add_keyword(DataEnv& env, const QString& name) {
  // The code is drawn before the table is opened, so an exception from new_name leaves no table
  // half used. A failure further down does not give the drawn code back.
  const QByteArray code = new_name(env, QStringLiteral("FIND"));
  TableState state(env, kKeys);
  auto t = table_of(env, state, kKeys);
  if (!t) return t.error();
  xbase::Table& table = **t;
  if (!add_rec(env, 0, kKeys)) return error(kKeys + QStringLiteral(" Can't Be Used ..."));
  XBASE_TRY(locked_write(env, kKeys, table, [&]() -> xbase::Status {
    // Written as bytes because raw() reads the code back the same way when links and keywords are
    // matched.
    XBASE_TRY(table.replace_bytes(table.field_index("KEY_KOD"),
                                  std::string_view(code.constData(), code.size())));
    return table.replace(table.field_index("KEY_NAME"),
                         xbase::Value(name.left(kKeywordWidth).toStdString()));
  }));
  return code;
}

xbase::Status rename_keyword(DataEnv& env, const QByteArray& code, const QString& name) {
  TableState state(env, kKeys);
  auto t = table_of(env, state, kKeys);
  if (!t) return t.error();
  xbase::Table& table = **t;
  const int kod = table.field_index("KEY_KOD");
  // Stops at the first row with the code. A scan that ends without a match falls through to the
  // message asking for a key.
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1))
    if (raw(table, kod) == code)
      return locked_write(env, kKeys, table, [&] {
        return table.replace(table.field_index("KEY_NAME"),
                             xbase::Value(name.left(kKeywordWidth).toStdString()));
      });
  return error(QString::fromUtf8(kSelectKey));
}

xbase::Status delete_keyword(DataEnv& env, const QByteArray& code) {
  {
    // The links go first: if one cannot be locked or marked, the function returns with the keyword
    // still there, and the deletion can be repeated. The block ends the guard on the links table
    // before the keyword table is opened.
    TableState state(env, kLinks);
    auto t = table_of(env, state, kLinks);
    if (!t) return t.error();
    xbase::Table& table = **t;
    const int kod = table.field_index("KEY_KOD");
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1))
      if (raw(table, kod) == code)
        XBASE_TRY(locked_write(env, kLinks, table, [&] { return table.set_deleted(true); }));
  }
  TableState state(env, kKeys);
  auto t = table_of(env, state, kKeys);
  if (!t) return t.error();
  xbase::Table& table = **t;
  const int kod = table.field_index("KEY_KOD");
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1))
    if (raw(table, kod) == code)
      XBASE_TRY(locked_write(env, kKeys, table, [&] { return table.set_deleted(true); }));
  return {};
}

QString new_link_refusal(bool key_selected, bool documents_open, bool element_selected,
                         bool pages_open) {
  // The order follows the steps the user has to take. With a key selected but no documents open,
  // the answer is kCallDocuments even if the element and the pages are missing too.
  if (!key_selected) return QString::fromUtf8(kSelectKey);
  if (!documents_open) return QString::fromUtf8(kCallDocuments);
  if (!element_selected) return QString::fromUtf8(kSelectDocument);
  if (!pages_open) return QString::fromUtf8(kCallImage);
  return {};
}

xbase::Status add_link(DataEnv& env, const KeywordLink& link) {
  TableState state(env, kLinks);
  auto t = table_of(env, state, kLinks);
  if (!t) return t.error();
  xbase::Table& table = **t;
  if (!add_rec(env, 0, kLinks)) return error(kLinks + QStringLiteral(" Can't Be Used ..."));
  return locked_write(env, kLinks, table, [&]() -> xbase::Status {
    XBASE_TRY(table.replace_bytes(table.field_index("KEY_KOD"),
                                  std::string_view(link.code.constData(), link.code.size())));
    XBASE_TRY(table.replace(table.field_index("MDIR"), xbase::Value(link.mdir.toStdString())));
    XBASE_TRY(
        table.replace(table.field_index("HEAD_KEY"), xbase::Value(link.head_key.toStdString())));
    XBASE_TRY(table.replace(table.field_index("doc_name"),
                            xbase::Value(link.doc_name.left(kLinkNameWidth).toStdString())));
    return table.replace(table.field_index("NUM_PAGE"),
                         xbase::Value(static_cast<double>(link.page)));
  });
}

// Rebuilds the place key of each scanned row through link_of and marks the first row where it and
// the code both match. When no row matches, the result is still success.
xbase::Status delete_link(DataEnv& env, const QByteArray& code, const QString& mdir_key) {
  TableState state(env, kLinks);
  auto t = table_of(env, state, kLinks);
  if (!t) return t.error();
  xbase::Table& table = **t;
  // The place alone could name another keyword's link to the same page: the keyword's code
  // is part of what is sought.
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    const KeywordLink l = link_of(table);
    if (l.code == code && l.mdir_key() == mdir_key)
      return locked_write(env, kLinks, table, [&] { return table.set_deleted(true); });
  }
  return {};
}

QString base_folder(int base) {
  if (base < 1 || base > kBaseCount) return {};
  return QString::fromLatin1(base_info(base).directory);
}

int base_of_folder(const Globals& g, const QString& mdir) {
  const QString folder = mdir.trimmed();
  // keyword_place relies on 0 meaning that the folder belongs to no base.
  if (folder.isEmpty()) return 0;
  return base_of_directory(g, join_path(trim_right(g.SPR_soft), folder));
}

xbase::Result<KeywordPlace> keyword_place(DataEnv& env, const KeywordLink& link) {
  const xbase::Error not_found = error(QString::fromUtf8(kDocumentNotFound));
  KeywordPlace p;
  p.base = base_of_folder(env.g, link.mdir);
  if (p.base == 0) return not_found;
  bool ok = false;
  // The manual number is text with leading zeros, so "0012" is section 12; text that is no number
  // fails through ok.
  p.section = link.manual().trimmed().toInt(&ok);
  if (!ok || p.section < 1 || p.section > section_rows(env.g, p.base, false).size())
    return not_found;
  p.element_key = link.element_key();
  p.page = std::max(1, link.page);

  // The element must still be there: a link outlives the element it points to.
  const QString saved = env.g.dir_bas;
  // The current base is switched while HEAD is searched. There must be no return before it is put
  // back, which is why a table that fails to open merely leaves found false.
  env.g.dir_bas = env.g.base_dir(p.base);
  bool found = false;
  {
    TableState state(env, QStringLiteral("HEAD"));
    auto t = table_of(env, state, QStringLiteral("HEAD"));
    if (t) {
      xbase::Table& table = **t;
      const int kod = table.field_index("prj_kod"), key = table.field_index("prj_key");
      for (auto st = table.top(); st.ok() && !table.eof() && !found; st = table.skip(1))
        found = text(table, kod) == link.manual() && text(table, key).trimmed() == p.element_key;
    }
  }
  env.g.dir_bas = saved;
  if (!found) return not_found;
  return p;
}

}  // namespace ism
