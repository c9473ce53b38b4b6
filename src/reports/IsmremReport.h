// The report "ISMREM" (menu "Факторы Ключевых Областей") as the program makes it: the key-area
// factors of the installation's references directory, with the company and the moment of
// printing in the page header. The menu command previews it; `ism-admin report ISMREM` writes
// it as PDF.
#pragma once

#include "data/DataEnv.h"
#include "platform/Clock.h"
#include "reports/ReportDocument.h"
#include "reports/ReportProperties.h"
#include "reports/ReportWriter.h"
#include "settings/Globals.h"
#include "xbase/Result.h"

namespace ism {

// The window properties the layout reads: the company (SPR_comp) and the clock's now.
ReportProperties ismrem_properties(const Globals& g, const Clock& clock);

// The composed pages; the errors of ismrem_rows (a table without its key fields, or one the
// opener could not open: InUse) or of the writer are passed on.
xbase::Result<ReportDocument> ismrem_report(const ReportWriter& writer, DataEnv& env);

}  // namespace ism
