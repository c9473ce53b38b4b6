// The checks behind the two password dialogs. `passw` guards a module with one of the three
// function passwords of the settings, chosen by the module's guard value (1 F, 2 A, 3 none,
// 4 E); `passwu` checks a user's own password against its stored form in the user list.
// Both compare the typed text padded to 10 characters; neither keeps a password in clear.
#pragma once

#include <QString>

#include "settings/Globals.h"

namespace ism {

inline constexpr const char* kPasswWrongCaption = "The Password Is Not Correct ...";
inline constexpr const char* kPasswuWrongCaption = "Пароль указан неверно ...";

// The password guard value selects; nullptr when no dialog is needed (a value other than 1,
// 2, 4, or an empty password): access is granted without a question.
const HashedPassword* passw_password(const Globals& g, int guard);

// "Enter Function Password, Please ..." (1), "Admin" (2), "Extension" (4).
QString passw_caption(int guard);

// "Укажите, пожалуйста, пароль " + the trimmed name + " ...".
QString passwu_caption(const QString& user_name);

// The stored form of a user without a password (ten blanks encoded under key, SPR_uskey).
QString blank_user_password(const QByteArray& key = {});

// True when typed, padded to 10, encodes to stored under key (SPR_uskey). A user without a
// password never matches.
bool passwu_matches(const QString& stored, const QString& typed, const QByteArray& key = {});

}  // namespace ism
