// The lookup field's decisions: checking a typed name, the picker's result and the focus,
// and what is stored where.
#include <gtest/gtest.h>

#include <QMap>

#include "references/LookupConfig.h"
#include "references/LookupRules.h"

namespace ism {
namespace {

// Checks the lookup field's rules as plain function calls, with a lambda standing in for the users
// table. A typed name goes through lookup_check, a picker's return value through
// lookup_call_result, and both give a LookupValue with code and name. lookup_store then decides
// from old and new values what is written to fields or variables, and lookup_moves_on whether the
// focus advances. The last test covers the configuration that a lookup code selects.
QString u(const char* t) { return QString::fromUtf8(t); }

// Users by name (as stored, upper case).
NameToCode users() {
  // The match is exact, case included, and a miss gives four blanks, the blank code at this code
  // width. One stored name is upper case and one mixed, so that the effect of isuppername shows in
  // both directions.
  return [](const QString& name) {
    static const QMap<QString, QString> rows{{u("IVANOV"), u("0001")}, {u("Petrov"), u("0002")}};
    return rows.value(name, u("    "));
  };
}

struct CheckCase {
  const char* box;
  bool isuppername;
  bool doselect;
  bool ok;
  const char* code;
  const char* name;
};
class LookupCheck : public ::testing::TestWithParam<CheckCase> {};
TEST_P(LookupCheck, TypedNameIsLookedUp) {
  const CheckCase& c = GetParam();
  // The 4 is the code width, which also fixes how many blanks a failed check returns as the code.
  const LookupValue v = lookup_check(u(c.box), c.isuppername, c.doselect, 4, users());
  EXPECT_EQ(v.ok, c.ok);
  EXPECT_EQ(v.code, u(c.code));
  EXPECT_EQ(v.name, u(c.name));
}
// With isuppername the text is raised before the search, so "ivanov" is found but "Petrov" is
// missed as "PETROV". An empty box passes as a blank code unless doselect demands a choice; a box
// of blanks comes back as an empty name.
INSTANTIATE_TEST_SUITE_P(
    Names, LookupCheck,
    ::testing::Values(CheckCase{"ivanov", true, false, true, "0001", "IVANOV"},
                      CheckCase{"ivanov", false, false, false, "    ", "ivanov"},
                      CheckCase{"Petrov", false, false, true, "0002", "Petrov"},
                      CheckCase{"Petrov", true, false, false, "    ", "PETROV"},
                      CheckCase{"SIDOROV", true, false, false, "    ", "SIDOROV"},
                      CheckCase{"", true, false, true, "    ", ""},
                      CheckCase{"  ", true, true, false, "    ", ""}));

TEST(LookupCall, ResultIsSplitAtTheCodeWidth) {
  // A text result is code and name run together: the first 4 characters of "0001IVANOV" are the
  // code and the rest is the name.
  const LookupValue picked = lookup_call_result(QVariant(u("0001IVANOV")), 4);
  EXPECT_EQ(picked.code, u("0001"));
  EXPECT_EQ(picked.name, u("IVANOV"));
  EXPECT_TRUE(picked.move_on);

  // For departments the name serves as its own code, so the result is 40 characters and both
  // halves keep their padding.
  const QString ship = u("ALFA").leftJustified(20);
  const LookupValue dept = lookup_call_result(QVariant(ship + ship), 20);
  EXPECT_EQ(dept.code, ship);
  EXPECT_EQ(dept.name, ship);

  // Cancelled with an empty or unknown box: code and box cleared, focus back.
  const LookupValue cancelled = lookup_call_result(QVariant(QString()), 4);
  EXPECT_EQ(cancelled.code, u("    "));
  EXPECT_TRUE(cancelled.name.isEmpty());
  EXPECT_FALSE(cancelled.move_on);

  // A numeric result is not split: 12.0 becomes the code "12". Zero is the numeric form of
  // "nothing chosen" and does not move on.
  const LookupValue number = lookup_call_result(QVariant(12.0), 4);
  EXPECT_EQ(number.code, u("12"));
  EXPECT_TRUE(number.move_on);
  EXPECT_FALSE(lookup_call_result(QVariant(0.0), 4).move_on);
  EXPECT_EQ(lookup_start_name(u("ivanov"), true), u("IVANOV"));
  EXPECT_EQ(lookup_start_name(u("ivanov"), false), u("ivanov"));
}

struct StoreCase {
  LookupTarget code_target, name_target;
  const char *old_code, *old_name, *new_code, *new_name;
  bool docheck;
  bool store, code_field, name_field, code_var, name_var, changed;
};
class LookupStoring : public ::testing::TestWithParam<StoreCase> {};
TEST_P(LookupStoring, ByTargetKinds) {
  const StoreCase& c = GetParam();
  // Old values come before new ones, code before name; all four are strings, so a swapped pair
  // would still compile.
  const LookupStore s = lookup_store(c.code_target, c.name_target, u(c.old_code), u(c.old_name),
                                     u(c.new_code), u(c.new_name), c.docheck);
  EXPECT_EQ(s.store, c.store);
  EXPECT_EQ(s.write_code_field, c.code_field);
  EXPECT_EQ(s.write_name_field, c.name_field);
  EXPECT_EQ(s.code_to_variable, c.code_var);
  EXPECT_EQ(s.name_to_variable, c.name_var);
  EXPECT_EQ(s.changed, c.changed);
}
constexpr auto F = LookupTarget::Field;
constexpr auto V = LookupTarget::Variable;
// Two field targets are written as a pair as soon as either value differs. Variables are set
// whenever storing happens, even with an unchanged code. A name that differs counts as a change
// only when its target is a field: F,V and V,V with the same code report no change, V,F does.
INSTANTIATE_TEST_SUITE_P(
    Targets, LookupStoring,
    ::testing::Values(
        StoreCase{F, F, "0001", "A", "0001", "A", true, true, false, false, false, false, false},
        StoreCase{F, F, "0001", "A", "0001", "B", true, true, true, true, false, false, true},
        StoreCase{F, V, "0001", "A", "0002", "B", true, true, true, false, false, true, true},
        StoreCase{F, V, "0001", "A", "0001", "B", true, true, false, false, false, true, false},
        StoreCase{V, F, "0001", "A", "0001", "B", true, true, false, true, true, false, true},
        StoreCase{V, V, "0001", "A", "0002", "B", true, true, false, false, true, true, true},
        StoreCase{V, V, "0001", "A", "0001", "B", true, true, false, false, true, true, false},
        // With docheck off an unknown name (blank code) stores nothing.
        StoreCase{V, V, "0001", "A", "    ", "X", false, false, false, false, false, false,
                  false}));

TEST(LookupFocus, MovesOnAfterAGoodCheckLeftWithEnterOrDown) {
  EXPECT_TRUE(lookup_moves_on(true, Qt::Key_Return));
  EXPECT_TRUE(lookup_moves_on(true, Qt::Key_Down));
  // Tab does not trigger the move even after a good check, and a failed check holds the focus even
  // on Return.
  EXPECT_FALSE(lookup_moves_on(true, Qt::Key_Tab));
  EXPECT_FALSE(lookup_moves_on(false, Qt::Key_Return));
}

TEST(LookupConfig, FourBooksAndANoticeForOthers) {
  // The lower-case spelling shows that the code is matched without regard to case.
  const auto ship = ref_call_case_nkl(u("v_nship"));
  ASSERT_TRUE(ship);
  EXPECT_EQ(ship->bd_kls, u("VESSEL"));
  EXPECT_EQ(ship->ali_kls, u("SHIPFILE"));
  const auto users = ref_call_case_nkl(u("V_NJUR"));
  ASSERT_TRUE(users);
  EXPECT_EQ(users->ali_kls, u("USERLIST"));
  EXPECT_EQ(users->ordn_kls, u("us_name"));
  EXPECT_EQ(users->kls_code, u("us_code"));
  // V_NPOSIT is a valid book for view_kls_case_nkl, but it has no lookup configuration here, so
  // the two sets of codes must not be assumed equal.
  EXPECT_FALSE(ref_call_case_nkl(u("V_NPOSIT")));
  EXPECT_EQ(unknown_lookup_notice(u("V_NPOSIT")),
            u("<ref_call.init> ERROR!! reference id not founded! V_NPOSIT"));
}

}  // namespace
}  // namespace ism
