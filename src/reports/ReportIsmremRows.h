// The rows of the report "ISMREM" (menu "Факторы Ключевых Областей"): the key-area factors
// table ISM_REM of the references directory, opened shared, every factor that is not deleted,
// in the order of its tag kod_typ (key expression kod_typ+name_ism: key area, then factor
// number, compared on the stored bytes, equal keys in record order). Columns: kod_ism, kod_typ,
// name_typ, name_ism, note_ism.
//
// The program's menu command and `ism-admin report ISMREM` both read the rows here.
#pragma once

#include <QString>

#include "reports/ReportSource.h"
#include "xbase/Result.h"

namespace ism {

// The table is ISM_REM.dbf in references_dir (SPR_klas, as padded as the settings hold it),
// found case-insensitively. A missing
// table is an empty report: the opener would create ISM_REM empty. A table without the key
// fields kod_typ and name_ism is a NotFound error; the other columns read empty when missing.
xbase::Result<MemoryReportSource> ismrem_rows(const QString& references_dir);

}  // namespace ism
