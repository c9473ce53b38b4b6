// What the quality commands (analysis, report of the registers and the analysis, nonconf-list)
// share: the vessel and year options turned into a vessel directory as the windows do it (on
// board the vessel is the installation's own, "VES_DATA"; in the office the vessel's dir_br).
#pragma once

#include <QString>
#include <optional>

#include "cmd_data_env.h"
#include "quality/NonconfRegister.h"

namespace ism::admin {

struct VesselYear {
  QString vessel;  // as given, trimmed
  QString branch;  // vessel directory; empty when no vessel was given
  QString year;    // four digits; the current year when none was given
};

// nullopt (after printing why) for an unknown vessel or a year that is not four digits.
std::optional<VesselYear> vessel_year(DataSession& s, const std::optional<QString>& vessel,
                                      const std::optional<QString>& year);

// The register's rows of the vessel's year (cur_year and cur_year_fixt set as the documents
// window sets them); nullopt (after printing why) when the year or its table is missing.
std::optional<std::vector<RegisterRow>> register_session_rows(DataSession& s, const VesselYear& vy,
                                                              RegisterMode mode, bool english);

}  // namespace ism::admin
