// Reports "NONCONF" (the nonconformities of a vessel's year) and "OFFICER" (its crew list),
// printed from the register window's print list: one row per list row, text1..text5 the list's
// columns 2 to 6, textM1 and textM2 its columns 7 and 8. The heading `print_zag` is the
// window's caption.
#pragma once

#include "reports/ReportTableLayout.h"

namespace ism {

class ReportRegisterLayout final : public ReportTableLayout {
 public:
  enum class Kind { Nonconf, Officer };
  explicit ReportRegisterLayout(Kind kind);
};

}  // namespace ism
