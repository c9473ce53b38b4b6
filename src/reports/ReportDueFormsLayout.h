// Report "DUEFORMS": the forms due and overdue of one vessel or of all, from the print list of
// the window or of ism-admin (fill_due_forms_print_list): one row per form, headings per
// vessel and per base and section. The heading `print_zag` names the day and the horizon.
#pragma once

#include "reports/ReportTableLayout.h"

namespace ism {

class ReportDueFormsLayout final : public ReportTableLayout {
 public:
  ReportDueFormsLayout();
};

}  // namespace ism
