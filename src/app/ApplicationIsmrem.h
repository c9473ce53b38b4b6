// The rows of the report "ISMREM" (menu "Факторы Ключевых Областей"): the key-area factors
// table ISM_REM of the references directory, read shared, in the order of its tag kod_typ
// (key area, then factor name). A missing table gives an empty report.
#pragma once

#include "platform/ReportSource.h"
#include "xbase/Result.h"

#include <QString>

namespace ism {

xbase::Result<MemoryReportSource> ismrem_rows(const QString& references_dir);

}  // namespace ism
