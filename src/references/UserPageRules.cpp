/*
 * Holds the user page's decisions as functions without state, which UserEditPage calls with the
 * row's values. user_page_level and user_check_save share the range 1 to 7, and user_numbers turns
 * accepted input into the values to store.
 */
#include "references/UserPageRules.h"

#include "settings/CommonProcedures.h"
#include "settings/Login.h"

namespace ism {

QStringList rights_level_captions() {
  return {QString::fromUtf8("Только чтение"),
          QString::fromUtf8("Чтение, создание документов"),
          QString::fromUtf8("Чтение, создание, изменение документов"),
          QString::fromUtf8("Чтение, создание, изменение, удаление документов"),
          QString::fromUtf8("Изменение шаблонов документов"),
          QString::fromUtf8("DavaruVUDUVEV"),
          QString::fromUtf8("Администратор")};
}

UserPageAccess user_page_access(int user_rht, int nUsr_admin, const QString& row_name,
                                const QString& user_name, int name_width) {
  UserPageAccess a;
  const bool admin = user_rht == nUsr_admin;
  a.name_enabled = admin;
  a.level_enabled = admin;
  // Both names are brought to the field's width, so trailing blanks cannot make the same user look
  // different.
  const QString own = user_name.leftJustified(name_width, QLatin1Char(' '), true);
  const QString row = row_name.leftJustified(name_width, QLatin1Char(' '), true);
  a.passwords_visible = admin || row == own;
  return a;
}

int user_page_level(bool adding, int stored_level) {
  if (adding) return 1;
  // A stored 0 or 8 gives 0, which user_check_save refuses until a level is chosen.
  return stored_level >= 1 && stored_level <= 7 ? stored_level : 0;
}

bool user_check_save(const QString& name, int level, const QString& password,
                     const QString& confirmation) {
  return !name.trimmed().isEmpty() && level >= 1 && level <= 7 && password == confirmation;
}

std::optional<StoredUserNumbers> user_numbers(bool adding, const QString& password, int level,
                                              const StoredUserNumbers& stored,
                                              const QByteArray& key) {
  StoredUserNumbers out = stored;
  if (adding || !password.trimmed().isEmpty()) {
    const QString encoded = uspass(password.leftJustified(10, QLatin1Char(' '), true), key);
    // The 28 characters are two 14-character numbers, user3 first and user1 second; a half that
    // does not read as a number also ends in nullopt.
    if (encoded.size() != 28) return std::nullopt;
    bool ok3 = false, ok1 = false;
    out.user3 = encoded.left(14).trimmed().toDouble(&ok3);
    out.user1 = encoded.mid(14).trimmed().toDouble(&ok1);
    if (!ok3 || !ok1) return std::nullopt;
  }
  // Comes last because it needs the new user3. It also runs when the password stays, so a level
  // can be changed alone.
  out.user2 = rights_field(out.user3, level);
  return out;
}

}  // namespace ism
