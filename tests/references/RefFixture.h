// A throw-away installation with the reference tables: departments, users, key areas,
// factors, positions, the counters table, the new-year set and the office and vessel bases.
#pragma once

#include <QDir>
#include <QVariantMap>

#include "data/DataFixture.h"
#include "data/OpenTable.h"
#include "data/Opener.h"
#include "references/RecordBuffer.h"
#include "xbase/Table.h"

namespace ism::test {

// Gives the reference tests a set of freshly created tables under the fixture's root, with helpers
// to fill and read them. The constructor sets the global directories and the user before it
// creates the tables. add_rows and read_rows go through opn_basa under an alias of their own and
// close it when done, so a test can fill tables, run the code it checks, and then read back what
// was stored.
inline QString u8(const char* t) { return QString::fromUtf8(t); }

class RefFixture : public DataFixture {
 protected:
  RefFixture() {
    g.SPR_klas = root + QStringLiteral("/CLASS");
    g.dir_bas4 = root + QStringLiteral("/OFFICE");
    g.dir_bas5 = root + QStringLiteral("/VESSEL");
    QDir(root).mkpath(QStringLiteral("OFFICE"));
    QDir(root).mkpath(QStringLiteral("VESSEL"));
    g.user_name = QStringLiteral("ADMIN");
    g.user_rht = 7;
    create(QStringLiteral("CLASS/shipfile.dbf"), {{"shipname", 'C', 20},
                                                  {"shipnamer", 'C', 20},
                                                  {"type", 'C', 60},
                                                  {"dir_br", 'C', 8},
                                                  {"sh_hide", 'L', 0},
                                                  {"date_br", 'D', 0}});
    // Character fields come back padded to their width: the name "IVANOV" is read as "IVANOV" and
    // two blanks, so tests trim it or compare with the padding.
    create(QStringLiteral("CLASS/userlist.dbf"), {{"us_name", 'C', 8},
                                                  {"us_code", 'C', 4},
                                                  {"user1", 'N', 14},
                                                  {"user2", 'N', 14},
                                                  {"user3", 'N', 14}});
    create(QStringLiteral("CLASS/ACC_INF.DBF"), catalogue::acc_inf_structure());
    create(QStringLiteral("new_year/userdocs.dbf"), userdocs_structure());
  }

  static Structure userdocs_structure() {
    return {{"doc_key", 'C', 10},   {"doc_parent", 'C', 10}, {"doc_date", 'D', 0},
            {"doc_note", 'C', 100}, {"kod_head", 'C', 14},   {"typ_doc", 'C', 1},
            {"doc_m", 'M', 0},      {"doc_syst", 'C', 1},    {"condition", 'C', 1}};
  }

  // gtest's ASSERT macros return without a value, so this helper and add_rows have to stay void.
  // The missing directories of the path are made first.
  void create(const QString& rel, const Structure& s) {
    QDir().mkpath(QFileInfo(path(rel)).path());
    ASSERT_TRUE(create_table(path(rel), s).ok()) << rel.toStdString();
  }

  // Appends rows to a table through the opener (so its index is kept).
  void add_rows(const QString& logical, const QList<QVariantMap>& rows, const QString& year = {}) {
    OpenArgs a;
    a.alias = QStringLiteral("FIXTURE");
    // Without a year the argument keeps its default; an empty string is not passed on as a year.
    if (!year.isEmpty()) a.year_path = year;
    ASSERT_FALSE(opn_basa(env, logical, a).isEmpty()) << logical.toStdString();
    xbase::Table& t = ws.find(a.alias)->table();
    for (const QVariantMap& row : rows) {
      ASSERT_TRUE(t.append_blank().ok());
      for (auto it = row.begin(); it != row.end(); ++it) {
        // Keys that begin with an underscore are instructions to this helper and not field names;
        // "_deleted" is read after the fields are stored.
        if (it.key().startsWith(u'_')) continue;
        ASSERT_TRUE(store_value(t, it.key(), it.value()).ok()) << it.key().toStdString();
      }
      // The deletion mark belongs to the record and not to a field, so it is set through the
      // table.
      if (row.value(QStringLiteral("_deleted")).toBool()) {
        ASSERT_TRUE(t.set_deleted(true).ok());
      }
    }
    ASSERT_TRUE(t.flush().ok());
    ws.close(a.alias);
  }

  // Hidden and deleted are different things: hidden is the sh_hide field of a live row, deleted is
  // the record's mark. The fields not named here stay as append_blank left them.
  void add_ship(const char* name, const char* dir_br, bool hidden = false, bool deleted = false) {
    QVariantMap r{{"shipname", u8(name)}, {"dir_br", u8(dir_br)}, {"sh_hide", hidden}};
    if (deleted) r.insert(QStringLiteral("_deleted"), true);
    add_rows(QStringLiteral("VESSEL"), {r});
  }

  // Every row of a table in record order (deleted ones left out), as field maps.
  QList<QVariantMap> read_rows(const QString& logical, const QString& year = {}) {
    QList<QVariantMap> out;
    OpenArgs a;
    a.alias = QStringLiteral("READER");
    if (!year.isEmpty()) a.year_path = year;
    // A table that cannot be opened gives an empty list, the same result as a table without rows.
    if (opn_basa(env, logical, a).isEmpty()) return out;
    // The order is cleared after opening, so that rows[0] is the first record appended and not the
    // first by an index.
    OpenTable* o = ws.find(a.alias);
    (void)o->set_order(QString());
    xbase::Table& t = o->table();
    // The loop ends at the end of the table and also at the first move that fails, in which case
    // the rows read so far are returned.
    for (bool ok = t.top().ok(); ok && !t.eof(); ok = t.skip(1).ok()) {
      QVariantMap row;
      // Field names are lowered, so tests can write row["us_name"] however the table spells its
      // names.
      for (size_t i = 0; i < t.fields().size(); ++i)
        row.insert(QString::fromStdString(t.fields()[i].name).toLower(),
                   field_value(t, static_cast<int>(i)));
      out.append(row);
    }
    ws.close(a.alias);
    return out;
  }
};

}  // namespace ism::test
