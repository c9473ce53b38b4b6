// The reference books' rules that need no table: configuration per code, codes and levels,
// branch directories, results and placement, the user page's rights.
#include <gtest/gtest.h>

#include "references/ReferenceCodes.h"
#include "references/ReferenceConfig.h"
#include "references/UserPageRules.h"
#include "settings/CommonProcedures.h"
#include "settings/Login.h"

namespace ism {
namespace {

// Checks the rules of the reference books as pure functions, mostly through tables of cases.
// view_kls_case_nkl turns a code and a user into a configuration with allowed pages, table, fields
// and filter; other functions shape stored codes and levels, the window's place and the value
// handed back. The user page's rules are taken in turn: who may change what, when saving is
// allowed, and how password and level are packed into numbers and read back. Nothing here opens a
// table, so the window's behaviour on real rows is left to the ReferenceView tests.
QString u(const char* t) { return QString::fromUtf8(t); }

struct PagesCase {
  const char* code;
  int user_rht;
  bool is_ship;
  bool doedit, doadd, dodel;
  const char* filter;
};

class ViewKlsPages : public ::testing::TestWithParam<PagesCase> {};

TEST_P(ViewKlsPages, PagesAndFilterFollowCodeAndUser) {
  const PagesCase& p = GetParam();
  // The 6 and 7 are the deleting level and the administrator's level, the same in all cases; a
  // case varies only the user's own rights and whether this is a ship.
  ReferenceUser user{p.user_rht, 6, 7, p.is_ship};
  const auto c = view_kls_case_nkl(u(p.code), user);
  // ASSERT and not EXPECT, because the lines below dereference the optional.
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->doedit, p.doedit);
  EXPECT_EQ(c->doadd, p.doadd);
  EXPECT_EQ(c->dodel, p.dodel);
  EXPECT_EQ(c->filter, u(p.filter));
}

// The three flags are independent. For V_NSHIP_ADM they need rights 7 and an installation that is
// not a ship. For V_NJUR editing and adding are open to level 1 too, while deleting asks for
// exactly 6, so level 7 does not include it.
INSTANTIATE_TEST_SUITE_P(
    Codes, ViewKlsPages,
    ::testing::Values(
        // The picker and the list of books show no hidden department and cannot change any.
        PagesCase{"V_NSHIP", 7, false, false, false, false, "EMPTY(sh_hide)"},
        PagesCase{"v_nship<SHOW>", 7, false, false, false, false, "EMPTY(sh_hide)"},
        // The administrator's list: all rows, changes only for the office administrator.
        PagesCase{"V_NSHIP_ADM<SHOW>", 7, false, true, true, false, ""},
        PagesCase{"V_NSHIP_ADM<SHOW>", 7, true, false, false, false, ""},
        PagesCase{"V_NSHIP_ADM", 6, false, false, false, false, ""},
        // Users: deleting is for level 6 only, not for the administrator.
        PagesCase{"V_NJUR", 6, false, true, true, true, ""},
        PagesCase{"V_NJUR", 7, false, true, true, false, ""},
        PagesCase{"V_NJUR", 1, false, true, true, false, ""},
        PagesCase{"V_NISMTYP", 1, false, true, true, false, ""},
        PagesCase{"V_NISMREM", 6, false, true, true, false, ""},
        PagesCase{"V_NPOSIT", 6, false, true, true, false, ""}));

TEST(ViewKlsConfig, TablesFieldsAndCounters) {
  const ReferenceUser user{7, 6, 7, false};
  const auto ship = view_kls_case_nkl(u("V_NSHIP_ADM<SHOW>"), user);
  ASSERT_TRUE(ship);
  // The stored code has lost its "<SHOW>" marker, so code that compares nkl can use the plain
  // name.
  EXPECT_EQ(ship->nkl, u("V_NSHIP_ADM"));
  EXPECT_EQ(ship->nam_bd, u("VESSEL"));
  EXPECT_EQ(ship->nam_alias, u("SHIPFILE"));
  EXPECT_TRUE(ship->grey_hidden);
  EXPECT_EQ(ship->caption, u("Список Подразделений"));

  const auto users = view_kls_case_nkl(u("V_NJUR"), user);
  ASSERT_TRUE(users);
  EXPECT_EQ(users->nam_alias, u("USERLIST"));  // left empty: the table name
  EXPECT_EQ(users->app_code, u("USER"));
  EXPECT_EQ(users->fld_code, u("us_code"));
  EXPECT_EQ(users->fld_name, u("us_name"));
  EXPECT_EQ(users->nam_edit, u("ed_user"));

  const auto factors = view_kls_case_nkl(u("V_NISMREM"), user);
  ASSERT_TRUE(factors);
  // Factors are ordered by area, and the area also serves as the name part of the result; the
  // factor's own code is in kod_ism.
  EXPECT_EQ(factors->ord_bd, u("kod_typ"));
  EXPECT_EQ(factors->fld_code, u("kod_ism"));
  EXPECT_EQ(factors->fld_name, u("kod_typ"));
  EXPECT_EQ(factors->typ_grid, u("grid_kls_ini"));

  const auto positions = view_kls_case_nkl(u("V_NPOSIT"), user);
  ASSERT_TRUE(positions);
  EXPECT_EQ(positions->app_code, u("POSI"));
  EXPECT_EQ(positions->ord_bd, u("NAME"));
}

TEST(ViewKlsConfig, UnknownCodeHasNoConfigurationAndANotice) {
  // A default user is enough, since an unknown or empty code is refused whatever the rights are.
  EXPECT_FALSE(view_kls_case_nkl(u("V_NFIRM"), {}));
  EXPECT_FALSE(view_kls_case_nkl(u(""), {}));
  EXPECT_EQ(unknown_reference_notice(u("V_NFIRM")),
            u("<formclas.init> ERROR!! reference id not founded! V_NFIRM"));
}

TEST(ViewKlsConfig, ShowMarkerIsRemovedAnywhereAndReported) {
  bool shown = false;
  EXPECT_EQ(strip_show_marker(u("v_njur<show>"), &shown), u("V_NJUR"));
  EXPECT_TRUE(shown);
  // The flag is still true from the call before, so this also proves that the function writes
  // false and does not just leave the variable alone.
  EXPECT_EQ(strip_show_marker(u("V_NJUR"), &shown), u("V_NJUR"));
  EXPECT_FALSE(shown);
}

TEST(GridColumns, FactorsShowAreaFactorNameAndShortDescription) {
  const QList<GridColumn> cols = grid_columns(u("V_NISMREM"));
  ASSERT_EQ(cols.size(), 4);
  EXPECT_EQ(cols[0].field, u("kod_typ"));
  EXPECT_TRUE(cols[0].header.isEmpty());
  EXPECT_EQ(cols[2].header, u("Область"));
  EXPECT_EQ(cols[3].header, u("Фактор"));
  EXPECT_EQ(cols[3].chars, 35);
  EXPECT_FALSE(cols[1].small_italic);
  EXPECT_TRUE(cols[2].small_italic);
  // An empty list means that the book has no special columns, not that it is unknown: V_NJUR is a
  // configured book.
  EXPECT_TRUE(grid_columns(u("V_NJUR")).isEmpty());
  // A line break of either kind becomes one blank, so "\r\n" does not leave two. The text is then
  // limited to the given width, here 35 of 50 characters.
  EXPECT_EQ(memo_cell_text(u("one\r\ntwo\nthree"), 35), u("one two three"));
  EXPECT_EQ(memo_cell_text(QString(50, QLatin1Char('x')), 35).size(), 35);
}

TEST(ReferenceList, FiveBooksWithIndentedCaptions) {
  const auto rows = reference_list_rows();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].caption, u("   Список ПОДРАЗДЕЛЕНИЙ"));
  EXPECT_EQ(rows[0].code, u("V_NSHIP"));
  EXPECT_EQ(rows[4].code, u("V_NPOSIT"));
  // Ties the list to the configuration: a book added to the list without a case in
  // view_kls_case_nkl fails here.
  for (const auto& r : rows) EXPECT_TRUE(view_kls_case_nkl(r.code, {}).has_value());
}

struct FactorCase {
  const char* area;
  const char* factor;
  const char* code;
};
class FactorCodes : public ::testing::TestWithParam<FactorCase> {};
// Each part fills two places and blanks turn into underscores, which keeps joined numbers apart:
// area 1 with factor 23 would be "1_23", area 12 with factor 3 is "123_".
TEST_P(FactorCodes, BlanksBecomeUnderscores) {
  EXPECT_EQ(factor_code(u(GetParam().area), u(GetParam().factor)), u(GetParam().code));
}
INSTANTIATE_TEST_SUITE_P(Codes, FactorCodes,
                         ::testing::Values(FactorCase{"1", "12", "1_12"},
                                           FactorCase{"12", "3", "123_"},
                                           FactorCase{"5 ", "3 ", "5_3_"},
                                           FactorCase{"12", "34", "1234"},
                                           FactorCase{"", "", "____"}));

// Area numbers are kept so that their text order is their numeric order: the key-area report
// and every lookup list sort on the stored text.
TEST(AreaCodes, OneDigitNumbersAreRightAlignedOtherTextKeptAsTyped) {
  // Only a lone digit is moved to the right. Any other short text keeps its place and is filled
  // with blanks behind it, and an empty area becomes two blanks.
  const std::pair<const char*, const char*> cases[] = {
      {"4", " 4"}, {" 4", " 4"}, {"4 ", " 4"}, {"12", "12"}, {"A", "A "}, {"1A", "1A"}, {"", "  "}};
  for (const auto& [typed, stored] : cases) EXPECT_EQ(area_code(u(typed)), u(stored)) << typed;
  QStringList codes;
  // Counting down gives the sort real work. A blank sorts before the digits, so " 9" precedes "10"
  // and index 9 holds "10"; without the alignment the order would be 1, 10, 11, 12, 2 and index 9
  // would hold "7".
  for (int n = 12; n >= 1; --n) codes << area_code(QString::number(n));
  codes.sort();
  EXPECT_EQ(codes.first(), u(" 1"));
  EXPECT_EQ(codes.at(9), u("10"));
}

struct LevelCase {
  const char* typed;
  const char* stored;
};
class PositionLevels : public ::testing::TestWithParam<LevelCase> {};
TEST_P(PositionLevels, ThreeDigitsWithLeadingZeros) {
  EXPECT_EQ(position_level(u(GetParam().typed)), u(GetParam().stored));
}
// Blanks on either side are dropped before the number is filled up with zeros. An empty level
// stays empty, while text that is no number becomes "000".
INSTANTIATE_TEST_SUITE_P(Levels, PositionLevels,
                         ::testing::Values(LevelCase{"7", "007"}, LevelCase{"  7", "007"},
                                           LevelCase{"42 ", "042"}, LevelCase{"123", "123"},
                                           LevelCase{"007", "007"}, LevelCase{"", ""},
                                           LevelCase{"x", "000"}));

struct BranchCase {
  const char* last;
  const char* next;
};
class BranchDirs : public ::testing::TestWithParam<BranchCase> {};
TEST_P(BranchDirs, OneMoreThanTheLast) {
  EXPECT_EQ(next_branch_dir(u(GetParam().last)), u(GetParam().next));
}
// The prefix is accepted in lower case and with a blank behind the number, and the result is
// always written in upper case with five digits. A last directory of another form, or none, starts
// the count at 1.
INSTANTIATE_TEST_SUITE_P(Dirs, BranchDirs,
                         ::testing::Values(BranchCase{"", "BR_00001"},
                                           BranchCase{"BR_00007", "BR_00008"},
                                           BranchCase{"br_00099 ", "BR_00100"},
                                           BranchCase{"VES_DATA", "BR_00001"}));

TEST(ReferenceResult, TextCodeIsFollowedByNameANumberStandsAlone) {
  // The type of the code decides the form of the result: text is joined with the name, a number is
  // returned alone and the name is dropped.
  EXPECT_EQ(reference_result(u("0001"), u("IVANOV")).toString(), u("0001IVANOV"));
  EXPECT_EQ(reference_result(QVariant(12.0), u("TWELVE")).toDouble(), 12.0);
  // The empty result has to match that type as well, so a caller that expects a number gets 0 and
  // not an empty string.
  EXPECT_EQ(empty_reference_result(false).toString(), QString());
  EXPECT_EQ(empty_reference_result(true).toDouble(), 0.0);
}

TEST(ReferencePlace, StaysOnTheScreen) {
  // The place is passed as row and then column, while QPoint takes x first: 50, 150 gives
  // QPoint(150, 50). Too far right, x is 1024 - 400 - 20 = 604; too low, y is 768 - 300 = 468.
  // Centring gives (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234.
  const QSize screen(1024, 768), window(400, 300);
  EXPECT_EQ(reference_window_place(false, 50, 150, screen, window), QPoint(150, 50));
  // Too far right: the right edge 20 points inside the screen's.
  EXPECT_EQ(reference_window_place(false, 50, 700, screen, window), QPoint(604, 50));
  // Too low: the lower edge on the screen's.
  EXPECT_EQ(reference_window_place(false, 600, 150, screen, window), QPoint(150, 468));
  // Browsing: centred.
  EXPECT_EQ(reference_window_place(true, 50, 150, screen, window), QPoint(312, 234));
  // With true the picker is shifted by 50 and 30 from the given point; with false the point is
  // ignored and the same 50 and 30 are the place itself.
  EXPECT_EQ(picker_place(true, QPoint(100, 200)), QPoint(150, 230));
  EXPECT_EQ(picker_place(false, QPoint(100, 200)), QPoint(50, 30));
}

struct AccessCase {
  int user_rht;
  const char* row;
  bool name, level, passwords;
};
class UserAccess : public ::testing::TestWithParam<AccessCase> {};
TEST_P(UserAccess, OnlyTheAdministratorChangesNamesAndLevels) {
  const AccessCase& c = GetParam();
  const UserPageAccess a = user_page_access(c.user_rht, 7, u(c.row), u("PETROV"), 8);
  EXPECT_EQ(a.name_enabled, c.name);
  EXPECT_EQ(a.level_enabled, c.level);
  EXPECT_EQ(a.passwords_visible, c.passwords);
}
// Users below the administrator see password boxes only on their own row. Padding does not matter
// in the comparison, but the whole name does: "PETROVA" starts with "PETROV" and is still someone
// else.
INSTANTIATE_TEST_SUITE_P(Rights, UserAccess,
                         ::testing::Values(AccessCase{7, "IVANOV  ", true, true, true},
                                           AccessCase{7, "PETROV  ", true, true, true},
                                           AccessCase{6, "PETROV  ", false, false, true},
                                           AccessCase{6, "IVANOV  ", false, false, false},
                                           AccessCase{1, "PETROV", false, false, true},
                                           AccessCase{1, "PETROVA ", false, false, false}));

TEST(UserPage, LevelShownAndSaveCheck) {
  // A new user starts at level 1 whatever number is passed in. For an existing row a level outside
  // the seven valid ones, such as 9, is shown as 0.
  EXPECT_EQ(user_page_level(true, 5), 1);
  EXPECT_EQ(user_page_level(false, 5), 5);
  EXPECT_EQ(user_page_level(false, 0), 0);
  EXPECT_EQ(user_page_level(false, 9), 0);
  EXPECT_TRUE(user_check_save(u("IVANOV"), 3, u("ABC"), u("ABC")));
  // Two empty passwords are equal and pass, which is how an edit leaves the password alone. Level
  // 0 is refused further down, so a row whose level was shown as 0 cannot be saved until one is
  // picked.
  EXPECT_TRUE(user_check_save(u("IVANOV"), 3, u(""), u("")));
  EXPECT_FALSE(user_check_save(u("IVANOV"), 3, u("ABC"), u("ABD")));
  EXPECT_FALSE(user_check_save(u("  "), 3, u(""), u("")));
  EXPECT_FALSE(user_check_save(u("IVANOV"), 0, u(""), u("")));
  EXPECT_EQ(rights_level_captions().size(), 7);
  // Captions count from 0 and levels from 1, so index 6 is level 7.
  EXPECT_EQ(rights_level_captions().at(6), u("Администратор"));
}

TEST(UserPage, PasswordIsEncodedOrKeptAndLevelReadsBack) {
  const StoredUserNumbers stored{12345678901234.0, 22222222222222.0, 0};
  // Editing without a typed password keeps the stored numbers; only the level changes.
  const auto kept = user_numbers(false, u(""), 4, stored);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->user3, stored.user3);
  EXPECT_EQ(kept->user1, stored.user1);
  // The level is carried in user2, so it can change while user1 and user3, which hold the
  // password, stay the same.
  UserEntry e{u("X"), u("0001"), kept->user1, kept->user2, kept->user3};
  EXPECT_EQ(rights_level(e), 4);

  // A typed password is stored as uspass encodes it.
  const auto typed = user_numbers(false, u("SECRET"), 7, stored);
  ASSERT_TRUE(typed);
  UserEntry t{u("X"), u("0001"), typed->user1, typed->user2, typed->user3};
  // The password is filled with blanks to ten characters before it is encoded, so a comparison
  // must pad it too: "SECRET" needs four.
  EXPECT_EQ(stored_password(t), uspass(u("SECRET    ")));
  EXPECT_EQ(rights_level(t), 7);

  // Adding with empty boxes stores the encoded blank password.
  const auto added = user_numbers(true, u(""), 1, {});
  ASSERT_TRUE(added);
  UserEntry a{u("X"), u("0001"), added->user1, added->user2, added->user3};
  EXPECT_EQ(stored_password(a), uspass(QString(10, QLatin1Char(' '))));
}

}  // namespace
}  // namespace ism
