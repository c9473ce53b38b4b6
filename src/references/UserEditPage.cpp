/*
 * Connects the user page to the record buffer and the table: refresh_edit derives level and access
 * from the row, check_save tests the boxes, and addreplace turns them into the three stored
 * numbers. The decisions themselves are made by the functions of UserPageRules.
 */
#include "references/UserEditPage.h"

#include "data/OpenTable.h"
#include "references/ReferenceView.h"
#include "settings/Login.h"
#include "xbase/Table.h"

namespace ism {

void UserEditPage::refresh_edit(const QString& mode) {
  EditPage::refresh_edit(mode);
  RecordBuffer& b = view_.buffer();
  // Filled by position as user1, user2, user3, whereas StoredUserNumbers in addreplace starts with
  // user3; a mix-up would still compile.
  UserEntry stored{b.text(QStringLiteral("us_name")), b.text(QStringLiteral("us_code")),
                   b.value(QStringLiteral("user1")).toDouble(),
                   b.value(QStringLiteral("user2")).toDouble(),
                   b.value(QStringLiteral("user3")).toDouble()};
  level_ = user_page_level(adding(), rights_level(stored));
  // Emptied on each refresh so that text typed for one user cannot be saved to another.
  password.clear();
  confirmation.clear();
  const Globals& g = view_.env().g;
  access_ = user_page_access(view_.user().user_rht, view_.user().nUsr_admin, stored.us_name,
                             g.user_name, b.width(QStringLiteral("us_name")));
}

bool UserEditPage::check_save() {
  return user_check_save(view_.buffer().text(QStringLiteral("us_name")), level_, password,
                         confirmation);
}

bool UserEditPage::addreplace() {
  OpenTable* t = view_.table();
  if (!t) return false;
  RecordBuffer& b = view_.buffer();
  const StoredUserNumbers stored{b.value(QStringLiteral("user3")).toDouble(),
                                 b.value(QStringLiteral("user1")).toDouble(),
                                 b.value(QStringLiteral("user2")).toDouble()};
  // Only a user who may see the password boxes can have typed into them.
  const QString typed = access_.passwords_visible ? password : QString();
  const auto numbers =
      user_numbers(adding(), typed, level_, stored, view_.env().g.SPR_uskey.toUtf8());
  // Returns before the first write, so a password that cannot be encoded changes none of the three
  // fields.
  if (!numbers) return false;
  xbase::Table& table = t->table();
  return store_value(table, QStringLiteral("user3"), numbers->user3).ok() &&
         store_value(table, QStringLiteral("user1"), numbers->user1).ok() &&
         store_value(table, QStringLiteral("user2"), numbers->user2).ok();
}

}  // namespace ism
