/*
 * Looks up login users by reading userlist.dbf row by row. Both lookups hand a test to scan, which
 * opens the table afresh on each call and stops at the first row that is not deleted and passes.
 * The ok flag tells the two empty results apart: false means that the list could not be read, true
 * with nullopt that no row matched.
 */
#include "app/LoginUserList.h"

#include <functional>

#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {

namespace {

// The rows of the list in record order until `take` returns true; that row, or nullopt.
std::optional<UserEntry> scan(const QString& dir, bool& ok,
                              const std::function<bool(const UserEntry&)>& take) {
  // Cleared first so that each early return below reports a failure; only a match or reaching the
  // end of the table sets it.
  ok = false;
  const std::optional<QString> path = find_path(join_path(dir, QStringLiteral("userlist.dbf")));
  if (!path) return std::nullopt;
  xbase::OpenOptions options;
  options.read_only = true;
  options.wait_seconds = 5;
  auto opened = xbase::Table::open(path->toStdString(), options);
  if (!opened.ok()) return std::nullopt;
  xbase::Table& t = *opened.value();
  const int f_name = t.field_index("us_name");
  const int f_code = t.field_index("us_code");
  const int f_u1 = t.field_index("user1");
  const int f_u2 = t.field_index("user2");
  const int f_u3 = t.field_index("user3");
  if (f_name < 0 || f_code < 0 || f_u1 < 0 || f_u2 < 0 || f_u3 < 0) return std::nullopt;
  if (!t.top().ok()) return std::nullopt;
  while (!t.eof()) {
    auto n = t.get_string(f_name);
    auto code = t.get_string(f_code);
    auto u1 = t.get_number(f_u1);
    auto u2 = t.get_number(f_u2);
    auto u3 = t.get_number(f_u3);
    if (!n.ok() || !code.ok() || !u1.ok() || !u2.ok() || !u3.ok()) return std::nullopt;
    UserEntry u;
    // Normalised in the same way as the name in find, so "rada " typed at login equals a stored
    // "Rada".
    u.us_name = QString::fromStdString(n.value()).trimmed().toUpper();
    u.us_code = QString::fromStdString(code.value());
    u.user1 = u1.value();
    u.user2 = u2.value();
    u.user3 = u3.value();
    if (!t.deleted() && take(u)) {
      ok = true;
      return u;
    }
    if (!t.skip().ok()) return std::nullopt;
  }
  ok = true;
  return std::nullopt;
}

}  // namespace

std::optional<UserEntry> TableUserList::find(const QString& name, bool& ok) {
  const QString wanted = name.trimmed().toUpper();
  return scan(dir_, ok, [&](const UserEntry& u) { return u.us_name == wanted; });
}

std::optional<UserEntry> TableUserList::administrator(bool& ok) {
  return scan(dir_, ok, [](const UserEntry& u) { return rights_level(u) == 7; });
}

}  // namespace ism
