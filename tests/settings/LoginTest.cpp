/*
 * Tests signing in, from the stored form of a password up to the outcome of login_user. A stored
 * password is the text made by uspass, kept in a user entry as two numbers, user3 and user1, while
 * the rights level lies in the distance between user3 and user2. login_user looks the name up in a
 * UserList and leaves the password prompt to a callback, which the tests replace by a direct
 * comparison. The last part covers the guard passwords held in Globals and the prompt captions.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "app/LoginPassword.h"
#include "settings/CommonProcedures.h"
#include "settings/Globals.h"
#include "settings/Login.h"

namespace ism {
namespace {

// A user list in memory; rows are made the way the user editor stores them.
class FakeUserList final : public UserList {
 public:
  void add(const QString& name, const QString& code, const QString& password, int level) {
    // Padding to ten places comes before uspass because passwu_matches compares the padded form;
    // an empty password becomes ten blanks.
    const QString stored = uspass(password.leftJustified(10, QLatin1Char(' ')));
    // The first 14 characters become user3 and the next 14 user1. A number of 14 digits is below
    // 2^53, so a double holds it exactly.
    UserEntry u{name, code, stored.mid(14, 14).trimmed().toDouble(), 0,
                stored.left(14).trimmed().toDouble()};
    // Needs user3 already set, since the level is stored relative to it.
    u.user2 = rights_field(u.user3, level);
    rows_.insert(name, u);
  }
  std::optional<UserEntry> find(const QString& name, bool& ok) override {
    // Separates a list that cannot be read (ok is false) from a name that is not in it (ok is
    // true, no entry).
    ok = readable;
    if (!ok || !rows_.contains(name)) return std::nullopt;
    return rows_.value(name);
  }
  bool readable = true;

 private:
  QMap<QString, UserEntry> rows_;
};

TEST(LoginRightsTest, LevelIsReadBackThroughTheMultiplier) {
  for (int level = 1; level <= 7; ++level) {
    UserEntry u;
    u.user3 = 12345678901234.0;
    u.user2 = rights_field(u.user3, level);
    EXPECT_EQ(rights_level(u), level);
  }
  // A level counts whole steps of kRightsMultiplier from user2 up to user3. Eight steps, half a
  // step and no step at all must each read as 0, not as the nearest level.
  UserEntry bad;
  bad.user3 = 12345678901234.0;
  bad.user2 = bad.user3 - 8 * kRightsMultiplier;  // no such level
  EXPECT_EQ(rights_level(bad), 0);
  bad.user2 = bad.user3 - kRightsMultiplier / 2;  // not a whole level
  EXPECT_EQ(rights_level(bad), 0);
  bad.user2 = bad.user3;
  EXPECT_EQ(rights_level(bad), 0);
}

TEST(LoginRightsTest, StoredPasswordIsTwoRightAlignedFields) {
  UserEntry u;
  u.user3 = 12345678901234.0;
  u.user1 = 42.0;
  // Each field is 14 wide: 42 takes two places, so 12 blanks stand before it and the whole text
  // has 28 characters.
  EXPECT_EQ(stored_password(u), QStringLiteral("12345678901234") + QString(12, ' ') + "42");
}

class LoginUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    users_.add("IVANOV", "U001", "SECRET", 3);
    users_.add("NOPASS", "U002", "", 7);
  }
  LoginOutcome login(const QString& name, const QString& typed) {
    // Cleared so that asked_ shows the prompts of this login alone, none if it was refused
    // earlier.
    asked_.clear();
    return login_user(users_, name, blank_user_password(),
                      [&](const QString& stored, const QString& user) {
                        asked_ << user;
                        // The callback returns true when the typed password does not match, hence
                        // the negation.
                        return !passwu_matches(stored, typed);
                      });
  }
  FakeUserList users_;
  QStringList asked_;
};

TEST_F(LoginUserTest, RightPasswordSetsCodeAndLevel) {
  // Lower case and the trailing blank must not matter; the prompt below still receives the name as
  // IVANOV.
  const LoginOutcome out = login("ivanov ", "secret");
  ASSERT_TRUE(out.granted());
  EXPECT_EQ(out.user_code, "U001");
  EXPECT_EQ(out.user_rht, 3);
  EXPECT_EQ(asked_, QStringList{"IVANOV"});
}

TEST_F(LoginUserTest, RefusalsSayWhy) {
  // One letter short, so that a mere prefix is seen to be refused.
  const LoginOutcome wrong = login("IVANOV", "SECRE");
  EXPECT_EQ(wrong.kind, LoginOutcome::Kind::WrongPassword);
  EXPECT_TRUE(wrong.message.isEmpty());

  const LoginOutcome unknown = login("PETROV", "SECRET");
  EXPECT_EQ(unknown.kind, LoginOutcome::Kind::UnknownUser);
  EXPECT_EQ(unknown.message, "User PETROV Is Not Registered ...");
  EXPECT_TRUE(asked_.isEmpty());

  // A user without a password is never matched by the dialog, so it is not asked.
  const LoginOutcome nopass = login("NOPASS", "");
  EXPECT_EQ(nopass.kind, LoginOutcome::Kind::NoPassword);
  EXPECT_TRUE(asked_.isEmpty());

  // An unreadable list must not be reported as an unknown user, although find returns no entry in
  // both cases.
  users_.readable = false;
  EXPECT_EQ(login("IVANOV", "SECRET").kind, LoginOutcome::Kind::ListUnreadable);
}

TEST(LoginPasswordTest, UserPasswordComparesPaddedUpperCase) {
  const QString stored = uspass(QStringLiteral("ABC       "));
  EXPECT_TRUE(passwu_matches(stored, "ABC"));
  EXPECT_TRUE(passwu_matches(stored, "abc"));
  EXPECT_TRUE(passwu_matches(stored, "ABC   "));
  EXPECT_FALSE(passwu_matches(stored, "ABCD"));
  // A blank stored password matches nothing, not even blank input, so an account without one
  // cannot be entered by pressing Enter.
  EXPECT_FALSE(passwu_matches(blank_user_password(), ""));
  EXPECT_FALSE(passwu_matches(blank_user_password(), "          "));
}

TEST(LoginPasswordTest, TheInstallationsKeyDecidesAndDefaultsToTheProgramsValue) {
  // Installations without the setting keep reading the users they already have.
  const Globals fresh;
  EXPECT_EQ(uspass(QStringLiteral("ABC"), fresh.SPR_uskey.toUtf8()), uspass(QStringLiteral("ABC")));

  const QByteArray company = "Northern Shipping 2026";
  const QString stored = uspass(QStringLiteral("ABC       "), company);
  EXPECT_TRUE(passwu_matches(stored, "abc", company));
  EXPECT_FALSE(passwu_matches(stored, "abc"));  // another company's key
  EXPECT_FALSE(passwu_matches(blank_user_password(company), "", company));
}

struct GuardCase {
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  int guard;
  bool admin_set;
  bool function_set;
  bool asks;
};

class LoginGuardTest : public ::testing::TestWithParam<GuardCase> {};

// A null result means that no password is asked for. Guard 1 depends on SPR_analis, 2 on SPR_passw
// and 4 on SPR_passwe; with guard 1 and only the admin password set, nothing is asked.
TEST_P(LoginGuardTest, GuardSelectsThePasswordOrNone) {
  const GuardCase& c = GetParam();
  Globals g;
  if (c.admin_set) g.SPR_passw = HashedPassword::from_plain("ADM");
  if (c.function_set) g.SPR_analis = HashedPassword::from_plain("FUN");
  g.SPR_passwe = HashedPassword::from_plain("EXT");
  const HashedPassword* p = passw_password(g, c.guard);
  EXPECT_EQ(p != nullptr, c.asks);
}

const GuardCase kGuards[] = {
    {"no_guard", 3, true, true, false},
    {"admin_guard_empty_password", 2, false, true, false},
    {"admin_guard", 2, true, false, true},
    {"function_guard", 1, false, true, true},
    {"function_guard_empty", 1, true, false, false},
    {"extension_guard", 4, false, false, true},
    {"unknown_guard", 7, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Guards, LoginGuardTest, ::testing::ValuesIn(kGuards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoginPasswordTest, Captions) {
  EXPECT_EQ(passw_caption(1), "Enter Function Password, Please ...");
  EXPECT_EQ(passw_caption(2), "Enter Admin Password, Please ...");
  EXPECT_EQ(passw_caption(4), "Enter Extension Password, Please ...");
  EXPECT_EQ(passwu_caption("IVANOV  "), "Укажите, пожалуйста, пароль IVANOV ...");
}

}  // namespace
}  // namespace ism
