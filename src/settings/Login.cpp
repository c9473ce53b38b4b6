/*
 * Decides from a user's row in the list whether that user may enter. login_user finds the row,
 * decodes the level, rebuilds the stored password text and only then calls passwu; the first check
 * that fails sets the outcome and returns. rights_field and rights_level are inverses and must use
 * the same multiplier.
 */
#include "settings/Login.h"

#include <cmath>

namespace ism {

int rights_level(const UserEntry& user) {
  const qint64 u3 = std::llround(user.user3);
  const qint64 u2 = std::llround(user.user2);
  const qint64 diff = u3 - u2;
  // With user3 5000123 and user2 4997123 the difference 3000 gives level 3; a difference of 3001
  // leaves a remainder and gives 0.
  if (diff % kRightsMultiplier != 0) return 0;
  const qint64 level = diff / kRightsMultiplier;
  return level >= 1 && level <= 7 ? static_cast<int>(level) : 0;
}

double rights_field(double user3, int level) {
  return static_cast<double>(std::llround(user3) - level * kRightsMultiplier);
}

QString stored_password(const UserEntry& user) {
  const auto field = [](double v) {
    // 123 becomes eleven blanks and the three digits.
    return QString::number(std::llround(v)).rightJustified(14, QLatin1Char(' '));
  };
  return field(user.user3) + field(user.user1);
}

LoginOutcome login_user(UserList& users, const QString& user_name, const QString& blank_password,
                        const PasswuFn& passwu) {
  LoginOutcome out;
  const QString name = user_name.trimmed().toUpper();
  bool ok = true;
  const std::optional<UserEntry> user = users.find(name, ok);
  if (!ok) {
    out.kind = LoginOutcome::Kind::ListUnreadable;
    out.message = QStringLiteral("The User List Can't Be Read ...");
    return out;
  }
  if (!user) {
    out.kind = LoginOutcome::Kind::UnknownUser;
    out.message = QStringLiteral("User %1 Is Not Registered ...").arg(name);
    return out;
  }
  const int level = rights_level(*user);
  if (level == 0) {
    out.kind = LoginOutcome::Kind::NoRights;
    out.message = QStringLiteral("User %1 Has No Access Rights ...").arg(name);
    return out;
  }
  const QString stored = stored_password(*user);
  // Compared before the dialog, so passwu is not called for such a row.
  if (stored == blank_password) {
    out.kind = LoginOutcome::Kind::NoPassword;
    out.message =
        QStringLiteral("User %1 Has No Password. Ask The Administrator To Set One ...").arg(name);
    return out;
  }
  if (passwu(stored, name)) {
    out.kind = LoginOutcome::Kind::WrongPassword;
    return out;
  }
  out.kind = LoginOutcome::Kind::Granted;
  out.user_code = user->us_code;
  out.user_rht = level;
  return out;
}

}  // namespace ism
