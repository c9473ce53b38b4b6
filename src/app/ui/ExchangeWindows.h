// The exchange windows as the frame opens them: `to_outgo`, `exp_ship`, `exp_imp` (mode
// "EXPORT" or "IMPORT_INIT") and the mail centre `mail`, each given the exchange site of the
// vessel chosen in the documents window (on board the installation's own), whose document view
// they close and whose operative tree they refresh.
#pragma once

#include <memory>

#include "exchange/ExchangeSite.h"

namespace ism {

class AppHost;
class WindowRegistry;

void register_exchange_windows(WindowRegistry& registry);

// The site on board, or of the vessel selected in the documents window; nullptr after the
// message "Откройте список документов, пожалуйста ..." or "Выберите судно, пожалуйста ...".
std::unique_ptr<ExchangeSite> documents_exchange_site(AppHost& app);

}  // namespace ism
