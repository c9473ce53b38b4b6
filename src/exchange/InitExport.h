// `exp_imp` EXPORT (office): the initialisation file of a vessel, "vessel_INIT_date.rar" in
// dir_mail_init: the office's whole data directory of the vessel, in which CLASS has just been
// refreshed with the vessel's row of the vessel reference, the users whose names begin with
// "USER", the code counters and the keyword tables, plus the MANIFEST.SHA256 of it all.
#pragma once

#include "exchange/ExchangeSite.h"
#include "exchange/PackageManifest.h"

namespace ism {

// dir_mail_init + "\" + vessel + "_INIT_" + date + ".rar".
QString init_package_path(ExchangeSite& site);

// Makes the file (an old one of the same path is replaced) and shows
// path + " Has Been Created ...". Refused on board.
ExchangeResult export_init(ExchangeSite& site, const QString& path,
                           const ExchangeProgress& progress = {});

}  // namespace ism
