#include "settings/HomeDir.h"

#include <QFile>

#include "platform/Paths.h"
#include "settings/CommonProcedures.h"

namespace ism {

QString home_letters(const Globals& g) { return g.comp_name.left(3); }

HomeDir choose_home_dir(const Globals& g) {
  const QString letters = home_letters(g);
  const QString mem_name = QStringLiteral("korv_") + letters + QStringLiteral(".mem");

  // The pattern is used exactly as stored: a trailing blank or line break is part of the path
  // and makes it name no usable directory.
  QString dir;
  if (!g.user_name.startsWith(QLatin1String("KORVALD"))) {
    dir = memoread(join_path(g.SPR_soft, QStringLiteral("homedir.txt")));
    dir.replace(QLatin1String("{USER}"), g.user_name);
  }
  if (!dir.isEmpty()) {
    const auto found = find_path(dir);
    const bool has_mem = found && file_exists(*found + QLatin1Char('/') + mem_name);
    if (!found || (!has_mem && !dir_has_files(*found)))
      dir.clear();
    else
      dir = *found;
  }
  if (dir.isEmpty()) dir = home_directory();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');

  HomeDir h;
  h.dir = dir;
  h.home_mem = dir + mem_name;

  const QString store = dir + QStringLiteral("korv_") + letters;
  const QString dbf = store + QStringLiteral(".dbf");
  const QString fpt = store + QStringLiteral(".fpt");
  if (!file_exists(dbf) || !file_exists(fpt)) {
    const QString tdbf = join_path(g.SPR_soft, QStringLiteral("korv_res.dbf"));
    const QString tfpt = join_path(g.SPR_soft, QStringLiteral("korv_res.fpt"));
    if (file_exists(tdbf) && file_exists(tfpt)) {
      // Copy errors are of no consequence: the program then runs without the store.
      QFile::remove(dbf);
      QFile::remove(fpt);
      QFile::copy(resolve_path(tdbf), dbf);
      QFile::copy(resolve_path(tfpt), fpt);
    }
  }
  if (file_exists(dbf) && file_exists(fpt)) h.resource_store = resolve_path(dbf);
  return h;
}

}  // namespace ism
