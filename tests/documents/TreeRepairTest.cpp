// Tree repair of HEAD and USERDOCS: damaged trees in, mended trees and the counted message out.
#include <gtest/gtest.h>

#include <QDir>
#include <map>
#include <set>

#include "documents/OperativeFixture.h"
#include "documents/StoreFixture.h"
#include "documents/TreeRepair.h"

namespace ism::test {
namespace {

// One shape for both tables, with trimmed text. For HEAD only key, parent and note (the element's
// name) are filled; typ, syst and date stay empty.
struct Rec {
  QString key, parent, note, typ, syst, date;
};

// Every record as "key parent" (plus the caption, type and date where asked).
std::vector<Rec> read_all(const QString& path, bool head) {
  std::vector<Rec> out;
  auto t = xbase::Table::open(path.toStdString(), {});
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void; the
  // early return below gives an empty list instead.
  EXPECT_TRUE(t.ok()) << path.toStdString();
  if (!t) return out;
  xbase::Table& table = **t;
  // A field that the table lacks or that cannot be read gives an empty string, so a wrong
  // structure shows up as a failed comparison and not as a crash.
  auto text = [&](const char* f) {
    const int i = table.field_index(f);
    if (i < 0) return QString();
    auto v = table.get_string(i);
    return v ? QString::fromStdString(*v).trimmed() : QString();
  };
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    // The date is taken as the raw bytes of the field, so it compares as text such as "20050201",
    // and a blank date becomes empty after trimming.
    if (head)
      out.push_back({text("prj_key"), text("prj_parent"), text("name"), {}, {}, {}});
    else
      out.push_back(
          {text("doc_key"), text("doc_parent"), text("doc_note"), text("typ_doc"), text("doc_syst"),
           QString::fromStdString(std::string(table.field_bytes(table.field_index("doc_date"))))
               .trimmed()});
  }
  return out;
}

QStringList pairs(const std::vector<Rec>& recs) {
  QStringList out;
  for (const Rec& r : recs) out << r.key + u' ' + r.parent;
  return out;
}

// True when every record leads up to the top level without a cycle, keys being unique.
bool all_reachable(const std::vector<Rec>& recs) {
  std::map<QString, QString> parent;
  // emplace refuses a key it already holds, which is how a duplicate is detected.
  for (const Rec& r : recs)
    if (!parent.emplace(r.key, r.parent).second) return false;
  for (const Rec& r : recs) {
    QString at = r.key;
    std::set<QString> seen;
    while (at != QLatin1String("0_")) {
      // The set is new for each record and holds the keys passed on its way up. With 3_ under 5_
      // and 5_ under 3_, the walk goes 3_, 5_, 3_ and stops at the second 3_; without the set it
      // would never end. A parent that is no record's key fails just below.
      if (!seen.insert(at).second) return false;
      auto p = parent.find(at);
      if (p == parent.end()) return false;
      at = p->second;
    }
  }
  return true;
}

// One damaged (or sound) section and what must be left of it. The message is compared twice: with
// the returned result and with the last dialog shown.
struct HeadCase {
  const char* name;
  std::vector<Element> elements;  // section 1
  QStringList expected;           // "key parent" in record order
  QString message;
};

TEST(TreeRepairHead, MendsEachKindOfDefectWithTheCountedMessage) {
  const QString ok = QStringLiteral("VesselTree Repair Has Been Completed ...");
  // How the expected trees come about: the first 7_ keeps its key and the second takes the largest
  // key plus one, 12 + 1 = 13_. A missing parent 40_ is created at the top level as a new last
  // record, so its child 2_ needs no change. Of two folders that parent each other, the smaller
  // key 3_ moves to 0_ and 5_ stays below it. Blank keys are numbered after the largest, 4_,
  // giving 5_ and 6_, and a blank parent becomes 0_.
  const std::vector<HeadCase> cases = {
      {"clean",
       {{1, "1_", "0_", 1, "a", "", true}, {1, "2_", "1_", 1, "b", "", false}},
       {"1_ 0_", "2_ 1_"},
       QStringLiteral("VesselTree Repair: No Errors Have Been Found ...")},
      {"duplicate 7_ with largest 12_",
       {{1, "7_", "0_", 1, "a", "", true},
        {1, "12_", "0_", 2, "b", "", true},
        {1, "7_", "0_", 3, "c", "", true}},
       {"7_ 0_", "12_ 0_", "13_ 0_"},
       QStringLiteral("   1 Duplicate Key Has Been Repaired\r\n") + ok},
      {"missing parent 40_",
       {{1, "1_", "0_", 1, "a", "", true}, {1, "2_", "40_", 1, "b", "", false}},
       {"1_ 0_", "2_ 40_", "40_ 0_"},
       QStringLiteral("   1 Folder Key Has Been Repaired\r\n") + ok},
      {"two folders parenting each other",
       {{1, "3_", "5_", 1, "a", "", true}, {1, "5_", "3_", 1, "b", "", true}},
       {"3_ 0_", "5_ 3_"},
       QStringLiteral("   1 Folder Key Has Been Repaired\r\n") + ok},
      {"blank keys and an empty parent",
       {{1, "", "0_", 1, "a", "", false},
        {1, "", "0_", 2, "b", "", false},
        {1, "4_", "", 1, "c", "", false}},
       {"5_ 0_", "6_ 0_", "4_ 0_"},
       QStringLiteral("   2 Empty Keys Have Been Repaired\r\n   1 Empty Parent Key Has Been "
                      "Repaired\r\n") +
           ok},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture per case, so that neither records nor dialogs of the previous case are seen.
    StoreFixture f;
    for (const Element& e : c.elements) f.add({e});
    const TreeRepairResult r = repair_head(f.env, f.g.dir_bas1);
    EXPECT_EQ(r.outcome, TreeRepairOutcome::Done);
    EXPECT_EQ(r.message, c.message);
    // Must stop the test when there is no dialog, since back() on an empty list is undefined.
    ASSERT_FALSE(f.prompter.dialogs().isEmpty());
    EXPECT_EQ(f.prompter.dialogs().back(), c.message);
    const auto recs = read_all(f.head_path(), true);
    EXPECT_EQ(pairs(recs), c.expected);
    EXPECT_TRUE(all_reachable(recs));
    // The index is there again, with the catalogue's tags.
    EXPECT_TRUE(QFile::exists(f.g.dir_bas1 + QStringLiteral("/head.cdx")));
  }
}

TEST(TreeRepairHead, SectionsAreNumberedApartAndMovedRecordsGoLast) {
  StoreFixture f;
  // 3_ in section 1 and 3_ in section 2 are no duplicates of each other; only the second 3_ inside
  // section 2 is, hence a count of 1.
  f.add({{1, "3_", "0_", 1, "a", "", true},
         {2, "3_", "0_", 1, "b", "", true},
         {2, "3_", "0_", 2, "c", "", true}});
  const TreeRepairResult r = repair_head(f.env, f.g.dir_bas1);
  EXPECT_EQ(r.counts.duplicate_keys, 1);
  EXPECT_EQ(f.section_records(1), QStringList{"3_ 0_ a"});
  // The next free key of section 2 counts section 2's keys only.
  EXPECT_EQ(f.section_records(2), (QStringList{"3_ 0_ b", "4_ 0_ c"}));
}

TEST(TreeRepairHead, AMissingTableAndATableInUseAreRefused) {
  StoreFixture f;
  QFile::remove(f.head_path(2));
  const TreeRepairResult missing = repair_head(f.env, f.g.dir_bas2);
  EXPECT_EQ(missing.outcome, TreeRepairOutcome::Missing);
  EXPECT_TRUE(missing.message.endsWith(QStringLiteral("HEAD.DBF Does Not Exist...")))
      << missing.message.toStdString();

  // The blank key gives the repair something to mend, so finding it still blank at the end proves
  // that the refused call wrote nothing.
  f.add({{1, "", "0_", 1, "a", "", true}});
  auto other = xbase::Table::open(f.head_path().toStdString(), {});  // a shared open
  ASSERT_TRUE(other.ok());
  const TreeRepairResult busy = repair_head(f.env, f.g.dir_bas1);
  EXPECT_EQ(busy.outcome, TreeRepairOutcome::Refused);
  EXPECT_TRUE(busy.message.startsWith(QStringLiteral("Ошибка при открытии файла ")));
  // Lets go of the table held open above before it is read again.
  other->reset();
  EXPECT_EQ(read_all(f.head_path(), true).front().key, QString());  // nothing changed
}

// A USERDOCS of branch BR_00001, year 2005, in the store fixture's SPR_user.
class UserdocsRepair : public ::testing::Test {
 protected:
  // The rows built by system_folders() and the captions expected of added folders both come from
  // these globals, so they must be set before a test builds its rows.
  void SetUp() override {
    f.g.name_incoming = QStringLiteral("ВХОДЯЩАЯ ПОЧТА");
    f.g.name_outgoing = QStringLiteral("ИСХОДЯЩАЯ ПОЧТА");
    f.g.name_ControlDocs = QStringLiteral("Документы на Контроле");
    f.g.name_Office = QStringLiteral("ДОКУМЕНТЫ ОФИСА");
  }
  QString path() const { return f.g.SPR_user + QStringLiteral("/BR_00001/2005/userdocs.dbf"); }
  // Builds the year's table from the given rows, in their order, which is also the record order
  // that the tests index into. One test calls it twice and relies on the second call starting from
  // an empty table.
  void make(const std::vector<Row>& rows) {
    QDir().mkpath(f.g.SPR_user + QStringLiteral("/BR_00001/2005"));
    const std::string p = path().toStdString();
    ASSERT_TRUE(xbase::Table::create(p, userdocs_fields(), {0xC9, false, true}).ok());
    auto t = xbase::Table::open(p, {});
    ASSERT_TRUE(t.ok());
    xbase::Table& table = **t;
    // One lock on the whole table covers all the appends and field writes below.
    ASSERT_TRUE(table.lock_table().ok());
    for (const Row& r : rows) {
      ASSERT_TRUE(table.append_blank().ok());
      StoreFixture::set(table, "doc_key", r.key.toStdString());
      StoreFixture::set(table, "doc_parent", r.parent.toStdString());
      StoreFixture::set(table, "doc_note", r.note.toStdString());
      StoreFixture::set(table, "typ_doc", r.typ.toStdString());
      StoreFixture::set(table, "doc_syst", r.syst.toStdString());
      // An invalid QDate leaves doc_date blank instead of storing a made-up day.
      if (r.date.isValid()) {
        ASSERT_TRUE(table
                        .replace(table.field_index("doc_date"),
                                 xbase::Date::from_ymd(r.date.year(), r.date.month(), r.date.day()))
                        .ok());
      }
    }
    // Closed before the repair runs, so that the rows are written out and this test does not
    // itself hold the table open.
    ASSERT_TRUE(table.close().ok());
  }
  // Keys 2_ to 4_ leave 1_ free for the vessel's root folder, which a test adds itself when it
  // wants one. With these rows present the repair adds none of the three.
  std::vector<Row> system_folders() const {
    return {folder("2_", "0_", f.g.name_incoming, true),
            folder("3_", "0_", f.g.name_outgoing, true),
            folder("4_", "0_", f.g.name_ControlDocs, true)};
  }
  TreeRepairResult repair() {
    return repair_userdocs(f.env, QStringLiteral("BR_00001"), QStringLiteral("2005"),
                           QStringLiteral("КАПИТАН ВОРОНИН"));
  }
  StoreFixture f;
};

TEST_F(UserdocsRepair, AddsTheThreeSystemFoldersAndTheRoot) {
  // The only record names 1_ as its parent, and no such record exists. Recreating 1_ counts as one
  // folder key, and it takes the vessel's caption passed to repair(). The system folders follow
  // it, numbered after the largest key: 5_ is in use, so the first gets 6_.
  make({doc("5_", "1_", "Акт", QDate(2005, 2, 1))});
  const TreeRepairResult r = repair();
  EXPECT_EQ(r.message, QStringLiteral("   1 Folder Key Has Been Repaired\r\n"
                                      "   3 System Folders Have Been Added\r\n"
                                      "VesselTree Repair Has Been Completed ..."));
  const auto recs = read_all(path(), false);
  // Guards the indexing below: the document, the root and three system folders make five records.
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(recs[1].key + u' ' + recs[1].parent + u' ' + recs[1].note,
            QStringLiteral("1_ 0_ КАПИТАН ВОРОНИН"));
  EXPECT_EQ(recs[2].note + u'|' + recs[2].syst + u'|' + recs[2].key,
            f.g.name_incoming + QStringLiteral("|S|6_"));
  EXPECT_EQ(recs[4].note, f.g.name_ControlDocs);
  EXPECT_TRUE(all_reachable(recs));
  EXPECT_TRUE(QFile::exists(f.g.SPR_user + QStringLiteral("/BR_00001/2005/userdocs.cdx")));
}

TEST_F(UserdocsRepair, ParentsAreMendedUnderTheRootAndDocumentsKeepTheirDates) {
  // Four situations in one table: 5_ has no parent and goes to the root 1_; 6_ names the missing
  // 40_, which is created under 1_; 7_ and 9_ parent each other, so 7_ moves to 1_; 10_ lies under
  // 9_ and is reachable again once that cycle is broken.
  std::vector<Row> rows = system_folders();
  rows.push_back(folder("1_", "0_", QStringLiteral("КАПИТАН ВОРОНИН")));
  rows.push_back(doc("5_", "", QStringLiteral("без папки"), QDate(2005, 2, 1)));
  rows.push_back(doc("6_", "40_", QStringLiteral("в пропавшей папке"), QDate(2005, 2, 2)));
  rows.push_back(folder("7_", "9_", QStringLiteral("A")));
  rows.push_back(folder("9_", "7_", QStringLiteral("B")));
  rows.push_back(doc("10_", "9_", QStringLiteral("в B"), QDate(2005, 2, 3)));
  make(rows);
  const TreeRepairResult r = repair();
  EXPECT_EQ(r.counts.empty_parents, 1);
  EXPECT_EQ(r.counts.folder_keys, 2);  // 40_ recreated, 7_/9_ broken
  const auto recs = read_all(path(), false);
  std::map<QString, Rec> by_key;
  // A repeated key would overwrite the earlier record here; all_reachable below still works on the
  // full list and would catch it.
  for (const Rec& rec : recs) by_key[rec.key] = rec;
  EXPECT_EQ(by_key["5_"].parent, QStringLiteral("1_"));
  EXPECT_EQ(by_key["5_"].date, QStringLiteral("20050201"));  // a document keeps its date
  EXPECT_EQ(by_key["40_"].parent, QStringLiteral("1_"));
  EXPECT_EQ(by_key["40_"].typ, QStringLiteral("F"));
  EXPECT_EQ(by_key["40_"].date, QStringLiteral("20990101"));  // after all its siblings
  EXPECT_EQ(by_key["6_"].parent, QStringLiteral("40_"));
  EXPECT_EQ(by_key["7_"].parent, QStringLiteral("1_"));  // the smaller key of the cycle
  EXPECT_EQ(by_key["9_"].parent, QStringLiteral("7_"));
  EXPECT_TRUE(all_reachable(recs));
}

TEST_F(UserdocsRepair, ARenumberedDuplicateWithChildrenIsSaidSo) {
  std::vector<Row> rows = system_folders();
  rows.push_back(folder("1_", "0_", QStringLiteral("КАПИТАН ВОРОНИН")));
  rows.push_back(folder("8_", "1_", QStringLiteral("первая")));
  rows.push_back(folder("8_", "1_", QStringLiteral("вторая")));
  // 9_ names 8_, which two folders carry. After the repair the first keeps 8_ and with it the
  // document, while the second becomes 10_, the next number after 9_. Which of the two the
  // document was filed in cannot be told from the key, so the message gets an extra line in
  // brackets.
  rows.push_back(doc("9_", "8_", QStringLiteral("под 8_"), QDate(2005, 3, 1)));
  make(rows);
  const TreeRepairResult r = repair();
  EXPECT_EQ(r.counts.duplicate_keys, 1);
  EXPECT_EQ(r.counts.duplicates_with_children, 1);
  EXPECT_TRUE(
      r.message.startsWith(QStringLiteral("   1 Duplicate Key Has Been Repaired\r\n     (")))
      << r.message.toStdString();
  const auto recs = read_all(path(), false);
  std::map<QString, Rec> by_key;
  for (const Rec& rec : recs) by_key[rec.key] = rec;
  EXPECT_EQ(by_key["8_"].note, QStringLiteral("первая"));
  EXPECT_EQ(by_key["10_"].note, QStringLiteral("вторая"));
  EXPECT_TRUE(all_reachable(recs));
}

TEST_F(UserdocsRepair, OnBoardTheOfficeFoldersComeBackAndOthersBecomesInstructions) {
  f.g.is_ship = true;
  std::vector<Row> rows = system_folders();
  rows.push_back(folder("1_", "0_", QStringLiteral("Документы Подразделения")));
  rows.push_back(folder("5_", "0_", f.g.name_Office, true));
  // The caption differs in case from the "Другие" expected below. This record is renamed to
  // "Инструктивные Письма", and then "Корректирующие Действия" and a new "Другие" are added, which
  // makes the count 2.
  rows.push_back(folder("6_", "5_", QStringLiteral("ДРУГИЕ"), true));
  make(rows);
  const TreeRepairResult r = repair();
  EXPECT_EQ(r.counts.system_folders, 2);  // the renamed folder is not counted
  QStringList office;
  for (const Rec& rec : read_all(path(), false))
    if (rec.parent == QLatin1String("5_")) office << rec.note;
  EXPECT_EQ(office, (QStringList{"Инструктивные Письма", "Корректирующие Действия", "Другие"}));

  // Without the office folder it is made with its three folders, and "Другие" of them turns
  // into "Инструктивные Письма" before the last two follow.
  make(system_folders());
  // One office folder, the three first made in it, and the two that follow the renaming: 6 added,
  // of which five lie inside the office folder.
  EXPECT_EQ(repair().counts.system_folders, 1 + 3 + 2);
  office.clear();
  // The key of the new office folder is not known here, so its contents are picked as system
  // folders that are not at the top level.
  for (const Rec& rec : read_all(path(), false))
    if (rec.syst == QLatin1String("S") && rec.parent != QLatin1String("0_")) office << rec.note;
  EXPECT_EQ(office, (QStringList{"Приказы", "Распоряжения", "Инструктивные Письма",
                                 "Корректирующие Действия", "Другие"}));
}

}  // namespace
}  // namespace ism::test
