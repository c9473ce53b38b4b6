// The windows of the nonconformities register and the analysis of key areas, registered with
// the application object: "non_conf" (oFormNon_conf), "analys" and the forms due "due_forms"
// with its menu command CALL_POSITION.
#pragma once

namespace ism {

class WindowRegistry;

void register_quality_windows(WindowRegistry& registry);

}  // namespace ism
