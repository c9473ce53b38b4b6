// The rules of the user page ed_user: what a user who is not the administrator may see and
// change, when the page may be saved, and how a password and rights level are stored.
//
// A non-administrator sees the password boxes only on his own row and changes no name or
// level; a row saved without typed passwords keeps its stored password.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ism {

// The captions of the rights levels 1..7; index 0 is level 1.
QStringList rights_level_captions();

struct UserPageAccess {
  bool name_enabled = false;       // name box
  bool level_enabled = false;      // level list
  bool passwords_visible = false;  // password boxes and their caption, shown and enabled
};

// row_name: the row's us_name as stored; user_name: the logged-in user; name_width: the
// width of us_name.
UserPageAccess user_page_access(int user_rht, int nUsr_admin, const QString& row_name,
                                const QString& user_name, int name_width);

// The level the list shows: on Add level 1; on Edit the stored level when it reads back as
// 1..7, otherwise 0 (none chosen).
int user_page_level(bool adding, int stored_level);

// check_save of the user page: a name, a level and two equal password texts.
bool user_check_save(const QString& name, int level, const QString& password,
                     const QString& confirmation);

struct StoredUserNumbers {
  double user3 = 0;
  double user1 = 0;
  double user2 = 0;
};

// The numbers addreplace writes. On Add, or when a password was typed, the password (padded
// to 10 characters) is encoded with uspass; on Edit with empty password boxes the stored user3
// and user1 stay. user2 is user3 less the level times the rights multiplier. `key` is the
// installation's SPR_uskey. nullopt when the password could not be encoded.
std::optional<StoredUserNumbers> user_numbers(bool adding, const QString& password, int level,
                                              const StoredUserNumbers& stored,
                                              const QByteArray& key = {});

}  // namespace ism
