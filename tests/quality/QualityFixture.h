// A small installation for the quality tests: the globals of a new installation under a
// temporary directory (init_public with a fixed clock in 2005), the five bases with a HEAD of
// the delivered structure, the key-area references and the year 2005 of one vessel directory,
// with helpers that append records by field name.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <map>

#include "data/DataEnv.h"
#include "data/Opener.h"
#include "documents/DocumentKeys.h"
#include "installation/InitPublic.h"
#include "installation/InstallationTables.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"
#include "settings/Globals.h"
#include "settings/Settings.h"
#include "xbase/Table.h"

namespace ism::test {

// A pause that returns at once, so code that waits through env.pause does not slow the tests down.
class QualityNoPause final : public Pause {
 public:
  void sleep_ms(int) override {}
};

using Fields = std::map<std::string, xbase::Value>;

// The members are declared in the order they depend on each other: env is built from g, ws,
// prompter, clock and pause, so it stands after them. Tests use the members directly, and the
// hosts of the window tests keep a reference to the whole fixture, so the fixture has to outlive
// them. The helpers write straight to the tables and go through none of the windows under test.
class QualityFixture {
 public:
  static constexpr const char* kBranch = "BR_00001";
  static constexpr const char* kYear = "2005";

  // The order matters: root comes from the temporary directory, settings_new_installation fills g
  // from root, and only then can base_dir, SPR_klas and SPR_user give paths. A failed ASSERT in
  // create() returns from create() alone, so the constructor runs on and the test is reported as
  // failed later.
  QualityFixture()
      : clock(QDateTime(QDate(2005, 6, 1), QTime(10, 0))), env{g,     ws,    prompter,
                                                               clock, pause, nullptr} {
    root = dir.path();
    settings_new_installation(g, root);
    init_public(g, prompter, clock);
    // Bases are numbered from 1 to 5. Each directory is made before the table that goes into it,
    // and each HEAD starts with no records, so a test sees only the forms it adds itself.
    for (int b = 1; b <= 5; ++b) {
      QDir().mkpath(g.base_dir(b));
      create(head_path(b), *delivered_structure(QStringLiteral("HEAD")));
    }
    QDir().mkpath(trim_right(g.SPR_klas));
    QDir().mkpath(year_dir());
    create(userdocs_path(), *delivered_structure(QStringLiteral("USERDOCS")));
    create(klas(QStringLiteral("ISM_REM.dbf")),
           catalogue::find(QStringLiteral("ISM_REM"))->structure);
    create(klas(QStringLiteral("ISM_TYP.dbf")),
           catalogue::find(QStringLiteral("ISM_TYP"))->structure);
  }

  QString head_path(int base) const { return g.base_dir(base) + QStringLiteral("/head.dbf"); }
  // With the two constants the path is SPR_user, then BR_00001, then 2005. No other vessel has a
  // year directory here, so a second vessel added by a test starts without documents.
  QString year_dir() const {
    return join_path(join_path(trim_right(g.SPR_user), QLatin1String(kBranch)),
                     QLatin1String(kYear));
  }
  QString userdocs_path() const { return year_dir() + QStringLiteral("/userdocs.dbf"); }
  QString klas(const QString& file) const { return join_path(trim_right(g.SPR_klas), file); }

  // Returns void because a gtest ASSERT can only be used in a function that returns nothing.
  static void create(const QString& path, const Structure& s) {
    ASSERT_TRUE(create_table(path, s).ok()) << path.toStdString();
  }

  // Appends a record; `deleted` marks it deleted.
  static void append(const QString& path, const Fields& fields, bool deleted = false) {
    // The table is opened, locked and closed within each call, so no handle stays open that could
    // get in the way of the window or function under test.
    auto t = xbase::Table::open(path.toStdString(), {});
    ASSERT_TRUE(t.ok()) << path.toStdString();
    xbase::Table& table = **t;
    ASSERT_TRUE(table.lock_table().ok());
    ASSERT_TRUE(table.append_blank().ok());
    // Fields that are not named keep the blank value of the new record. A misspelt name gives a
    // negative index and stops here with the name in the message, instead of writing to a wrong
    // field.
    for (const auto& [name, value] : fields) {
      const int i = table.field_index(name);
      ASSERT_GE(i, 0) << name;
      ASSERT_TRUE(table.replace(i, value).ok()) << name;
    }
    // The mark is set after the values are written, so a deleted record still carries its full
    // contents and a test can tell whether it is skipped for the mark alone.
    if (deleted) {
      ASSERT_TRUE(table.set_deleted(true).ok());
    }
    ASSERT_TRUE(table.close().ok());
  }

  static xbase::Value s(const char* v) { return xbase::Value(std::string(v)); }
  static xbase::Value s(const QString& v) { return xbase::Value(v.toStdString()); }
  static xbase::Value n(double v) { return xbase::Value(v); }

  // A form of section 1 of a base under the root "1_".
  void form(int base, const char* key, const char* name, int importance, int min, int max,
            const char* factors, bool with_template = true, int n5 = 3, const char* parent = "1_",
            int numb = 1, bool deleted = false) {
    // The key is stored as given, while the section code is kept in its own field; document()
    // joins the two again for kod_head. The default parent "1_" is the key root_folder() writes,
    // so a test that needs the tree complete calls root_folder() for the same base.
    append(head_path(base),
           {{"prj_kod", s(section_code(1))},
            {"prj_key", s(key)},
            {"prj_parent", s(parent)},
            {"prj_numb", n(numb)},
            {"name", s(name)},
            {"n5", n(n5)},
            {"importance", n(importance)},
            {"inyear_min", n(min)},
            {"inyear_max", n(max)},
            {"ListIsmRem", s(factors)}},
           deleted);
    if (with_template) {
      const QString path = g.base_dir(base) + QStringLiteral("/templat.dbf");
      // The first form with a template creates the table of its base and later ones append to it,
      // so several forms of one base share one templat.dbf.
      if (!QFileInfo::exists(path))
        create(path, {{QStringLiteral("prj_kod"), 'C', 4, 0},
                      {QStringLiteral("prj_key"), 'C', 10, 0},
                      {QStringLiteral("doc_m"), 'M', 0, 0},
                      {QStringLiteral("doc_g"), 'G', 0, 0}});
      // The record is tied to its form by the same prj_kod and prj_key as in HEAD. The contents
      // only begin like a zip archive; they are not a document that could be opened.
      append(path, {{"prj_kod", s(section_code(1))},
                    {"prj_key", s(key)},
                    {"doc_m", xbase::Value(xbase::Bytes{std::string("PK\3\4 template")})}});
    }
  }
  void root_folder(int base) {
    append(head_path(base), {{"prj_kod", s(section_code(1))},
                             {"prj_key", s("1_")},
                             {"prj_parent", s("0_")},
                             {"name", s("ISM")}});
  }
  void document(const char* element_key, int grade, const char* parent = "5_",
                bool deleted = false) {
    // Static, so the count goes on through all fixtures of one test program: the first key is
    // "101_", the next "102_". Keys therefore depend on which tests ran before, and a test should
    // not expect a particular one.
    static int next = 100;
    append(userdocs_path(),
           {{"doc_key", s(QString::number(++next) + u'_')},
            {"doc_parent", s(parent)},
            {"typ_doc", s("D")},
            {"num_dp", n(grade)},
            {"kod_head", s(full_key(section_code(1), QString::fromLatin1(element_key)))}},
           deleted);
  }
  // `count` documents of one element and grade, appended in one go.
  void documents(const char* element_key, int grade, int count) {
    // One open and one lock serve the whole batch, where document() would open and close the table
    // for each record. Keys start again at 10000 on each call: a count of 3 gives "10000_",
    // "10001_" and "10002_".
    auto t = xbase::Table::open(userdocs_path().toStdString(), {});
    ASSERT_TRUE(t.ok());
    xbase::Table& table = **t;
    ASSERT_TRUE(table.lock_table().ok());
    const std::string head =
        full_key(section_code(1), QString::fromLatin1(element_key)).toStdString();
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(table.append_blank().ok());
      ASSERT_TRUE(
          table.replace(table.field_index("doc_key"), xbase::Value(std::to_string(10000 + i) + "_"))
              .ok());
      ASSERT_TRUE(
          table.replace(table.field_index("doc_parent"), xbase::Value(std::string("5_"))).ok());
      ASSERT_TRUE(table.replace(table.field_index("typ_doc"), xbase::Value(std::string("D"))).ok());
      ASSERT_TRUE(table.replace(table.field_index("num_dp"), xbase::Value(double(grade))).ok());
      ASSERT_TRUE(table.replace(table.field_index("kod_head"), xbase::Value(head)).ok());
    }
    ASSERT_TRUE(table.close().ok());
  }
  // Differs from a document by typ_doc "F" and the parent "0_", which puts it at the top level;
  // its key is what document() takes as parent.
  void folder(const char* key, const QString& caption) {
    append(userdocs_path(), {{"doc_key", s(key)},
                             {"doc_parent", s("0_")},
                             {"typ_doc", s("F")},
                             {"doc_note", s(caption)},
                             {"doc_syst", s("S")}});
  }
  void area(const char* kod_typ, const char* name) {
    append(klas(QStringLiteral("ISM_TYP.dbf")), {{"kod_typ", s(kod_typ)}, {"name_typ", s(name)}});
  }
  void factor(const char* kod_typ, const char* name_ism, const char* note) {
    // Both parts are filled up to two characters with underscores and blanks become underscores:
    // "1" and "1" give "1_1_", the text a form must hold in ListIsmRem to count for this factor. A
    // part longer than two characters is not cut.
    QString code = QString::fromLatin1(kod_typ).leftJustified(2, u'_').replace(u' ', u'_') +
                   QString::fromLatin1(name_ism).leftJustified(2, u'_').replace(u' ', u'_');
    append(klas(QStringLiteral("ISM_REM.dbf")), {{"kod_ism", s(code)},
                                                 {"kod_typ", s(kod_typ)},
                                                 {"name_typ", s("Area")},
                                                 {"name_ism", s(name_ism)},
                                                 {"note_ism", s(note)}});
  }

  // Declared first and so destroyed last: the directory is removed from disk only after the other
  // members are gone.
  QTemporaryDir dir;
  QString root;
  Globals g;
  Workspace ws;
  ScriptedPrompter prompter;
  FixedClock clock;
  QualityNoPause pause;
  DataEnv env;
};

}  // namespace ism::test
