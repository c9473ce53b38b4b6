// The rows of the report "ISMREM" (menu "Факторы Ключевых Областей"): the key-area factors
// table ISM_REM of the references directory, opened shared, every factor that is not deleted,
// in the order of its tag kod_typ (key expression kod_typ+name_ism: key area, then factor
// number, compared on the stored bytes, equal keys in record order). Columns: kod_ism, kod_typ,
// name_typ, name_ism, note_ism.
//
// The program's menu command and `ism-admin report ISMREM` both read the rows here.
#pragma once

#include <QString>

#include "data/DataEnv.h"
#include "reports/ReportSource.h"
#include "xbase/Result.h"
#include "xbase/Table.h"

namespace ism {

// The rows of an open ISM_REM table. A table without the key fields kod_typ and name_ism is a
// NotFound error; the other columns read empty when missing. The table's order is left unset.
xbase::Result<MemoryReportSource> ismrem_rows(xbase::Table& table);

// ISM_REM of the installation (SPR_klas) opened shared through the opener, which waits for
// another workstation's lock with the user's choice and creates a missing table empty.
xbase::Result<MemoryReportSource> ismrem_rows(DataEnv& env);

}  // namespace ism
