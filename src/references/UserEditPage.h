// The user page ed_user: name ("ИМЯ"), rights level ("ПРАВА") and the password with its
// confirmation ("ПАРОЛЬ"). The stored password is never shown; a row saved with empty password
// boxes keeps it. The page does not raise the window's change flag, so Cancel drops its
// changes without asking.
#pragma once

#include "references/EditPage.h"
#include "references/UserPageRules.h"

namespace ism {

class UserEditPage final : public EditPage {
 public:
  using EditPage::EditPage;

  void refresh_edit(const QString& mode) override;
  bool check_save() override;
  bool addreplace() override;
  bool marks_changes() const override { return false; }

  // What the logged-in user may see and change on this row (set by refresh_edit).
  const UserPageAccess& access() const { return access_; }
  int level() const { return level_; }  // 0 = none chosen
  void set_level(int level) { level_ = level; }
  QString password;
  QString confirmation;

 private:
  UserPageAccess access_;
  int level_ = 0;
};

}  // namespace ism
