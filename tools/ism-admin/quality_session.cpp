#include "quality_session.h"

#include <QRegularExpression>

#include "documents/OperativeStore.h"
#include "documents/OperativeVessels.h"

namespace ism::admin {

std::optional<VesselYear> vessel_year(DataSession& s, const std::optional<QString>& vessel,
                                      const std::optional<QString>& year) {
  VesselYear v;
  v.vessel = vessel.value_or(QString()).trimmed();
  if (s.g.is_ship) {
    v.branch = QString::fromLatin1(kShipBranch);
  } else if (!v.vessel.isEmpty()) {
    v.branch = vessel_branch(*s.env, v.vessel.toUpper());
    if (v.branch.isEmpty()) v.branch = vessel_branch(*s.env, v.vessel);
    if (v.branch.isEmpty()) {
      fail(QStringLiteral("vessel %1 not found").arg(v.vessel));
      return std::nullopt;
    }
  }
  v.year = year.value_or(s.clock.today().toString(QStringLiteral("yyyy"))).trimmed();
  if (!QRegularExpression(QStringLiteral("^\\d{4}$")).match(v.year).hasMatch()) {
    fail(QStringLiteral("year %1 is not a four-digit year").arg(v.year));
    return std::nullopt;
  }
  return v;
}

}  // namespace ism::admin
