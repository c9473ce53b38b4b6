// NEW_YEAR: the directory of a working year. It counts as present when it holds
// "userdocs.dbf"; a directory holding ".sub" files has been moved to an archive and is refused;
// otherwise the user is asked before it is created from the template directory "new_year" of
// SPR_soft.
#pragma once

#include <QString>

#include "data/DataEnv.h"

namespace ism {

// The year directory: SPR_soft + branch + "\" + year, branch being empty or "\" + a branch
// directory.
QString year_dir(const DataEnv& env, const QString& year, const QString& branch);

// `unused` has no effect. `global_name` names the global that holds the year ("cur_year" or
// "cur_year_fixt"); it is not changed. True when the year directory exists or was created.
bool NEW_YEAR(DataEnv& env, bool unused = false,
              const QString& global_name = QStringLiteral("cur_year"),
              const QString& branch = QString());

}  // namespace ism
