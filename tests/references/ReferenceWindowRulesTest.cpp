// The reference window's key handling and pages, without a window: search by typing over a
// list of keys, and the page and button states of the four pages.
#include <gtest/gtest.h>

#include <QStringList>

#include "references/ReferencePages.h"
#include "references/TypingSearch.h"

namespace ism {
namespace {

// Feeds key presses to typing_key, which answers with an action and the text to look for. On
// Search that text goes with the old box to run_typing_search, which moves the target's row and
// returns what the box then holds. KeyList plays the grid, so the tests read the row straight from
// it. The page tests build a ReferencePages from flags, move it with show, set_check and end_edit,
// and read the resulting button and page states from controls().
QString u(const char* t) { return QString::fromUtf8(t); }

// Keys in the list's order; the current row is an index.
class KeyList : public TypingSearchTarget {
 public:
  explicit KeyList(QStringList keys) : keys_(std::move(keys)) {}
  // The first match in list order wins and the comparison is case-sensitive, so the keys here are
  // in upper case. Without a match the row stays put. An empty text is a prefix of any key and so
  // lands on row 0.
  bool find_prefix(const QString& text) override {
    for (int i = 0; i < keys_.size(); ++i)
      if (keys_[i].startsWith(text)) {
        row = i;
        return true;
      }
    return false;
  }
  int row = 0;

 private:
  QStringList keys_;
};

// Types characters into the grid and returns the search box afterwards.
QString type(KeyList& list, QString box, const QString& chars) {
  // The key code is 0 for each character, so the text alone has to decide. The box carries over
  // from one character to the next, and a refused one leaves it as it was.
  for (QChar c : chars) {
    const TypingDecision d = typing_key(0, Qt::NoModifier, QString(c), box);
    if (d.action == TypingAction::Search) box = run_typing_search(list, box, d.text);
  }
  return box;
}

TEST(TypingSearch, FindsByPrefixOfTheOrderKey) {
  // Factors ordered by area then factor number, each two characters with trailing blanks.
  KeyList factors({u("1 1 "), u("1 2 "), u("1 12"), u("12 1"), u("12 3"), u("2 1 ")});
  // "1" stops at row 0. "12" then passes rows 0 to 2, whose second character is a blank, and stops
  // at "12 1".
  EXPECT_EQ(type(factors, u(""), u("12")), u("12"));
  EXPECT_EQ(factors.row, 3);  // the first factor of area 12, not factor 2 of area 1
}

TEST(TypingSearch, NoMatchKeepsRowAndText) {
  KeyList names({u("ALFA"), u("BRAVO"), u("BRAVO2")});
  EXPECT_EQ(type(names, u(""), u("br")), u("BR"));  // lower case searches in upper case
  EXPECT_EQ(names.row, 1);
  // "BRX" starts no key, so the old box comes back instead of the longer text.
  EXPECT_EQ(type(names, u("BR"), u("x")), u("BR"));
  EXPECT_EQ(names.row, 1);
}

TEST(TypingSearch, BackspaceToEmptyGoesToTheFirstRow) {
  KeyList names({u("ALFA"), u("BRAVO")});
  // Starts away from row 0, so that the jump to the first row shows.
  names.row = 1;
  const TypingDecision d = typing_key(kBackspaceCode, Qt::NoModifier, {}, u("B"));
  ASSERT_EQ(d.action, TypingAction::Search);
  EXPECT_EQ(d.text, u(""));
  EXPECT_EQ(run_typing_search(names, u("B"), d.text), u(""));
  EXPECT_EQ(names.row, 0);
  // Trailing blanks go before the last character does: "BRA " becomes "BRA", then "BR". Cutting
  // first would only remove the blank.
  EXPECT_EQ(typing_key(Qt::Key_Backspace, Qt::NoModifier, {}, u("BRA ")).text, u("BR"));
}

struct KeyCase {
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
  TypingAction action;
};
class TypingKeys : public ::testing::TestWithParam<KeyCase> {};
TEST_P(TypingKeys, Decision) {
  const KeyCase& c = GetParam();
  // The box is "AB" in each case and only the action is compared; the resulting text is checked in
  // the tests around this one.
  EXPECT_EQ(typing_key(c.key, c.modifiers, u(c.text), u("AB")).action, c.action);
}
// The same letter searches when plain but is left to Default with Shift, Ctrl or Alt, while the
// keypad modifier on Enter still presses OK.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypingKeys,
    ::testing::Values(KeyCase{Qt::Key_A, Qt::ShiftModifier, "A", TypingAction::Default},
                      KeyCase{Qt::Key_A, Qt::ControlModifier, "a", TypingAction::Default},
                      KeyCase{Qt::Key_A, Qt::AltModifier, "a", TypingAction::Default},
                      KeyCase{Qt::Key_A, Qt::NoModifier, "a", TypingAction::Search},
                      KeyCase{Qt::Key_5, Qt::NoModifier, "5", TypingAction::Search},
                      KeyCase{Qt::Key_Period, Qt::NoModifier, ".", TypingAction::Search},
                      KeyCase{0, Qt::NoModifier, "ж", TypingAction::Search},
                      KeyCase{Qt::Key_Minus, Qt::NoModifier, "-", TypingAction::Consume},
                      KeyCase{Qt::Key_Space, Qt::NoModifier, " ", TypingAction::Consume},
                      KeyCase{Qt::Key_F5, Qt::NoModifier, "", TypingAction::Consume},
                      KeyCase{Qt::Key_Return, Qt::NoModifier, "\r", TypingAction::PressOk},
                      KeyCase{Qt::Key_Enter, Qt::KeypadModifier, "\r", TypingAction::PressOk},
                      KeyCase{Qt::Key_Home, Qt::NoModifier, "", TypingAction::Navigate},
                      KeyCase{Qt::Key_PageDown, Qt::NoModifier, "", TypingAction::Navigate}));

TEST(TypingSearch, AppendsToTheTrimmedUpperCasedBox) {
  // " a " is trimmed to "a", "b" is added, and the whole is put in upper case.
  const TypingDecision d = typing_key(Qt::Key_B, Qt::NoModifier, u("b"), u(" a "));
  EXPECT_EQ(d.text, u("AB"));
  EXPECT_EQ(typing_key(0, Qt::NoModifier, u("ж"), u("")).text, u("Ж"));
}

TEST(ReferencePages, ListPageFollowsShowAndMustChoose) {
  ReferencePages browse(true, true, false, /*only_show=*/true, false);
  EXPECT_FALSE(browse.controls().ok_enabled);
  EXPECT_TRUE(browse.controls().cancel_enabled);
  EXPECT_EQ(browse.controls().ok_caption, u("&ДА"));
  EXPECT_EQ(browse.controls().ok_picture, u("OK_but.bmp"));

  // With the first three flags false only the list, entry 0, is enabled, and show refuses Edit and
  // Delete by returning false.
  ReferencePages pick(false, false, false, false, /*doselect=*/true);
  EXPECT_TRUE(pick.controls().ok_enabled);
  EXPECT_FALSE(pick.controls().cancel_enabled);
  EXPECT_EQ(pick.controls().page_enabled, (std::array<bool, 4>{true, false, false, false}));
  EXPECT_FALSE(pick.show(RefPage::Edit));
  EXPECT_FALSE(pick.show(RefPage::Delete));
}

TEST(ReferencePages, OneEditAtATimeAndBackToTheList) {
  ReferencePages p(true, true, true, false, false);
  ASSERT_TRUE(p.show(RefPage::Add));
  EXPECT_FALSE(p.controls().list_mode);
  EXPECT_FALSE(p.controls().ok_enabled);  // until the page may be saved
  EXPECT_EQ(p.controls().ok_caption, u("&СОХРАНИТЬ"));
  // Entry 2 is the Add page itself. While it is open the others are closed, even the list, so
  // end_edit is the way back.
  EXPECT_EQ(p.controls().page_enabled, (std::array<bool, 4>{false, false, true, false}));
  EXPECT_FALSE(p.show(RefPage::Edit));
  EXPECT_FALSE(p.show(RefPage::List));
  p.set_check(true);
  EXPECT_TRUE(p.controls().ok_enabled);
  p.end_edit();
  EXPECT_EQ(p.page(), RefPage::List);
  EXPECT_EQ(p.controls().page_enabled, (std::array<bool, 4>{true, true, true, true}));

  ASSERT_TRUE(p.show(RefPage::Edit));
  // OK is enabled here without a further set_check, whereas Add opened with it disabled.
  EXPECT_TRUE(p.controls().ok_enabled);
  EXPECT_EQ(p.controls().cancel_picture, u("svnt_but.bmp"));
  p.end_edit();

  ASSERT_TRUE(p.show(RefPage::Delete));
  // Delete works on the list, so list_mode stays true, and Edit can follow below without an
  // end_edit between.
  EXPECT_TRUE(p.controls().list_mode);
  EXPECT_EQ(p.controls().ok_caption, u("&УДАЛИТЬ"));
  EXPECT_EQ(p.controls().ok_picture, u("DEL_but.bmp"));
  EXPECT_TRUE(p.show(RefPage::Edit));  // the Delete page is no edit
}

}  // namespace
}  // namespace ism
