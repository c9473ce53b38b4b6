/*
 * Resolves the vessel and year options to one year directory and reads the register rows kept
 * there. The caller first obtains a VesselYear, then passes it to register_session_rows, which
 * puts branch and year into the session's globals before the rows are read. A refusal by either
 * function goes through fail and comes back as nullopt.
 */
#include "quality_session.h"

#include <QRegularExpression>

#include "documents/OperativeStore.h"
#include "documents/OperativeVessels.h"
#include "platform/Paths.h"

namespace ism::admin {

std::optional<VesselYear> vessel_year(DataSession& s, const std::optional<QString>& vessel,
                                      const std::optional<QString>& year) {
  VesselYear v;
  v.vessel = vessel.value_or(QString()).trimmed();
  // On board the given vessel name has no influence on the branch and is not looked up.
  if (s.g.is_ship) {
    v.branch = QString::fromLatin1(kShipBranch);
  } else if (!v.vessel.isEmpty()) {
    v.branch = vessel_branch(*s.env, v.vessel.toUpper());
    // The upper-case form goes first, then the spelling as typed: "abc" is tried as "ABC", then as
    // "abc". Without a vessel name the branch stays empty, which is no error here.
    if (v.branch.isEmpty()) v.branch = vessel_branch(*s.env, v.vessel);
    if (v.branch.isEmpty()) {
      fail(QStringLiteral("vessel %1 not found").arg(v.vessel));
      return std::nullopt;
    }
  }
  v.year = year.value_or(s.clock.today().toString(QStringLiteral("yyyy"))).trimmed();
  // The value is already trimmed, so " 2024 " passes while "24" is refused.
  if (!QRegularExpression(QStringLiteral("^\\d{4}$")).match(v.year).hasMatch()) {
    fail(QStringLiteral("year %1 is not a four-digit year").arg(v.year));
    return std::nullopt;
  }
  return v;
}

std::optional<std::vector<RegisterRow>> register_session_rows(DataSession& s, const VesselYear& vy,
                                                              RegisterMode mode, bool english) {
  // Both globals must be set before register_rows, which is given neither branch nor year. They
  // stay set when the directory test below refuses.
  s.g.cur_year = vy.branch;
  s.g.cur_year_fixt = vy.year;
  // The opener would create the table in a year directory that does not exist; a script gets
  // a plain error instead.
  const QString dir = join_path(trim_right(s.g.SPR_user), join_path(vy.branch, vy.year));
  if (!dir_exists(dir)) {
    fail(QStringLiteral("no year %1 of %2 (%3)").arg(vy.year, vy.vessel, dir));
    return std::nullopt;
  }
  auto rows = register_rows(*s.env, mode, english);
  if (!rows) fail(QStringLiteral("the register of %1 %2 cannot be opened").arg(vy.vessel, vy.year));
  return rows;
}

}  // namespace ism::admin
