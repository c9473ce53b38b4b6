// "JOURNAL": the mail centre's list of packages as a journal. One row per package (`text1`
// date, `text2` sender, `text3` addressee, `text4` content, `text` comment); the title is the
// list's journal title, which the window passes as the property "print_txt".
#pragma once

#include "reports/ReportTableLayout.h"

namespace ism {

class ReportJournalLayout final : public ReportTableLayout {
 public:
  ReportJournalLayout();
  QString title(const ReportProperties& props) const override;
};

}  // namespace ism
