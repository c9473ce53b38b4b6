// The department page on tables: the next branch directory past deleted and hidden rows, the
// copy source, and the folders of the year built from the templates or asked about first.
#include <QFile>

#include "RefFixture.h"
#include "references/ReferenceView.h"
#include "references/ShipEditPage.h"

namespace ism::test {
namespace {

// Saves departments through a ReferenceView on real tables and reads back the folders this leaves
// on disk. A test opens the administrator's list, shows the Add or Edit page, fills the view's
// buffer, names a copy source with copy_source_left and saves with press_ok. The folders then
// stand in USERDOCS under the department's directory and the year 2005. Questions go to the
// fixture's prompter, so answers have to be queued before press_ok.
class ShipEditPageTest : public RefFixture {
 protected:
  ShipEditPageTest() {
    g.SPR_user = root;  // departments' folders and the opener's year tables in one place
    // The note of this office entry is expected among the new department's folders in the template
    // test; the vessel entry's note below is not.
    g.office_docs = {{u8("C1 Руководство"), {}, {}, {}}};
    g.vessel_docs = {{u8("V1 Руководство"), {}, {}, {}}};
    create(u8("OFFICE/head.dbf"), {{"prj_kod", 'C', 4},
                                   {"prj_key", 'C', 10},
                                   {"prj_parent", 'C', 10},
                                   {"prj_numb", 'N', 4},
                                   {"name", 'C', 100},
                                   {"n0", 'N', 3},
                                   {"n1", 'N', 3},
                                   {"n2", 'N', 3},
                                   {"n3", 'N', 3},
                                   {"n4", 'N', 3},
                                   {"n5", 'N', 3}});
    g.dir_bas = g.dir_bas4;
    // The name "Форма 1" is expected again as a folder in the template test.
    add_rows(u8("HEAD"), {{{"prj_kod", u8("   1")},
                           {"prj_key", u8("1_")},
                           {"prj_parent", u8("0_")},
                           {"name", u8("Форма 1")},
                           {"n5", 3}}});
  }

  // A failed open is reported but does not stop the test, and the caller still gets the view.
  std::unique_ptr<ReferenceView> open_admin_list() {
    auto v = std::make_unique<ReferenceView>(env, ReferenceUser{7, 6, 7, false});
    EXPECT_TRUE(v->open(u8("V_NSHIP_ADM<SHOW>")));
    return v;
  }
};

TEST_F(ShipEditPageTest, NextBranchDirectoryCountsDeletedAndHiddenRows) {
  auto first = open_admin_list();
  ASSERT_TRUE(first->show_page(RefPage::Add));
  EXPECT_EQ(first->buffer().text(u8("dir_br")), u8("BR_00001"));
  // The first view is gone before rows are added, and the second is opened after them, so its
  // number reflects the filled table.
  first.reset();

  add_ship("ALFA", "BR_00001");
  add_ship("BRAVO", "BR_00006", /*hidden=*/true);
  add_ship("CHARLIE", "BR_00007", false, /*deleted=*/true);
  add_ship("DELTA", "BR_00003");
  auto v = open_admin_list();
  ASSERT_TRUE(v->show_page(RefPage::Add));
  // The highest number in use is 7, on the deleted row, so the next is 8; the gaps at 2, 4 and 5
  // are not filled. Passing over the deleted row would give 7, and passing over the hidden one too
  // would give 4.
  EXPECT_EQ(v->buffer().text(u8("dir_br")), u8("BR_00008"));
}

TEST_F(ShipEditPageTest, TemplateFoldersForANewDepartmentAskNothing) {
  auto v = open_admin_list();
  ASSERT_TRUE(v->show_page(RefPage::Add));
  auto* page = dynamic_cast<ShipEditPage*>(v->edit_page());
  ASSERT_NE(page, nullptr);
  v->buffer().set(u8("shipname"), u8("ALFA"));
  // The name was put straight into the buffer with no box typed in, so the change is reported by
  // hand.
  v->box_changed();
  EXPECT_TRUE(page->copy_source_left(u8("шаблон1")));
  v->press_ok();
  // A new department has no folders yet that could be replaced, so nothing is asked.
  EXPECT_TRUE(prompter.dialogs().isEmpty());
  const auto rows = read_rows(u8("USERDOCS"), u8("BR_00001\\2005"));
  QStringList notes;
  for (const auto& r : rows) notes << r["doc_note"].toString().trimmed();
  // The department's own name heads the list, and the order of the rows counts in the comparison.
  EXPECT_EQ(notes, (QStringList{u8("ALFA"), u8("БЕРЕГ"), u8("C1 Руководство"), u8("Форма 1"),
                                u8("СУДНО")}));

  // Saving again over the year asks both questions; declining keeps the folders.
  ASSERT_TRUE(v->show_page(RefPage::Edit));
  EXPECT_TRUE(page->mves().isEmpty());  // the copy source is forgotten
  // The source has to be named again for this save. Upper case is accepted here as lower case was
  // above.
  EXPECT_TRUE(page->copy_source_left(u8("ШАБЛОН1")));
  // Answers are used in the order of the questions: Yes to replacing, then Cancel at the warning.
  prompter.answer(Button::Yes);
  prompter.answer(Button::Cancel);
  v->press_ok();
  EXPECT_EQ(prompter.dialogs(),
            (QStringList{u8("Do You Want To Replace Folders for ALFA ?"),
                         u8("Attention! All Documents for ALFA\n Will be Replaced")}));
  // Five is the number of rows the first save built.
  EXPECT_EQ(read_rows(u8("USERDOCS"), u8("BR_00001\\2005")).size(), 5);
}

TEST_F(ShipEditPageTest, UnknownCopySourceIsRefusedHiddenOneAccepted) {
  add_ship("ALFA", "BR_00001", /*hidden=*/true);
  auto v = open_admin_list();
  ASSERT_TRUE(v->show_page(RefPage::Add));
  auto* page = dynamic_cast<ShipEditPage*>(v->edit_page());
  EXPECT_FALSE(page->copy_source_left(u8("zulu ")));
  EXPECT_EQ(prompter.dialogs(), QStringList{u8("zulu Does not Exist...")});
  // The name is matched without regard to case, and what the page keeps is the source's directory,
  // not its name.
  EXPECT_TRUE(page->copy_source_left(u8("alfa")));
  EXPECT_EQ(page->mves(), u8("BR_00001"));
}

TEST_F(ShipEditPageTest, CopiesAnotherDepartmentsFoldersOfThisYearOrElseThePreviousOne) {
  struct Case {
    const char* name;
    QList<int> source_years;  // years of ALFA that have an operative documents table
    QStringList copied;       // BRAVO's rows afterwards, as "key parent note"
  };
  // Row 1_ takes the new department's name in place of the source's, while keys and parents stay
  // as they were. The document 4_ is not carried over.
  const QStringList from_2004{u8("1_ 0_ BRAVO"), u8("2_ 1_ ВХОДЯЩАЯ ПОЧТА"),
                              u8("3_ 1_ Папка 2004")};
  const Case cases[] = {
      {"previous year only", {2004}, from_2004},
      {"this year first",
       {2004, 2005},
       {u8("1_ 0_ BRAVO"), u8("2_ 1_ ВХОДЯЩАЯ ПОЧТА"), u8("3_ 1_ Папка 2005")}},
      {"no year at all", {}, {}},  // BRAVO keeps the empty table of the new-year set
  };
  int n = 0;
  for (const Case& c : cases) {
    // Steps of two leave room for BRAVO, which gets the number after the source: sources 10, 12
    // and 14 give targets 11, 13 and 15. With steps of one the second source would collide with
    // the first BRAVO.
    const QString source = QStringLiteral("BR_%1").arg(10 + 2 * n, 5, 10, QLatin1Char('0'));
    const QString source_name = QStringLiteral("ALFA%1").arg(n);
    ++n;
    add_ship(source_name.toUtf8().constData(), source.toUtf8().constData());
    for (int year : c.source_years) {
      const QString rel = source + u'\\' + QString::number(year);
      create(source + u'/' + QString::number(year) + QStringLiteral("/userdocs.dbf"),
             userdocs_structure());
      // Three folders (F) and one document (D) inside the last of them. The year in that folder's
      // name shows which table a copy came from.
      add_rows(u8("USERDOCS"),
               {{{"doc_key", u8("1_")},
                 {"doc_parent", u8("0_")},
                 {"typ_doc", u8("F")},
                 {"doc_note", source_name}},
                {{"doc_key", u8("2_")},
                 {"doc_parent", u8("1_")},
                 {"typ_doc", u8("F")},
                 {"doc_note", u8("ВХОДЯЩАЯ ПОЧТА")},
                 {"doc_syst", u8("S")}},
                {{"doc_key", u8("3_")},
                 {"doc_parent", u8("1_")},
                 {"typ_doc", u8("F")},
                 {"doc_note", u8("Папка %1").arg(year)}},
                {{"doc_key", u8("4_")},
                 {"doc_parent", u8("3_")},
                 {"typ_doc", u8("D")},
                 {"doc_note", u8("Акт")}}},
               rel);
    }
    auto v = open_admin_list();
    ASSERT_TRUE(v->show_page(RefPage::Add));
    auto* page = dynamic_cast<ShipEditPage*>(v->edit_page());
    // Character fields come padded with blanks, which would spoil the paths built from this below.
    const QString target = v->buffer().text(u8("dir_br")).trimmed();
    v->buffer().set(u8("shipname"), u8("BRAVO"));
    v->box_changed();
    ASSERT_TRUE(page->copy_source_left(source_name.toLower())) << c.name;
    v->press_ok();
    QStringList rows;
    // The copy is looked for under 2005 in each case, even when the source only has 2004.
    for (const auto& r : read_rows(u8("USERDOCS"), target + u8("\\2005"))) {
      rows << r["doc_key"].toString().trimmed() + u' ' + r["doc_parent"].toString().trimmed() +
                  u' ' + r["doc_note"].toString().trimmed();
    }
    EXPECT_EQ(rows, c.copied) << c.name;
    // Tells an empty table from a missing one, which matters for the case without a source year,
    // where no rows are expected.
    EXPECT_TRUE(QFile::exists(path(target + u8("/2005/userdocs.dbf")))) << c.name;
  }
}

}  // namespace
}  // namespace ism::test
