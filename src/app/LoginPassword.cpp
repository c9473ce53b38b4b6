/*
 * Picks the settings password that a guard value stands for, words the two prompts, and checks a
 * user's typed password by encoding it with uspass and comparing encoded forms, so the stored text
 * is not decoded here.
 */
#include "app/LoginPassword.h"

#include "settings/CommonProcedures.h"

namespace ism {

const HashedPassword* passw_password(const Globals& g, int guard) {
  const HashedPassword* p = nullptr;
  switch (guard) {
    case 1:
      p = &g.SPR_analis;
      break;
    case 2:
      p = &g.SPR_passw;
      break;
    case 4:
      p = &g.SPR_passwe;
      break;
    default:
      return nullptr;
  }
  return p->is_empty() ? nullptr : p;
}

QString passw_caption(int guard) {
  const char* kind = guard == 1 ? "Function" : guard == 2 ? "Admin" : "Extension";
  return QStringLiteral("Enter ") + QLatin1String(kind) + QStringLiteral(" Password, Please ...");
}

QString passwu_caption(const QString& user_name) {
  return QStringLiteral("Укажите, пожалуйста, пароль ") + user_name.trimmed() +
         QStringLiteral(" ...");
}

QString blank_user_password(const QByteArray& key) {
  return uspass(QString(10, QLatin1Char(' ')), key);
}

bool passwu_matches(const QString& stored, const QString& typed, const QByteArray& key) {
  const QString typed_form = uspass(typed.toUpper().leftJustified(10, QLatin1Char(' '), true), key);
  if (typed_form.isEmpty() || stored.isEmpty()) return false;
  // Ten encoded blanks stand for a user without a password. Without this test an empty entry,
  // padded to ten blanks, would match such a user.
  if (stored == blank_user_password(key)) return false;
  return typed_form == stored;
}

}  // namespace ism
