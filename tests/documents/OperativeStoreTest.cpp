/*
 * Exercises the yearly USERDOCS tables through real files in a temporary store. Each test writes
 * tables of the older layout with make_old, runs the upgrade, OperativeSide or OperativeFile over
 * the shared env, then reopens the file and asserts on what was stored. The upgrade comes before
 * the new columns are used, whether the test calls it or the opening does. Workspace counts and
 * prompter statuses, both kept by the fixture, show that tables were closed again and how often
 * the upgrade reported itself.
 */
#include <gtest/gtest.h>

#include "data/Opener.h"
#include "documents/OperativeFile.h"
#include "documents/OperativeSide.h"
#include "documents/OperativeStore.h"
#include "documents/StoreFixture.h"
#include "xbase/CdxIndex.h"

namespace ism {
namespace {

// The constructor fills the globals before any hook or table runs. The four names reappear word
// for word as folder notes in the expected records, so changing one here means changing the lists
// in the tests.
class OperativeStoreTest : public ::testing::Test, public test::StoreFixture {
 protected:
  OperativeStoreTest() {
    g.name_incoming = "ВХОДЯЩАЯ ПОЧТА";
    g.name_outgoing = "ИСХОДЯЩАЯ ПОЧТА";
    g.name_ControlDocs = "Документы на Контроле";
    g.name_Office = "ДОКУМЕНТЫ ОФИСА";
    g.cur_year = "BR_00001";
  }
  // Asking for the path also creates the year directory, so the table can be created straight
  // afterwards. The path has the form SPR_user/BR_00001/2005/userdocs.dbf.
  QString year_file(int year, const QString& branch = "BR_00001") {
    QDir().mkpath(g.SPR_user + u'/' + branch + u'/' + QString::number(year));
    return g.SPR_user + u'/' + branch + u'/' + QString::number(year) + "/userdocs.dbf";
  }
  // USERDOCS of the older layout, without doc_syst, condition, doc_numb and num_dp.
  void make_old(int year, std::initializer_list<std::array<const char*, 4>> rows,
                const QString& branch = "BR_00001") {
    std::vector<xbase::FieldSpec> f;
    for (const char* s :
         {"doc_key:C:10", "doc_parent:C:10", "doc_date:D", "doc_note:C:100", "kod_head:C:14",
          "typ_doc:C:1", "vert_hor:N:1", "fil_ext:C:5", "doc_g:G", "doc_m:M"})
      f.push_back(*xbase::parse_field_spec(s));
    // A failed ASSERT leaves only this helper, not the test that called it. The test then runs on
    // with a missing or partly filled table, so the first failure reported is the one to look at.
    ASSERT_TRUE(xbase::Table::create(year_file(year, branch).toStdString(), f).ok());
    auto t = xbase::Table::open(year_file(year, branch).toStdString(), {});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->lock_table().ok());
    for (const auto& r : rows) {
      ASSERT_TRUE((*t)->append_blank().ok());
      set(**t, "doc_key", r[0]);
      set(**t, "doc_parent", r[1]);
      set(**t, "doc_note", r[2]);
      set(**t, "typ_doc", r[3]);
    }
  }
  QString open_year(int year) {
    g.cur_year_fixt = QString::number(year);
    OpenArgs args;
    args.year_path = "BR_00001\\" + QString::number(year);
    return opn_basa(env, "USERDOCS", args);
  }
  // The operative side of the window, with the year directory taken as present.
  OperativeSide& side(bool on_board) {
    OperativeHooks hooks;
    hooks.is_ship = [on_board] { return on_board; };
    hooks.year_check = [] { return true; };
    hooks.branch_of = [](const QString&) { return QStringLiteral("BR_00001"); };
    // The object is held in a member because a reference to it is returned. A second call destroys
    // the earlier side and makes references to it dangle. The member also goes before the
    // StoreFixture base, whose env it was built with.
    side_ = std::make_unique<OperativeSide>(env, hooks);
    return *side_;
  }
  // Opens the file separately from the workspace, so it shows what reached the disk. Rows read
  // "key parent note", with " S" added for system folders.
  QStringList records(int year, const QString& branch = "BR_00001") {
    QStringList out;
    auto t = xbase::Table::open(year_file(year, branch).toStdString(), {});
    EXPECT_TRUE(t.ok());
    xbase::Table& table = **t;
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
      QString row = get(table, "doc_key").trimmed() + u' ' + get(table, "doc_parent").trimmed() +
                    u' ' + get(table, "doc_note").trimmed();
      // The column check comes first because a file still in the older layout has no doc_syst, as
      // with 2004 in the new-year test.
      if (table.field_index("doc_syst") >= 0 && get(table, "doc_syst") == "S") row += " S";
      out << row;
    }
    return out;
  }

  std::unique_ptr<OperativeSide> side_;
};

TEST_F(OperativeStoreTest, OlderFileIsUpgradedAndEveryDocumentEvaluatesToFive) {
  make_old(2005, {{"1_", "0_", "NORD", "F"}, {"2_", "1_", "Акт", "D"}});
  ASSERT_TRUE(upgrade_userdocs(env, year_file(2005)));
  EXPECT_EQ(prompter.statuses().count("UPGRADE TABLE USERDOCS, WAIT,PLS..."), 3);
  auto t = xbase::Table::open(year_file(2005).toStdString(), {});
  ASSERT_TRUE(t.ok());
  for (const char* f : {"doc_syst", "condition", "doc_numb", "num_dp"})
    EXPECT_GE((*t)->field_index(f), 0) << f;
  for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip(1))
    EXPECT_EQ(*(*t)->get_number((*t)->field_index("num_dp")), 5.0);
  // Releases the table before the upgrade runs again on the same file. With the prompter cleared,
  // an empty status list then proves that an upgraded file is left alone.
  t->reset();
  prompter.clear();
  ASSERT_TRUE(upgrade_userdocs(env, year_file(2005)));
  EXPECT_TRUE(prompter.statuses().isEmpty());
}

TEST_F(OperativeStoreTest, AnOlderEmptyYearOnBoardIsUpgradedAndGetsTheVesselRootAndSpecialFolders) {
  make_old(2005, {}, "VES_DATA");
  g.SPR_city = "NORD STAR";
  side(true).open();
  // The upgrade ran when the year's USERDOCS was first opened.
  EXPECT_EQ(prompter.statuses().count("UPGRADE TABLE USERDOCS, WAIT,PLS..."), 3);
  EXPECT_EQ(g.cur_year, "VES_DATA");
  // The ten folders made take keys 1_ to 10_, so the next free key is 11_. The call must also
  // leave no table open, which the next line checks.
  EXPECT_EQ(newkey_user(env), "11_");
  EXPECT_EQ(ws.open_count(), 0);
  EXPECT_EQ(records(2005, "VES_DATA"),
            QStringList({"1_ 0_ NORD STAR", "2_ 0_ ВХОДЯЩАЯ ПОЧТА S", "3_ 0_ ИСХОДЯЩАЯ ПОЧТА S",
                         "4_ 0_ Документы на Контроле S", "5_ 0_ ДОКУМЕНТЫ ОФИСА S",
                         "6_ 5_ Приказы S", "7_ 5_ Распоряжения S",
                         // the "Другие" just made becomes the instruction letters' folder
                         "8_ 5_ Инструктивные Письма S", "9_ 5_ Корректирующие Действия S",
                         "10_ 5_ Другие S"}));
}

TEST_F(OperativeStoreTest, NewYearTakesThePreviousYearsFoldersAndNoDocuments) {
  make_old(2004, {{"1_", "0_", "NORD", "F"},
                  {"2_", "1_", "Акт", "D"},
                  {"7_", "1_", "Папка", "F"},
                  {"8_", "0_", "ВХОДЯЩАЯ ПОЧТА", "F"}});
  make_old(2005, {});
  // Folder records keep their old keys, gaps included: 1_, 7_ and 8_ come over while document 2_
  // does not. New folders number on from the largest key, 8, giving 9_ and 10_. The incoming mail
  // folder already exists by name, so it is neither made twice nor given the S mark, and the
  // copied root stays NORD despite the name passed in.
  side(false).storclas("NORD STAR");  // in the office: no office folders
  EXPECT_TRUE(prompter.dialogs().isEmpty());
  EXPECT_EQ(records(2005),
            QStringList({"1_ 0_ NORD", "7_ 1_ Папка", "8_ 0_ ВХОДЯЩАЯ ПОЧТА",
                         "9_ 0_ ИСХОДЯЩАЯ ПОЧТА S", "10_ 0_ Документы на Контроле S"}));
  // The previous year's file was read, not changed.
  EXPECT_EQ(records(2004).size(), 4);
}

TEST_F(OperativeStoreTest, AParentOrderWithAnotherKeyIsBuiltAgain) {
  make_old(2005, {{"1_", "0_", "NORD", "F"}, {"2_", "1_", "Акт", "D"}});
  ASSERT_TRUE(upgrade_userdocs(env, year_file(2005)));
  {
    xbase::OpenOptions o;
    // Builds an index whose doc_parent tag has the bare field as its key, the state that opening
    // must detect. The enclosing block closes this exclusive table before OperativeFile opens it.
    o.mode = xbase::OpenMode::Exclusive;
    auto t = xbase::Table::open(year_file(2005).toStdString(), o);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(xbase::CdxIndex::create(**t, {{"doc_key", "doc_key", "", false, false},
                                              {"doc_parent", "doc_parent", "", false, false}})
                    .ok());
  }
  // Reads the key from the table open in the workspace, so it must be called while the
  // OperativeFile is alive. The texts for a missing index or tag make a failed comparison explain
  // itself.
  auto parent_key = [&]() -> QString {
    OpenTable* t = ws.find("USERDOCS");
    if (!t || !t->index()) return "no index";
    for (const auto& tag : t->index()->tags())
      if (tag.name == "doc_parent" || tag.name == "DOC_PARENT")
        return QString::fromStdString(tag.key);
    return "no tag";
  };
  {
    auto f = OperativeFile::open(env, "BR_00001", "2005");
    ASSERT_TRUE(f);
    // The key sorts parents as numbers and then by date: parent "1_" becomes 1 right-aligned in
    // ten places, followed by the date as YYYYMMDD. With the bare field as key, "10_" would sort
    // before "2_".
    EXPECT_EQ(parent_key().remove(' ').toUpper(), "STR(VAL(DOC_PARENT),10,0)+DTOS(DOC_DATE)");
    auto rows = f->records();
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), 2u);
  }
  EXPECT_EQ(ws.open_count(), 0);  // opened for the work, closed again
}

}  // namespace
}  // namespace ism
