// One named report layout: the page design of one report. A layout reads the rows and the
// window properties and lays them out with a ReportComposer; it holds no state of its own.
// Every layout of the program is registered by name in ReportLayouts.cpp.
#pragma once

#include "reports/ReportComposer.h"
#include "reports/ReportProperties.h"
#include "reports/ReportSource.h"

namespace ism {

class ReportLayout {
 public:
  virtual ~ReportLayout() = default;

  virtual QPageLayout::Orientation orientation() const { return QPageLayout::Portrait; }
  // The report's caption: the first page's title, the footer, the preview's window title.
  virtual QString title(const ReportProperties& props) const = 0;
  // The frame of every page; by default the company, the date the report was made, the title
  // and, under it, the heading `print_zag`.
  virtual ReportFrame frame(const ReportProperties& props) const;
  virtual void compose(ReportComposer& out, const ReportSource& rows,
                       const ReportProperties& props) const = 0;
};

}  // namespace ism
