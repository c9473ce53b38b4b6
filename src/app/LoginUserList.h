// The user list of the login: USERLIST ("userlist.dbf") in the references directory, read
// shared and scanned for the user's name (the list is short; no index is needed).
#pragma once

#include "settings/Login.h"

namespace ism {

class TableUserList final : public UserList {
 public:
  explicit TableUserList(QString references_dir) : dir_(std::move(references_dir)) {}
  std::optional<UserEntry> find(const QString& name, bool& ok) override;
  // The first row whose rights level is the administrator's (7): who the headless tools act
  // as when no user is named.
  std::optional<UserEntry> administrator(bool& ok);

 private:
  QString dir_;
};

}  // namespace ism
