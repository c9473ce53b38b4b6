/*
 * Chooses the archiver backend from the SPR_rar setting. archiver_for() turns the settings into an
 * ArchiverConfig and make_archiver() builds the backend from it; archiver_missing() applies the
 * same test for the built-in one, so both agree on when an external program is needed.
 */
#include "archive/Archiver.h"

#include <QFileInfo>
#include <algorithm>

#include "archive/BuiltinArchiver.h"
#include "archive/ExternalArchiver.h"

namespace ism {

bool uses_builtin_archiver(const QString& spr_rar) {
  const QString value = spr_rar.trimmed();
  // A Windows program path comes from a settings file made on Windows: this system's own
  // archiver takes WinRAR's place.
  return value.isEmpty() || value.compare(QLatin1String("builtin"), Qt::CaseInsensitive) == 0 ||
         value.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

bool archiver_missing(const QString& spr_rar) {
  if (uses_builtin_archiver(spr_rar)) return false;
  const QFileInfo fi(spr_rar.trimmed());
  return !fi.isFile() || !fi.isExecutable();
}

std::unique_ptr<Archiver> make_archiver(const ArchiverConfig& config) {
  if (uses_builtin_archiver(config.spr_rar)) return std::make_unique<BuiltinArchiver>(config);
  ArchiverConfig external = config;
  // The tests above look at the trimmed value, so the program must be started by that same value.
  external.spr_rar = config.spr_rar.trimmed();
  return std::make_unique<ExternalArchiver>(external);
}

ArchiverConfig archiver_config(const Globals& g) {
  ArchiverConfig c;
  c.spr_rar = g.SPR_rar.trimmed();
  // A negative setting becomes 0, which means one thread a core.
  c.pack_workers = std::max(0, g.SPR_zipthr);
  return c;
}

std::unique_ptr<Archiver> archiver_for(const Globals& g) {
  return make_archiver(archiver_config(g));
}

}  // namespace ism
