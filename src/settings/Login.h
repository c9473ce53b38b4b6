// Identifying the user at start: the user named on the command line is looked up in the user
// list, the rights level is read back from its stored form and the password is asked with
// passwu. The user list and the password dialog are behind small interfaces so that the rule
// is tested without tables or windows.
//
// Stored form of a user (user list fields):
//   user3, user1  the two 14-digit numbers of uspass(password padded to 10)
//   user2         user3 - level * kRightsMultiplier
// The level read back is (user3 - user2) / kRightsMultiplier when that is a whole number 1..7.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace ism {

// The one rights-level multiplier of the installation: the user editor writes levels with it
// and the login reads them back with it.
inline constexpr qint64 kRightsMultiplier = 1000;

// One row of the user list as the login needs it.
struct UserEntry {
  QString us_name;
  QString us_code;
  double user1 = 0;
  double user2 = 0;
  double user3 = 0;
};

// The user list: USERLIST in the references directory.
class UserList {
 public:
  virtual ~UserList() = default;
  // The row whose us_name equals name (trimmed, upper case); nullopt when there is none.
  // An unreadable list is reported through ok = false.
  virtual std::optional<UserEntry> find(const QString& name, bool& ok) = 0;
};

// The rights level of a row, 1..7, or 0 when the stored numbers give no valid level.
int rights_level(const UserEntry& user);
// user2 for a row whose password numbers are set, at level (the user editor's side).
double rights_field(double user3, int level);

// user3 and user1 as the 28-character text of uspass (two right-aligned 14-digit fields).
QString stored_password(const UserEntry& user);

struct LoginOutcome {
  enum class Kind { Granted, UnknownUser, NoRights, NoPassword, WrongPassword, ListUnreadable };
  Kind kind = Kind::WrongPassword;
  QString user_code;
  int user_rht = 0;
  // What the user is told when refused (empty for a wrong password: the dialog has said so).
  QString message;

  bool granted() const { return kind == Kind::Granted; }
};

// passwu(stored 28-character form, user name): true when refused.
using PasswuFn = std::function<bool(const QString& stored, const QString& name)>;

// Looks up user_name, reads its level and asks its password. blank_password is the stored form
// of a user without a password (uspass of ten blanks): such a user cannot log in, since the
// password dialog never matches it.
LoginOutcome login_user(UserList& users, const QString& user_name, const QString& blank_password,
                        const PasswuFn& passwu);

}  // namespace ism
