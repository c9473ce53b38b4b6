// A small installation for the operative side's tests: USERDOCS files per branch and year, the
// year template, the vessels reference, and the globals pointing there. As in an installation,
// SPR_soft and SPR_user name the same directory (the year check looks under the one, the opener
// under the other).
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <vector>

#include "documents/OperativeFile.h"
#include "documents/StoreFixture.h"
#include "settings/Globals.h"
#include "settings/TestFiles.h"
#include "xbase/Table.h"

namespace ism::test {

// folder() and doc() fill this by position, and nearly all fields are strings, so reordering the
// fields would still compile and put values in the wrong columns. A default QDate is invalid and
// means no date.
struct Row {
  QString key;
  QString parent;
  QString note;
  QString typ = QStringLiteral("D");
  QDate date;
  QString numb;
  QString syst;
  QString condition;
};

// A system folder is one with "S" in syst; for other folders the field stays empty.
inline Row folder(const QString& key, const QString& parent, const QString& note,
                  bool system = false) {
  return {key, parent, note, QStringLiteral("F"), {}, {}, system ? QStringLiteral("S") : QString(),
          {}};
}

// Documents never get a system mark here, even when their parent is a system folder.
inline Row doc(const QString& key, const QString& parent, const QString& note, QDate date,
               const QString& numb = {}, const QString& typ = QStringLiteral("D"),
               const QString& condition = {}) {
  return {key, parent, note, typ, date, numb, {}, condition};
}

// Used for both the template and the year files, so that their structures agree. doc_key must stay
// first, since tests read it as field 0. Character fields have fixed widths, which is why tests
// trim what they read back.
inline std::vector<xbase::FieldSpec> userdocs_fields() {
  using T = xbase::FieldType;
  return {{"doc_key", T::Character, 10},  {"doc_parent", T::Character, 10},
          {"doc_date", T::Date, 8},       {"doc_note", T::Character, 100},
          {"doc_numb", T::Character, 15}, {"num_dp", T::Numeric, 2},
          {"kod_head", T::Character, 14}, {"typ_doc", T::Character, 1},
          {"vert_hor", T::Numeric, 1},    {"fil_ext", T::Character, 5},
          {"doc_g", T::General, 4},       {"doc_m", T::Memo, 4},
          {"doc_syst", T::Character, 1},  {"condition", T::Character, 1}};
}

// Everything lives in one temporary directory, so tests cannot disturb each other. Create the
// object before anything that uses g, and keep it until all tables are closed.
class OperativeInstallation {
 public:
  OperativeInstallation() {
    EXPECT_TRUE(dir_.isValid());
    const QString root = dir_.path();
    g.SPR_soft = root;
    g.SPR_user = root;
    g.SPR_klas = root + QStringLiteral("/klas");
    // The root exists already; these two subdirectories must be made before tables can be created
    // in them.
    for (const QString& d : {g.SPR_soft + QStringLiteral("/new_year"), g.SPR_klas})
      QDir().mkpath(d);
    g.name_incoming = QStringLiteral("ВХОДЯЩАЯ ПОЧТА");
    g.name_outgoing = QStringLiteral("ИСХОДЯЩАЯ ПОЧТА");
    g.name_ControlDocs = QStringLiteral("Документы на Контроле");
    g.name_Office = QStringLiteral("ДОКУМЕНТЫ ОФИСА");
    g.cur_year_fixt = QStringLiteral("2025");
    // The template has the fields but no records, so a year copied from it starts empty.
    EXPECT_TRUE(
        xbase::Table::create((g.SPR_soft + QStringLiteral("/new_year/userdocs.dbf")).toStdString(),
                             userdocs_fields())
            .ok());
  }

  QString year_dir(const QString& branch, int year) const {
    return g.SPR_user + u'/' + branch + u'/' + QString::number(year);
  }
  QString userdocs(const QString& branch, int year) const {
    return year_dir(branch, year) + QStringLiteral("/userdocs.dbf");
  }

  // A year file holding rows (record numbers in row order).
  void make_year(const QString& branch, int year, const std::vector<Row>& rows) {
    // Table::create needs an existing directory. For BR_00001 and 2025 this is
    // <root>/BR_00001/2025.
    QDir().mkpath(year_dir(branch, year));
    const std::string path = userdocs(branch, year).toStdString();
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with an
    // incomplete file. The ASSERT macros also require the function to return void.
    ASSERT_TRUE(xbase::Table::create(path, userdocs_fields(), {0xC9, false, true}).ok());
    auto t = xbase::Table::open(path, {});
    ASSERT_TRUE(t.ok());
    xbase::Table& table = **t;
    auto put = [&](const char* field, const QString& text) {
      ASSERT_TRUE(table.replace(table.field_index(field), text.toStdString()).ok());
    };
    for (const Row& r : rows) {
      // The appended record becomes the current one, and the put calls below write into it.
      ASSERT_TRUE(table.append_blank().ok());
      put("doc_key", r.key);
      put("doc_parent", r.parent);
      put("doc_note", r.note);
      put("typ_doc", r.typ);
      put("doc_numb", r.numb);
      put("doc_syst", r.syst);
      put("condition", r.condition);
      // An invalid date is skipped, which leaves the field blank as for folders.
      if (r.date.isValid()) {
        ASSERT_TRUE(table
                        .replace(table.field_index("doc_date"),
                                 xbase::Date::from_ymd(r.date.year(), r.date.month(), r.date.day()))
                        .ok());
      }
    }
    // Closed so that the code under test opens a finished file.
    ASSERT_TRUE(table.close().ok());
  }

  // The year's live records as the tree reads them.
  std::vector<OperativeRecord> records(const QString& branch, int year) const {
    auto r = OperativeFile::read(userdocs(branch, year));
    // A file that cannot be read gives an empty list, so a failed open shows up in a test as zero
    // records, not as an error.
    return r.ok() ? *r : std::vector<OperativeRecord>{};
  }

  // The vessels reference: name -> branch directory.
  void make_vessels(const std::vector<std::pair<QString, QString>>& vessels) {
    using T = xbase::FieldType;
    const std::string path = (g.SPR_klas + QStringLiteral("/shipfile.dbf")).toStdString();
    // The fields are written by index below, so shipname must stay 0 and dir_br 1. sh_hide is left
    // blank.
    ASSERT_TRUE(xbase::Table::create(path,
                                     {{"shipname", T::Character, 20},
                                      {"dir_br", T::Character, 8},
                                      {"sh_hide", T::Logical, 1}},
                                     {0xC9, false, true})
                    .ok());
    auto t = xbase::Table::open(path, {});
    ASSERT_TRUE(t.ok());
    for (const auto& [name, dir] : vessels) {
      ASSERT_TRUE((*t)->append_blank().ok());
      ASSERT_TRUE((*t)->replace(0, name.toStdString()).ok());
      ASSERT_TRUE((*t)->replace(1, dir.toStdString()).ok());
    }
    ASSERT_TRUE((*t)->close().ok());
  }

  // Public so that a test can adjust it, for example turn on is_ship, before building the objects
  // that read it.
  Globals g;

 private:
  // Deletes the whole directory tree when the installation is destroyed.
  QTemporaryDir dir_;
};

}  // namespace ism::test

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
