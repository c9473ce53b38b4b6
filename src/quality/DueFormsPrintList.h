// The print list of the forms due and overdue (report "DUEFORMS"): per vessel a "DIR" row, per
// base and section a "ZAG" row with the section's title, then a "LEVEL1" row per form with
// textM1 the name, text1 the periodicity, text2 the last date, text3 the next date, text4 the
// days overdue, text5 this year's count, text6 the plan so far, text7 the state ("!" added
// when flagged). The forms by event come apart after the vessel's others, under one "ZAG".
#pragma once

#include <QString>
#include <vector>

#include "quality/DueForms.h"
#include "reports/PrintBuffer.h"

namespace ism {

// The state as the window and the report show it.
QString due_state_caption(DueState state);

// The heading of the list: the day looked at and the horizon.
QString due_forms_heading(const QDate& day, int horizon);

void fill_due_forms_print_list(const std::vector<DueForm>& forms, PrintBuffer& out);

}  // namespace ism
