// The vessels reference as the operative side needs it: a vessel's branch directory by name.
#pragma once

#include <QString>

#include "data/DataEnv.h"

namespace ism {

// The branch directory `dir_br` of the vessel of that name (compared trimmed, as stored) in the
// vessels reference VESSEL, opened through the opener when it is not open (and closed again);
// empty when there is none.
QString vessel_branch(DataEnv& env, const QString& name);

}  // namespace ism
