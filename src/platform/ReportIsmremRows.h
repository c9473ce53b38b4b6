// The rows of report "ISMREM" from the factors table ISM_REM: every factor that is not deleted,
// in the order of the table's tag kod_typ (key expression kod_typ + name_ism, compared on the
// stored bytes, equal keys in record order).
#pragma once

#include <QString>

#include "platform/ReportSource.h"
#include "xbase/Result.h"

namespace ism {

xbase::Result<MemoryReportSource> ismrem_rows(const QString& ism_rem_path);

}  // namespace ism
