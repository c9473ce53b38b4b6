// The administrator's maintenance windows in the application's registry: "b_r" (reindex and
// repair), "tr_repair" (document tree repair), "exp_docs" (EXPORT / IMPORT of the manuals) and
// "to_arch" (ARCH / BACKUP of a year). Each asks the "ADMIN" module password first (to_arch on
// board asks none but needs the archiver).
#pragma once

namespace ism {

class WindowRegistry;

void register_admin_windows(WindowRegistry& registry);

}  // namespace ism
