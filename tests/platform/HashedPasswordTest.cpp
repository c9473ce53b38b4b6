/*
 * Checks that passwords are hashed with a salt, compared in one canonical form, and upgraded from
 * plain text when stored.
 */
#include <gtest/gtest.h>

#include "platform/HashedPassword.h"

namespace ism {
namespace {

TEST(HashedPassword, HashIsSaltedAndMatchesOnlyTheCanonicalText) {
  // Both spellings have the same canonical text, as the cases below show, so the two hashes differ
  // only through the salt.
  const QString h1 = password_hash("secret");
  const QString h2 = password_hash("SECRET");
  ASSERT_TRUE(password_looks_hashed(h1));
  EXPECT_NE(h1, h2);  // salted
  EXPECT_FALSE(h1.contains("SECRET", Qt::CaseInsensitive));
  struct Case {
    const char* typed;
    bool match;
  } cases[] = {{"SECRET", true}, {"secret", true},   {"SECRET    ", true}, {"SECRET  ", true},
               {"SECRE", false}, {"SECRETS", false}, {" SECRET", false},   {"", false}};
  // Letter case and trailing blanks are ignored, but a leading blank counts.
  for (const Case& c : cases) {
    EXPECT_EQ(password_verify(h1, c.typed), c.match) << c.typed;
    EXPECT_EQ(HashedPassword::from_stored(h1).verify(c.typed), c.match) << c.typed;
  }
}

TEST(HashedPassword, PlainValueOfAnOlderFileVerifiesAndIsStoredHashed) {
  const HashedPassword old = HashedPassword::from_stored("ADMIN");
  EXPECT_TRUE(old.is_plain());
  EXPECT_TRUE(old.verify("admin"));
  EXPECT_FALSE(old.verify("ADMINX"));
  const QString stored = old.stored_form();
  EXPECT_TRUE(password_looks_hashed(stored));
  EXPECT_TRUE(HashedPassword::from_stored(stored).verify("ADMIN"));
  // A fresh hash would have a new salt and differ, so equality shows the object keeps its first
  // result.
  EXPECT_EQ(old.stored_form(), stored);  // hashed once, kept
}

TEST(HashedPassword, EmptyPasswordIsStoredEmpty) {
  // A field of blanks means no password, just like an empty one.
  for (const char* text : {"", "          "}) {
    const HashedPassword p = HashedPassword::from_plain(text);
    EXPECT_TRUE(p.is_empty());
    EXPECT_EQ(p.stored_form(), QString());
    EXPECT_TRUE(HashedPassword::from_stored(text).is_empty());
  }
  EXPECT_FALSE(password_verify(QString(), "A"));
  // A recognisable prefix is not enough: a malformed hash matches nothing.
  EXPECT_FALSE(password_verify("$argon2id$garbage", "A"));
}

}  // namespace
}  // namespace ism
