// The reference window and its edit pages on the screen: typing in the grid moves the row and
// fills the search box, the pages switch the controls, the user page hides another user's
// password boxes, and the lookup field checks a typed name. ISM_REF_SHOTS=DIR saves a picture
// of each page there.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include "references/RefFixture.h"
#include "references/ui/EdKls.h"
#include "references/ui/RefCall.h"
#include "references/ui/ViewKls.h"

namespace ism::test {
namespace {

class RefWindowsTest : public RefFixture {
 protected:
  // Sends the key press synchronously, so its effects can be checked on the next line. The event
  // may live on the stack, because sendEvent does not take ownership of it.
  void key(QWidget* w, int k, const QString& text, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, m, text);
    QApplication::sendEvent(w, &press);
  }
  // Without the variable it returns before show, so an ordinary run leaves the windows hidden.
  // That is why the tests ask isVisibleTo the window rather than isVisible.
  void shot(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("ISM_REF_SHOTS");
    if (dir.isEmpty()) return;
    w.show();
    // Lets the pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    w.grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
  }
};

TEST_F(RefWindowsTest, TypingInTheGridFindsTheRowAndShowsTheSearchText) {
  add_ship("ALFA", "BR_00001");
  add_ship("BRAVO", "BR_00002");
  ViewKls w(g, prompter, clock, u8("V_NSHIP"), 50, 150, QString(), false);
  ASSERT_TRUE(w.opened());
  key(w.grid(), Qt::Key_B, u8("b"));
  // The typed letter is small, but the search box shows a capital. BRAVO is the second row, so the
  // current index becomes 1.
  EXPECT_EQ(w.ref_find()->text(), u8("B"));
  EXPECT_EQ(w.grid()->currentIndex().row(), 1);
  EXPECT_EQ(w.ok_button()->text(), u8("&ДА"));
  EXPECT_FALSE(w.page_frame()->isTabEnabled(1));  // no Edit page in the picker
  key(w.grid(), Qt::Key_Return, u8("\r"));
  EXPECT_EQ(w.result(), QDialog::Accepted);
  // The result is two fields of 20 characters in a row, here both the name: BRAVO and 15 blanks,
  // twice, 40 characters in all.
  EXPECT_EQ(w.view().ret_ot().toString(), u8("BRAVO").leftJustified(20).repeated(2));
}

TEST_F(RefWindowsTest, EditPagesShowTheirBoxes) {
  add_ship("ALFA", "BR_00001");
  add_rows(u8("USERLIST"), {{{"us_name", u8("ADMIN")}, {"us_code", u8("0001")}},
                            {{"us_name", u8("IVANOV")}, {"us_code", u8("0002")}}});
  add_rows(u8("ISM_TYP"), {{{"kod_typ", u8("1")}, {"name_typ", u8("Цели и требования")}}});
  // The key is made of the two codes, each filled to two characters with an underscore: 1 and 2
  // give 1_2_.
  add_rows(u8("ISM_REM"), {{{"kod_typ", u8("1")},
                            {"name_ism", u8("2")},
                            {"kod_ism", u8("1_2_")},
                            {"name_typ", u8("Цели и требования")},
                            {"note_ism", u8("Описание")}}});
  add_rows(u8("POSITION"),
           {{{"name", u8("Master")}, {"namer", u8("Капитан")}, {"numb", u8("001")}}});
  for (const char* code : {"V_NSHIP_ADM", "V_NJUR", "V_NISMTYP", "V_NISMREM", "V_NPOSIT"}) {
    ViewKls w(g, prompter, clock, u8(code), 50, 150, QString(), false);
    ASSERT_TRUE(w.opened()) << code;
    shot(w, code);
    // This calls the signal directly, which does not turn the page by itself; index 1 afterwards
    // shows that the window's own handler did it.
    w.page_frame()->tabBarClicked(1);
    EXPECT_EQ(w.page_frame()->currentIndex(), 1) << code;
    EXPECT_EQ(w.ok_button()->text(), u8("&СОХРАНИТЬ")) << code;
    // The list tab is locked while a row is being edited, so the way back taken below is the
    // cancel button.
    EXPECT_FALSE(w.page_frame()->isTabEnabled(0)) << code;
    ASSERT_NE(w.ref_edit1(), nullptr) << code;
    EXPECT_TRUE(w.ref_edit1()->isVisibleTo(&w)) << code;
    shot(w, (std::string(code) + "_edit").c_str());
    w.cancel_button()->click();
    EXPECT_EQ(w.page_frame()->currentIndex(), 0) << code;
  }
}

TEST_F(RefWindowsTest, UserPageHidesAnotherUsersPasswordFromANonAdministrator) {
  add_rows(u8("USERLIST"), {{{"us_name", u8("IVANOV")}, {"us_code", u8("0001")}}});
  // The signed-in name differs from the only user in the list, so the page opens on somebody
  // else's record.
  g.user_name = u8("PETROV");
  g.user_rht = 3;
  ViewKls w(g, prompter, clock, u8("V_NJUR"), 50, 150, QString(), false);
  w.page_frame()->tabBarClicked(1);
  auto* password = w.findChild<QLineEdit*>(u8("password"));
  auto* level = w.findChild<QComboBox*>(u8("level"));
  // findChild gives null when no child has that object name and type, so both pointers are checked
  // before use.
  ASSERT_TRUE(password && level);
  EXPECT_FALSE(password->isVisibleTo(&w));
  EXPECT_FALSE(level->isEnabled());
}

TEST_F(RefWindowsTest, LookupFieldChecksATypedNameAndClearsAnUnknownOne) {
  add_ship("ALFA", "BR_00001", /*hidden=*/true);
  QWidget host;
  auto* field = new RefCall(env, u8("V_NSHIP"), &host);
  QString mves;
  LookupField& f = field->field();
  f.len_code = 20;
  // The field reaches its target through these two functions, so mves shows exactly what the field
  // stored.
  f.code_target.get = [&] { return mves; };
  f.code_target.set = [&](const QString& v) { mves = v; };
  field->ref_name()->setText(u8("alfa"));
  EXPECT_TRUE(field->storclas(u8("CHECK")));  // a hidden department is accepted by typing
  // The small letters typed are matched to ALFA, and the code is filled with blanks to len_code: 4
  // letters and 16 blanks.
  EXPECT_EQ(mves, u8("ALFA").leftJustified(20));
  EXPECT_EQ(field->ref_name()->text(), u8("ALFA"));
  field->ref_name()->setText(u8("ZULU"));
  // box_left is called directly on the field here, so the typed text is first copied into its box
  // by hand.
  f.box = field->ref_name()->text();
  // An unknown name gives false and empties both the box and the target, so the ALFA stored before
  // cannot stay behind a wrong name.
  EXPECT_FALSE(f.box_left());
  EXPECT_TRUE(mves.trimmed().isEmpty());
  EXPECT_TRUE(f.box.isEmpty());
  EXPECT_EQ(field->ref_comm()->toolTip(), u8("Call Reference "));
}

}  // namespace
}  // namespace ism::test
