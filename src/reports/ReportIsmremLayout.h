// Report "ISMREM": the factors of the key areas, grouped by key area in the order of the rows
// (the factors table ISM_REM in its order kod_typ: key area, then factor number). Each area is
// a heading row with its number and name; each factor a row with its code, its number and its
// description. Reads the columns kod_ism, kod_typ, name_typ, name_ism and note_ism.
#pragma once

#include "reports/ReportLayout.h"

namespace ism {

class IsmremLayout final : public ReportLayout {
 public:
  QString title(const ReportProperties& props) const override;
  void compose(ReportComposer& out, const ReportSource& rows,
               const ReportProperties& props) const override;
};

}  // namespace ism
