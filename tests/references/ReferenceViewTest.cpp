// The reference window's behaviour on real tables: opening and the start row, the result,
// browsing and must-choose, search by typing on the order's key, saving, deleting and the
// question when an edit is cancelled.
#include "RefFixture.h"
#include "data/UserJournal.h"
#include "references/IsmRemEditPage.h"
#include "references/PositEditPage.h"
#include "references/ReferenceView.h"
#include "references/UserEditPage.h"
#include "settings/CommonProcedures.h"
#include "settings/Login.h"

namespace ism::test {
namespace {

// Drives ReferenceView as a user would, with keys, buttons and page changes, on tables that the
// fixture creates. A test adds rows, opens a view by code, changes the record buffer or the edit
// page, and calls box_changed or the page's own handler so that the controls are worked out again.
// After OK, Cancel or a deletion it checks the view's state, the prompter's record of questions
// and the rows read back from the table. The shared globals g.user_name and g.user_code say who is
// at work, while the rights come from the ReferenceUser given to the view.
class ReferenceViewTest : public RefFixture {
 protected:
  ReferenceUser user(int rht) { return {rht, 6, 7, false}; }

  // Areas 1 and 12 are chosen to collide when typed: "12" could mean area 12 or area 1, factor 2.
  // In text order the areas run 1, 1, 12, 2, so the last row is "2_1_".
  void add_factors() {
    add_rows(QStringLiteral("ISM_TYP"), {{{"kod_typ", u8("1")}, {"name_typ", u8("Area one")}},
                                         {{"kod_typ", u8("12")}, {"name_typ", u8("Area twelve")}}});
    add_rows(QStringLiteral("ISM_REM"),
             {{{"kod_typ", u8("1")}, {"name_ism", u8("1")}, {"kod_ism", u8("1_1_")}},
              {{"kod_typ", u8("1")}, {"name_ism", u8("2")}, {"kod_ism", u8("1_2_")}},
              {{"kod_typ", u8("12")}, {"name_ism", u8("3")}, {"kod_ism", u8("123_")}},
              {{"kod_typ", u8("2")}, {"name_ism", u8("1")}, {"kod_ism", u8("2_1_")}}});
  }

  QString name_of(ReferenceView& v) { return v.current_name().trimmed(); }
};

// Pads to the 20 characters of the shipname field, the form in which the view returns a
// department.
QString ship(const char* name) { return u8(name).leftJustified(20); }

TEST_F(ReferenceViewTest, PickerHidesHiddenDepartmentsTheAdministratorsListShowsThem) {
  add_ship("ALFA", "BR_00001");
  add_ship("BRAVO", "BR_00002", /*hidden=*/true);
  add_ship("CHARLIE", "BR_00003");

  ReferenceView picker(env, user(7));
  ASSERT_TRUE(picker.open(u8("V_NSHIP")));
  EXPECT_EQ(picker.rows().size(), 2);
  // The pages beyond the list are closed even for rights 7, because the plain V_NSHIP code is for
  // choosing only.
  EXPECT_FALSE(picker.controls().page_enabled[1]);
  EXPECT_FALSE(picker.controls().page_enabled[2]);

  ReferenceView admin(env, user(7));
  ASSERT_TRUE(admin.open(u8("V_NSHIP_ADM<SHOW>")));
  const QList<uint32_t> rows = admin.rows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_FALSE(admin.row_hidden(rows[0]));
  // The hidden row is listed but flagged, which lets the grid draw it differently.
  EXPECT_TRUE(admin.row_hidden(rows[1]));
}

TEST_F(ReferenceViewTest, StartNameFoundIsKeptOnCancelNotFoundWithMustChooseBlocksCancel) {
  add_ship("ALFA", "BR_00001");
  add_ship("BRAVO", "BR_00002");
  {
    // The inner blocks end each view before the next one opens, so no state is carried from one
    // start name to another.
    ReferenceView v(env, user(1));
    ASSERT_TRUE(v.open(u8("V_NSHIP"), u8("BRAVO"), /*must_choose=*/true));
    // Finding the start name satisfies must_choose: there is already a valid row to fall back on,
    // so Cancel stays enabled and returns it.
    EXPECT_FALSE(v.doselect());
    EXPECT_TRUE(v.controls().cancel_enabled);
    v.press_cancel();
    EXPECT_TRUE(v.closed());
    EXPECT_EQ(v.ret_ot().toString(), ship("BRAVO") + ship("BRAVO"));  // 40 characters
  }
  {
    ReferenceView v(env, user(1));
    // Here the start name matches nothing, so there is no value that Cancel could give back and it
    // is disabled until a row is chosen.
    ASSERT_TRUE(v.open(u8("V_NSHIP"), u8("ZULU"), /*must_choose=*/true));
    EXPECT_TRUE(v.doselect());
    EXPECT_FALSE(v.controls().cancel_enabled);
    v.press_cancel();  // disabled: nothing happens
    EXPECT_FALSE(v.closed());
    EXPECT_EQ(name_of(v), u8("ALFA"));  // the first row
    // Moves from ALFA to BRAVO, so the result shows that Return takes the current row and not the
    // one the window opened on.
    v.key(Qt::Key_Down, Qt::NoModifier, {});
    v.key(Qt::Key_Return, Qt::NoModifier, u8("\r"));
    EXPECT_TRUE(v.closed());
    EXPECT_EQ(v.ret_ot().toString(), ship("BRAVO") + ship("BRAVO"));
  }
  {
    ReferenceView v(env, user(1));
    // The same unknown name without must_choose: Cancel works and gives an empty text, the sign of
    // "nothing chosen".
    ASSERT_TRUE(v.open(u8("V_NSHIP"), u8("ZULU"), false));
    v.press_cancel();
    EXPECT_TRUE(v.closed());
    EXPECT_EQ(v.ret_ot().toString(), QString());
  }
}

TEST_F(ReferenceViewTest, BrowsingDisablesOkEnterAndDoubleClick) {
  add_ship("ALFA", "BR_00001");
  ReferenceView v(env, user(7));
  // Rights 7 open the edit pages for this code, but the marker still rules out choosing a row, so
  // only Cancel closes the window.
  ASSERT_TRUE(v.open(u8("V_NSHIP_ADM<SHOW>")));
  EXPECT_TRUE(v.only_show());
  EXPECT_FALSE(v.controls().ok_enabled);
  v.key(Qt::Key_Return, Qt::NoModifier, u8("\r"));
  v.double_click();
  EXPECT_FALSE(v.closed());
  v.press_cancel();
  EXPECT_TRUE(v.closed());
}

TEST_F(ReferenceViewTest, UnknownCodeShowsTheNoticeAndOpensNothing) {
  ReferenceView v(env, user(7));
  EXPECT_FALSE(v.open(u8("V_NFIRM")));
  EXPECT_FALSE(v.is_open());
  // The notice goes to the status line and not to a dialog, so no answer has to be queued for it.
  EXPECT_TRUE(prompter.statuses().contains(
      u8("<formclas.init> ERROR!! reference id not founded! V_NFIRM")));
  EXPECT_FALSE(v.open(QVariant(5)));  // a code that is not text
}

TEST_F(ReferenceViewTest, SearchByTypingUsesTheOrderKey) {
  add_factors();
  ReferenceView v(env, user(1));
  ASSERT_TRUE(v.open(u8("V_NISMREM")));
  // Typed characters add up to one search text. "1" stops at the first row of area 1, and "12" is
  // then sought as a whole in the order's key, kod_typ.
  v.key(Qt::Key_1, Qt::NoModifier, u8("1"));
  EXPECT_EQ(v.search_text(), u8("1"));
  v.key(Qt::Key_2, Qt::NoModifier, u8("2"));
  EXPECT_EQ(v.search_text(), u8("12"));
  EXPECT_EQ(v.current_code().toString(), u8("123_"));  // area 12, not factor 2 of area 1

  // No match: row and text stay.
  v.key(Qt::Key_9, Qt::NoModifier, u8("9"));
  EXPECT_EQ(v.search_text(), u8("12"));
  EXPECT_EQ(v.current_code().toString(), u8("123_"));

  // Shift is not used for the search.
  EXPECT_EQ(v.key(Qt::Key_2, Qt::ShiftModifier, u8("2")), TypingAction::Default);
  EXPECT_EQ(v.search_text(), u8("12"));

  // Backspace down to empty: the first row of the order.
  v.key(kBackspaceCode, Qt::NoModifier, {});
  EXPECT_EQ(v.search_text(), u8("1"));
  EXPECT_EQ(v.current_code().toString(), u8("1_1_"));
  // Moving with End discards the search text. A Backspace with nothing left to remove then goes to
  // the first row.
  v.key(Qt::Key_End, Qt::NoModifier, {});
  EXPECT_TRUE(v.search_text().isEmpty());
  EXPECT_EQ(v.current_code().toString(), u8("2_1_"));
  v.key(kBackspaceCode, Qt::NoModifier, {});
  EXPECT_EQ(v.current_code().toString(), u8("1_1_"));
}

TEST_F(ReferenceViewTest, AddingAUserDrawsItsCodeAndStoresPasswordAndLevel) {
  ReferenceView v(env, user(7));
  ASSERT_TRUE(v.open(u8("V_NJUR<SHOW>")));
  ASSERT_TRUE(v.show_page(RefPage::Add));
  // OK is off at first, because the new record has no name yet.
  EXPECT_FALSE(v.controls().ok_enabled);
  // The edit page exists once show_page has succeeded, and its type depends on the book, hence the
  // cast and the null check.
  auto* page = dynamic_cast<UserEditPage*>(v.edit_page());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->level(), 1);
  EXPECT_TRUE(page->access().passwords_visible);
  // The name goes into the record buffer, while level and passwords are kept by the page itself
  // and join the record when it is saved.
  v.buffer().set(u8("us_name"), u8("IVANOV"));
  page->set_level(3);
  page->password = u8("SECRET");
  page->confirmation = u8("SECRE");
  v.box_changed();
  EXPECT_FALSE(v.controls().ok_enabled);  // passwords differ
  page->confirmation = u8("SECRET");
  v.box_changed();
  ASSERT_TRUE(v.controls().ok_enabled);
  v.press_ok();
  EXPECT_EQ(v.pages().page(), RefPage::List);
  EXPECT_TRUE(v.cur_nrec().isEmpty());

  const auto rows = read_rows(u8("USERLIST"));
  ASSERT_EQ(rows.size(), 1);
  // Packs the stored numbers into a UserEntry, since rights_level and stored_password decode them
  // from there.
  UserEntry e{rows[0]["us_name"].toString(), rows[0]["us_code"].toString(),
              rows[0]["user1"].toDouble(), rows[0]["user2"].toDouble(),
              rows[0]["user3"].toDouble()};
  EXPECT_EQ(e.us_name, u8("IVANOV  "));
  EXPECT_EQ(e.us_code.size(), 4);
  // The test never sets a code, so a non-blank one proves that saving drew it.
  EXPECT_FALSE(e.us_code.trimmed().isEmpty());
  EXPECT_EQ(rights_level(e), 3);
  EXPECT_EQ(stored_password(e), uspass(u8("SECRET    ")));
}

TEST_F(ReferenceViewTest, ANonAdministratorKeepsAnotherUsersPassword) {
  // The encoded password is split in two: its first 14 characters are stored as user3 and the rest
  // as user1. rights_field then derives user2 from user3 and the level, so the two rows share a
  // password and differ in level, 2 and 6.
  const QString enc = uspass(u8("OLDPASS   "));
  const double u3 = enc.left(14).trimmed().toDouble(), u1 = enc.mid(14).trimmed().toDouble();
  add_rows(u8("USERLIST"), {{{"us_name", u8("IVANOV")},
                             {"us_code", u8("0001")},
                             {"user3", u3},
                             {"user1", u1},
                             {"user2", rights_field(u3, 2)}},
                            {{"us_name", u8("PETROV")},
                             {"us_code", u8("0002")},
                             {"user3", u3},
                             {"user1", u1},
                             {"user2", rights_field(u3, 6)}}});
  // The signed-in user is PETROV, but the view starts on IVANOV, so the page shows someone else's
  // row.
  g.user_name = u8("PETROV");
  ReferenceView v(env, user(6));
  ASSERT_TRUE(v.open(u8("V_NJUR")));
  ASSERT_EQ(name_of(v), u8("IVANOV"));
  ASSERT_TRUE(v.show_page(RefPage::Edit));
  auto* page = dynamic_cast<UserEditPage*>(v.edit_page());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->access().passwords_visible);
  EXPECT_FALSE(page->access().name_enabled);
  EXPECT_EQ(page->level(), 2);
  page->password = page->confirmation = u8("HACKED");  // boxes are hidden: not used
  v.box_changed();
  v.press_ok();
  const auto rows = read_rows(u8("USERLIST"));
  UserEntry e{rows[0]["us_name"].toString(),
              {},
              rows[0]["user1"].toDouble(),
              rows[0]["user2"].toDouble(),
              rows[0]["user3"].toDouble()};
  // The unchanged encoding shows that the typed text was ignored, and the level, which was not
  // touched either, still reads back as 2.
  EXPECT_EQ(stored_password(e), enc);
  EXPECT_EQ(rights_level(e), 2);
}

TEST_F(ReferenceViewTest, CancelAsksOnlyWhenSomethingChanged) {
  add_rows(u8("ISM_TYP"), {{{"kod_typ", u8("1")}, {"name_typ", u8("Old")}}});
  ReferenceView v(env, user(1));
  ASSERT_TRUE(v.open(u8("V_NISMTYP")));
  ASSERT_TRUE(v.show_page(RefPage::Edit));
  // Nothing was edited, so Cancel returns to the list without asking.
  v.press_cancel();
  EXPECT_TRUE(prompter.dialogs().isEmpty());
  EXPECT_EQ(v.pages().page(), RefPage::List);

  ASSERT_TRUE(v.show_page(RefPage::Edit));
  v.buffer().set(u8("name_typ"), u8("New"));
  v.box_changed();
  // The answer is queued before the button is pressed, because the question is put and answered
  // within press_cancel.
  prompter.answer(Button::Yes);
  v.press_cancel();
  ASSERT_EQ(prompter.dialogs(), QStringList{u8("Do You Want To Save Edition?")});
  EXPECT_EQ(prompter.shown().back().title, u8("Ключевые Области"));
  // Reads the table through a separate alias, which shows that Yes wrote the record and did not
  // just keep it in the buffer.
  EXPECT_EQ(read_rows(u8("ISM_TYP"))[0]["name_typ"].toString().trimmed(), u8("New"));

  // No: the edit is dropped.
  ASSERT_TRUE(v.show_page(RefPage::Edit));
  v.buffer().set(u8("name_typ"), u8("Dropped"));
  v.box_changed();
  prompter.answer(Button::No);
  v.press_cancel();
  EXPECT_EQ(read_rows(u8("ISM_TYP"))[0]["name_typ"].toString().trimmed(), u8("New"));
}

TEST_F(ReferenceViewTest, UserPageCancelDropsWithoutQuestion) {
  add_rows(u8("USERLIST"), {{{"us_name", u8("IVANOV")}, {"us_code", u8("0001")}}});
  ReferenceView v(env, user(7));
  ASSERT_TRUE(v.open(u8("V_NJUR")));
  ASSERT_TRUE(v.show_page(RefPage::Edit));
  v.buffer().set(u8("us_name"), u8("SIDOROV"));
  v.box_changed();
  // Unlike the key areas above, this book drops a changed record silently, so the name in the
  // table must still be the old one.
  v.press_cancel();
  EXPECT_TRUE(prompter.dialogs().isEmpty());
  EXPECT_EQ(read_rows(u8("USERLIST"))[0]["us_name"].toString().trimmed(), u8("IVANOV"));
}

TEST_F(ReferenceViewTest, DeleteRemovesTheRowAtOnceForLevelSixOnly) {
  add_rows(u8("USERLIST"), {{{"us_name", u8("IVANOV")}, {"us_code", u8("0001")}},
                            {{"us_name", u8("PETROV")}, {"us_code", u8("0002")}}});
  ReferenceView admin(env, user(7));
  ASSERT_TRUE(admin.open(u8("V_NJUR")));
  // Level 7 is refused here although it is the higher number: deleting users is tied to level 6
  // itself.
  EXPECT_FALSE(admin.show_page(RefPage::Delete));

  ReferenceView v(env, user(6));
  ASSERT_TRUE(v.open(u8("V_NJUR")));
  ASSERT_TRUE(v.show_page(RefPage::Delete));
  EXPECT_EQ(v.controls().ok_caption, u8("&УДАЛИТЬ"));
  v.double_click();  // on the Delete page a double click deletes as well
  EXPECT_TRUE(prompter.dialogs().isEmpty());
  EXPECT_EQ(v.pages().page(), RefPage::List);
  // Checked twice, in the view's own list and in the table, so neither a stale list nor a row left
  // behind goes unnoticed.
  EXPECT_EQ(v.rows().size(), 1);
  const auto rows = read_rows(u8("USERLIST"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["us_name"].toString().trimmed(), u8("PETROV"));
}

TEST_F(ReferenceViewTest, FactorPageFillsAreaNameAndComputesTheCode) {
  add_rows(u8("ISM_TYP"), {{{"kod_typ", u8("1")}, {"name_typ", u8("Area one")}}});
  ReferenceView v(env, user(1));
  ASSERT_TRUE(v.open(u8("V_NISMREM")));
  ASSERT_TRUE(v.show_page(RefPage::Add));
  auto* page = dynamic_cast<IsmRemEditPage*>(v.edit_page());
  ASSERT_NE(page, nullptr);
  v.buffer().set(u8("kod_typ"), u8("1"));
  // Looks up the area typed into the buffer in ISM_TYP and copies its name into name_typ; setting
  // the buffer alone does not do this.
  page->area_changed();
  EXPECT_EQ(v.buffer().text(u8("name_typ")).trimmed(), u8("Area one"));
  EXPECT_FALSE(v.controls().ok_enabled);  // no factor number yet
  v.buffer().set(u8("name_ism"), u8("12"));
  // The description is held by the page and not by the buffer. It is stored in note_ism with its
  // line break intact and is loaded again when the row is opened for editing.
  page->description = u8("Keeps the\r\nrecords");
  v.box_changed();
  ASSERT_TRUE(v.controls().ok_enabled);
  v.press_ok();
  const auto rows = read_rows(u8("ISM_REM"));
  ASSERT_EQ(rows.size(), 1);
  // Area "1" and factor "12" give "1_12"; the test never sets this code, so it was computed on
  // saving.
  EXPECT_EQ(rows[0]["kod_ism"].toString(), u8("1_12"));
  EXPECT_EQ(rows[0]["name_typ"].toString().trimmed(), u8("Area one"));
  EXPECT_EQ(rows[0]["note_ism"].toString(), u8("Keeps the\r\nrecords"));

  // An unknown area empties the name.
  ASSERT_TRUE(v.show_page(RefPage::Edit));
  EXPECT_EQ(page->description, u8("Keeps the\r\nrecords"));
  v.buffer().set(u8("kod_typ"), u8("9"));
  page->area_changed();
  EXPECT_TRUE(v.buffer().text(u8("name_typ")).trimmed().isEmpty());
}

TEST_F(ReferenceViewTest, PositionLevelIsStoredWithThreeDigitsAndGetsACode) {
  ReferenceView v(env, user(1));
  ASSERT_TRUE(v.open(u8("V_NPOSIT")));
  ASSERT_TRUE(v.show_page(RefPage::Add));
  auto* page = dynamic_cast<PositEditPage*>(v.edit_page());
  ASSERT_NE(page, nullptr);
  v.buffer().set(u8("name"), u8("Master"));
  // Leaving the level box both returns the three-digit form and puts it into the record, as the
  // stored numb shows. It also brings the controls up to date, so no box_changed is needed before
  // OK is checked.
  EXPECT_EQ(page->level_left(u8("7")), u8("007"));
  ASSERT_TRUE(v.controls().ok_enabled);
  v.press_ok();
  const auto rows = read_rows(u8("POSITION"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["numb"].toString(), u8("007"));
  EXPECT_FALSE(rows[0]["kod"].toString().trimmed().isEmpty());
}

TEST_F(ReferenceViewTest, ChangesOfARecordAreJournalled) {
  // Journalling depends on these globals: they switch it on and supply the user code that is
  // written with an entry.
  g.SPR_jour = QStringLiteral("YES");
  g.is_ship = true;
  g.user_code = u8("0007");
  {
    ReferenceView v(env, user(7));
    ASSERT_TRUE(v.open(u8("V_NJUR")));
    ASSERT_TRUE(v.show_page(RefPage::Add));
    auto* page = dynamic_cast<UserEditPage*>(v.edit_page());
    ASSERT_NE(page, nullptr);
    v.buffer().set(u8("us_name"), u8("IVANOV"));
    page->password = page->confirmation = u8("SECRET");
    v.box_changed();
    ASSERT_TRUE(v.controls().ok_enabled);
    v.press_ok();
  }
  // A second view with rights 6 is needed, because the administrator who added the user may not
  // delete one.
  ReferenceView v(env, user(6));
  ASSERT_TRUE(v.open(u8("V_NJUR")));
  ASSERT_TRUE(v.show_page(RefPage::Delete));
  v.press_ok();
  auto rows = read_journal(journal_path(env, u8("VES_DATA"), 2005));
  // The result must be good before it is dereferenced below. The entries stand in the order of the
  // actions: adding first, deleting second.
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_TRUE((*rows)[0].text.startsWith(u8("New Reference "))) << (*rows)[0].text.toStdString();
  EXPECT_TRUE((*rows)[0].text.endsWith(u8(": IVANOV"))) << (*rows)[0].text.toStdString();
  EXPECT_TRUE((*rows)[1].text.startsWith(u8("Delete Reference ")));
  EXPECT_TRUE((*rows)[1].text.endsWith(u8(": IVANOV")));
  EXPECT_EQ((*rows)[1].user_code, u8("0007"));
}

}  // namespace
}  // namespace ism::test
