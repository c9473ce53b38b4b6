// The windows of the nonconformities register and the analysis of key areas, registered with
// the application object: "non_conf" (oFormNon_conf) and "analys".
#pragma once

namespace ism {

class WindowRegistry;

void register_quality_windows(WindowRegistry& registry);

}  // namespace ism
