// A small template store for the documents tests: one base directory with a HEAD of the older
// layout (no ListIsmRem, no inyear_* columns), helpers to add elements and templates, and the
// data-layer environment around it (scripted prompter, fixed clock, a pause that never sleeps).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "data/DataEnv.h"
#include "data/Opener.h"
#include "documents/DocumentKeys.h"
#include "platform/ScriptedPrompter.h"
#include "settings/Globals.h"
#include "xbase/Table.h"

namespace ism::test {

// Waits between retries return at once, so tests on a busy table would not slow the run.
class NoPause final : public Pause {
 public:
  void sleep_ms(int) override {}
};

// Built on first use and then shared, since each of the five bases gets a HEAD with this same
// layout.
inline const std::vector<xbase::FieldSpec>& old_head_fields() {
  static const std::vector<xbase::FieldSpec> fields = [] {
    std::vector<xbase::FieldSpec> f;
    for (const char* s :
         {"prj_kod:C:4", "prj_key:C:10", "prj_parent:C:10", "prj_numb:N:4", "name:C:100",
          "name_lat:C:100", "isfold:L", "isred:L", "vert_hor:N:1", "pages:N:3", "n0:N:3", "n1:N:3",
          "n2:N:3", "n3:N:3", "n4:N:3", "n5:N:3", "checkn:C:10", "checkdate:D", "lexseek:M"})
      f.push_back(*xbase::parse_field_spec(s));
    return f;
  }();
  return fields;
}

// One HEAD row in short form. The section is a plain number that add turns into the stored code,
// and the texts are pointers, so they are meant for string literals.
struct Element {
  int section;
  const char* key;
  const char* parent;
  int numb;
  const char* name;
  const char* name_lat;
  bool folder;
};

// Not a gtest class itself: a test class inherits from it beside ::testing::Test, and each test
// then gets its own directory, globals and workspace.
class StoreFixture {
 public:
  // The clock stands at 14 March 2005, matching the fixed year 2005 set at the end, so results do
  // not depend on the day the tests run.
  StoreFixture()
      : clock(QDateTime(QDate(2005, 3, 14), QTime(10, 0))), env{g,     ws,    prompter,
                                                                clock, pause, nullptr} {
    root = dir.path();
    for (const char* d :
         {"CLASS", "USER", "TMP", "PICT", "COMPANY", "IMO", "SCHEMA", "OFFICE", "VESSEL"})
      QDir(root).mkpath(QLatin1String(d));
    g.SPR_soft = root;
    g.SPR_klas = root + QStringLiteral("/CLASS");
    g.SPR_user = root + QStringLiteral("/USER");
    g.SPR_pict = root + QStringLiteral("/PICT");
    g.dir_tmp = root + QStringLiteral("/TMP");
    const char* bases[] = {"COMPANY", "IMO", "SCHEMA", "OFFICE", "VESSEL"};
    QString* dirs[] = {&g.dir_bas1, &g.dir_bas2, &g.dir_bas3, &g.dir_bas4, &g.dir_bas5};
    for (int i = 0; i < 5; ++i) {
      *dirs[i] = root + u'/' + QLatin1String(bases[i]);
      // EXPECT is used because gtest allows fatal ASSERT checks only in functions returning void,
      // which excludes constructors. A failed create is therefore reported and construction goes
      // on.
      EXPECT_TRUE(xbase::Table::create((*dirs[i] + QStringLiteral("/head.dbf")).toStdString(),
                                       old_head_fields())
                      .ok());
    }
    // Base 1 is the current one, and it is also where the short form of add writes.
    g.dir_bas = g.dir_bas1;
    SectionTable* tables[] = {&g.company_docs, &g.imo_docs, &g.schema_docs, &g.office_docs,
                              &g.vessel_docs};
    const char* codes[] = {"D", "P", "S", "C", "V"};
    // Gives each base three sections. For the first base and s = 2 the names are "D2 Раздел 2" and
    // "D2 Section 2": the first arg puts in the letter, the second fills both places of %2.
    for (int b = 0; b < 5; ++b)
      for (int s = 1; s <= 3; ++s)
        tables[b]->append({QStringLiteral("%1%2 Раздел %2").arg(QLatin1String(codes[b])).arg(s),
                           QStringLiteral("Книга"),
                           QStringLiteral("%1%2 Section %2").arg(QLatin1String(codes[b])).arg(s),
                           QStringLiteral("Book")});
    g.cur_year_fixt = QStringLiteral("2005");
  }

  // Bases count from 1, as in g.base_dir, while the loops in the constructor count from 0.
  QString head_path(int base = 1) const { return g.base_dir(base) + QStringLiteral("/head.dbf"); }

  // Appends to the HEAD of the given directory outside the workspace. The table is locked before
  // the first append and closed at the end with its result checked, so a failed close shows up
  // here and not in a later read.
  void add(const QString& base_dir, std::initializer_list<Element> elements) {
    auto t = xbase::Table::open((base_dir + QStringLiteral("/head.dbf")).toStdString(), {});
    ASSERT_TRUE(t.ok());
    xbase::Table& table = **t;
    ASSERT_TRUE(table.lock_table().ok());
    for (const Element& e : elements) {
      ASSERT_TRUE(table.append_blank().ok());
      set(table, "prj_kod", section_code(e.section).toStdString());
      set(table, "prj_key", e.key);
      set(table, "prj_parent", e.parent);
      // Numbers and logicals go through replace directly because set writes text only.
      ASSERT_TRUE(table.replace(table.field_index("prj_numb"), xbase::Value(double(e.numb))).ok());
      set(table, "name", e.name);
      set(table, "name_lat", e.name_lat);
      ASSERT_TRUE(table.replace(table.field_index("isfold"), xbase::Value(e.folder)).ok());
    }
    ASSERT_TRUE(table.close().ok());
  }
  void add(std::initializer_list<Element> elements) { add(g.dir_bas1, elements); }

  // A template record for an element of the current base; an empty file gives a record that
  // holds none.
  void add_template(int section, const char* key, const std::string& file) {
    // Unlike add, this goes through opn_basa and so uses the workspace. The alias must be closed
    // at the end, or the table would still count as open in the test that follows the call.
    const QString alias = opn_basa(env, template_table(section));
    ASSERT_FALSE(alias.isEmpty());
    xbase::Table& table = ws.find(alias)->table();
    ASSERT_TRUE(table.lock_table().ok());
    ASSERT_TRUE(table.append_blank().ok());
    set(table, "prj_kod", section_code(section).toStdString());
    set(table, "prj_key", key);
    if (!file.empty()) {
      // Wrapped as Bytes so that the memo takes the file as raw content and not as text.
      ASSERT_TRUE(table.replace(table.field_index("doc_m"), xbase::Value(xbase::Bytes{file})).ok());
    }
    ws.close(alias);
  }

  // Live records of a section in the current base, as "key parent name".
  QStringList section_records(int section, int base = 1) {
    QStringList out;
    auto t = xbase::Table::open(head_path(base).toStdString(), {});
    EXPECT_TRUE(t.ok());
    // An unopened table gives an empty list after the failure is recorded, since EXPECT does not
    // stop the function and the next line would dereference nothing.
    if (!t) return out;
    xbase::Table& table = **t;
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
      if (get(table, "prj_kod") != section_code(section)) continue;
      out << get(table, "prj_key").trimmed() + u' ' + get(table, "prj_parent").trimmed() + u' ' +
                 get(table, "name").trimmed();
    }
    return out;
  }

  // The field is checked first, so a misspelt name fails with that name in the message. A failure
  // leaves only this function; the caller carries on with its next field.
  static void set(xbase::Table& t, const char* field, const std::string& value) {
    ASSERT_GE(t.field_index(field), 0) << field;
    ASSERT_TRUE(t.replace(t.field_index(field), xbase::Value(value)).ok()) << field;
  }
  // Returns the text with its padding, so callers trim before joining or comparing names and keys.
  // A failed read gives an empty string without failing the test.
  static QString get(xbase::Table& t, const char* field) {
    auto v = t.get_string(t.field_index(field));
    return v ? QString::fromStdString(*v) : QString();
  }

  // Declared first and so destroyed last: the directory is removed only after the workspace and
  // its tables are gone.
  QTemporaryDir dir;
  QString root;
  Globals g;
  Workspace ws;
  ScriptedPrompter prompter;
  FixedClock clock;
  NoPause pause;
  // Declared last because it is initialised from the members above, and members are constructed in
  // the order of their declaration.
  DataEnv env;
};

}  // namespace ism::test
