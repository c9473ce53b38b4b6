// Reports "PAGES" and "PAGESHOR": every page of a template element, one page of the report
// each, in book (portrait) or album (landscape) orientation. A row is one page: `file` the
// picture of the page (a page image already drawn), `pageno` its number in the manual
// ("Страница 13 из 80"), printed under it in the place of the report's own page numbers. The
// heading is `print_zag` (the element), with `print_note` under it on the first page.
#pragma once

#include "reports/ReportLayout.h"

namespace ism {

class ReportPagesLayout final : public ReportLayout {
 public:
  explicit ReportPagesLayout(QPageLayout::Orientation orientation) : orientation_(orientation) {}

  QPageLayout::Orientation orientation() const override { return orientation_; }
  QString title(const ReportProperties& props) const override;
  ReportFrame frame(const ReportProperties& props) const override;
  void compose(ReportComposer& out, const ReportSource& rows,
               const ReportProperties& props) const override;

 private:
  QPageLayout::Orientation orientation_;
};

}  // namespace ism
