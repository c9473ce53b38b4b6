// print_bas: the program's print buffer, a temporary table in dir_tmp named "P" + NAME_TMP
// (the letter tells a print buffer). The buffer removes its files when it is destroyed.
#pragma once

#include "platform/Clock.h"
#include "reports/PrintBuffer.h"
#include "settings/Globals.h"
#include "xbase/Result.h"

namespace ism {

// Two buffers made within the same hundredth of a second get the following free names.
xbase::Result<PrintBuffer> print_bas(const Globals& g, const Clock& clock);

}  // namespace ism
