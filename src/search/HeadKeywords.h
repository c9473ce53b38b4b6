// The free-text search words (`lexseek`) of a manual: the memo of the first row (the root
// element) of a section in the current base's HEAD, edited by the dialog `ed_seek`.
#pragma once

#include <QString>

#include "data/DataEnv.h"
#include "xbase/Result.h"

namespace ism {

// The words of section prj_kod (4 characters) of the current base (dir_bas).
xbase::Result<QString> read_lexseek(DataEnv& env, const QString& prj_kod);
xbase::Status write_lexseek(DataEnv& env, const QString& prj_kod, const QString& words);

}  // namespace ism
