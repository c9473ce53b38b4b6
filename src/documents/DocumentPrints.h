// What the documents window's print commands hand to their reports, made without the window so
// that ism-admin makes the same reports: the list of templates ("PROJECT") and the mail and
// documents journal of a vessel's year ("USERDOCS").
#pragma once

#include <QString>

#include "data/DataEnv.h"
#include "reports/PrintBuffer.h"
#include "reports/ReportProperties.h"

namespace ism {

// The properties every print of the documents window starts from: the company and the moment.
ReportProperties document_print_properties(const Globals& g, const Clock& clock);

// "PROJECT": print_tree of every base, or of one base and section.
ReportProperties project_report(DataEnv& env, PrintBuffer& print, bool english = false,
                                int base = 0, int section = 0);

// The heading of the mail and documents journal: " [ " + vessel + " ] " + the year.
QString userdocs_heading(const QString& vessel, int year);

// "USERDOCS": the operative tree pass in print mode for the vessel (on board the
// installation's own), year and month (0 = all) with the folder counts; print_zag
// " [ " + vessel + " ] " + year. An empty text when done, otherwise why not (an unknown vessel,
// a year without documents). Globals cur_year and cur_year_fixt are restored; nothing is made.
QString userdocs_report(DataEnv& env, const QString& vessel, int year, int month,
                        PrintBuffer& print, ReportProperties& props);

}  // namespace ism
