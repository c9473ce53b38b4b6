// `exp_imp` IMPORT and IMPORT_INIT: taking over a package from the other side.
//
// Every import unpacks into a private staging directory first and checks the package there
// (its MANIFEST.SHA256 when it has one, its trailer against the file's size) before anything
// reaches the data, so that a refused package changes nothing:
//   - received documents (EXP_DOCS) are appended to the incoming mail folder of the year the
//     package was made in, each with a new key taken under the table lock, marked system and
//     unread; a missing year is created (after asking) or the package stays unimported;
//   - in the office a vessel's NONCONF and PERSON replace those of that year, each written to
//     a temporary file and renamed over the old one while the old table is held exclusively
//     (refused while another workstation has it open);
//   - in the office any other member (a full export of the vessel) goes into the vessel's data
//     directory.
// IMPORT_INIT (on board) asks before it replaces VES_DATA, merges the user list (the office's
// users are added, the vessel's own stay) and never lowers a code counter.
#pragma once

#include <optional>

#include "exchange/ExchangeSite.h"
#include "exchange/PackageManifest.h"

namespace ism {

struct ImportOptions {
  // An imported package: nullopt asks the user, true imports again, false refuses.
  std::optional<bool> again;
};

struct ImportResult {
  ExchangeResult result;
  bool extracted = false;  // the archive was unpacked (the mail centre's was_import)
  bool nonconf = false;    // the registers were replaced
  bool person = false;
  QString incoming;   // key of the incoming folder
  QString ship_name;  // IMPORT_INIT: the first vessel of the imported references
};

// Imports an operative package (".ISM", or the first file of a volume set) for the site's
// vessel and marks it imported.
ImportResult import_package(ExchangeSite& site, const QString& package,
                            const ImportOptions& options, const ExchangeProgress& progress = {});

// Imports a vessel initialisation file into VES_DATA (on board).
ImportResult import_init(ExchangeSite& site, const QString& file,
                         const ExchangeProgress& progress = {});

// "Init Ship", after the import: the ship's name of the first record of SHIPFILE in SPR_klas,
// whose old index file is removed first (the opener builds it again); nullopt without one.
std::optional<QString> init_ship_name(const Globals& g);

// "Archives File Name Does Not Correspond to Ship's Name" checks of IMPORT: empty when the
// file name begins with the vessel's name; otherwise the refusal ("_ALL_" packages) or the
// question.
struct NameCheck {
  bool matches = true;
  bool refuse = false;
  QString text;
};
NameCheck check_package_name(const Globals& g, const QString& package, const QString& vessel);

}  // namespace ism
