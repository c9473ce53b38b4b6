// Reports "FACTORS" (plan), "ANALYS" (fact per checklist) and "TOT_AN" (assessment) of the
// analysis of key areas, printed from the analysis window's print list:
//   "DIR" rows head a factor (FACTORS, ANALYS: `text` description, `zag` area name, `text1` area
//   number, `text3` factor number) or a key area (TOT_AN: `zag`, `text1`);
//   "LEVEL1" rows are the factor's template elements (FACTORS: `text` name, `text1` minimum,
//   `text2` maximum, `text3` importance, `text4` periodicity, `text5` share; ANALYS: `text1`,
//   `text2` plan, `text3` documents, `text4` importance, `text5` average grade, `text6`
//   "fact / plan", `text7` periodicity) or the area's factors (TOT_AN: `text` description,
//   `text1` area, `text3` factor number, `text4` score).
// The heading `print_zag` names the vessel and the year.
#pragma once

#include "reports/ReportLayout.h"

namespace ism {

class ReportAnalysisLayout final : public ReportLayout {
 public:
  enum class Kind { Plan, Fact, Assessment };
  explicit ReportAnalysisLayout(Kind kind) : kind_(kind) {}

  QPageLayout::Orientation orientation() const override { return QPageLayout::Landscape; }
  QString title(const ReportProperties& props) const override;
  void compose(ReportComposer& out, const ReportSource& rows,
               const ReportProperties& props) const override;

 private:
  Kind kind_;
};

}  // namespace ism
