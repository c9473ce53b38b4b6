/*
 * Checks that TableUserList finds users in a USERLIST table and recovers their rights level from
 * its numeric fields. The helper writes the table with the same uspass() and rights_field() the
 * settings code provides, and the test then searches it by name. The flag passed to find() tells
 * whether the table could be read, apart from whether the user was found.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/LoginUserList.h"
#include "settings/CommonProcedures.h"
#include "xbase/Table.h"

namespace ism {
namespace {

using xbase::FieldType;

// USERLIST as the user editor writes it: the password's two numbers and the level field.
void write_user_list(const QString& dir) {
  const std::string path = (dir + "/USERLIST.DBF").toStdString();
  ASSERT_TRUE(xbase::Table::create(path, {{"us_name", FieldType::Character, 20},
                                          {"us_code", FieldType::Character, 4},
                                          {"user1", FieldType::Numeric, 14},
                                          {"user2", FieldType::Numeric, 14},
                                          {"user3", FieldType::Numeric, 14}})
                  .ok());
  auto t = xbase::Table::open(path);
  ASSERT_TRUE(t.ok());
  const auto add = [&](const char* name, const char* code, const char* pw, int level,
                       bool deleted) {
    // The password is padded to ten characters before it is converted. The result is split at
    // character 14: the first part goes to user3 and the rest to user1.
    const QString stored = uspass(QString::fromLatin1(pw).leftJustified(10, ' '));
    const double u3 = stored.left(14).trimmed().toDouble();
    ASSERT_TRUE((*t)->append_blank().ok());
    ASSERT_TRUE((*t)->replace(0, std::string(name)).ok());
    ASSERT_TRUE((*t)->replace(1, std::string(code)).ok());
    ASSERT_TRUE((*t)->replace(2, stored.mid(14).trimmed().toDouble()).ok());
    // user2 combines the level with the number in user3, so the level can be recovered only when
    // both fields come from the same row.
    ASSERT_TRUE((*t)->replace(3, rights_field(u3, level)).ok());
    ASSERT_TRUE((*t)->replace(4, u3).ok());
    if (deleted) {
      ASSERT_TRUE((*t)->set_deleted(true).ok());
    }
    ASSERT_TRUE((*t)->flush().ok());
  };
  // The deleted row comes first, so a search has to pass over it to reach the live ones.
  add("GONE", "0009", "PW", 7, true);
  add("RADA", "0001", "ADMIN", 7, false);
  add("IVANOV", "0002", "SECRET", 2, false);
}

TEST(LoginUserListTest, FindsUsersOfTheTableWithTheirLevels) {
  QTemporaryDir tmp;
  write_user_list(tmp.path());
  TableUserList users(tmp.path() + "/   ");  // a padded setting
  bool ok = false;
  // Stored as IVANOV: the search ignores case and the padding of the name field.
  const auto ivanov = users.find("ivanov", ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(ivanov.has_value());
  EXPECT_EQ(ivanov->us_code, "0002");
  EXPECT_EQ(rights_level(*ivanov), 2);
  // An unknown name is a normal answer, so ok stays true; the missing table further down sets it
  // to false.
  EXPECT_FALSE(users.find("PETROV", ok).has_value());
  EXPECT_TRUE(ok);
  EXPECT_FALSE(users.find("GONE", ok).has_value());  // deleted rows do not count

  TableUserList missing(tmp.path() + "/nowhere");
  EXPECT_FALSE(missing.find("RADA", ok).has_value());
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace ism
