#include "documents/OperativeYear.h"

#include "app/Globals.h"
#include "data/Messages.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFile>

namespace ism {

QString operative_year_dir(const Globals& g, const QString& branch, const QString& year) {
  return join_path(join_path(trim_right(g.SPR_user), branch.trimmed()), year.trimmed());
}

bool operative_year_check(const Globals& g, Prompter& prompter) {
  const QString branch = g.cur_year.trimmed();
  const QString year = g.cur_year_fixt.trimmed();
  if (branch.isEmpty() || year.isEmpty()) return false;
  const QString dir = operative_year_dir(g, branch, year);
  if (file_exists(join_path(dir, QStringLiteral("userdocs.dbf")))) return true;
  if (const auto found = find_path(dir)) {
    // A .sub file with no userdocs.dbf beside it means an archived year, which must not be
    // overlaid with an empty structure.
    for (const QString& f : QDir(*found).entryList(QDir::Files)) {
      if (f.endsWith(QLatin1String(".sub"), Qt::CaseInsensitive)) {
        prompter.message(msg::year_archived(year), Icon::Stop);
        return false;
      }
    }
  }
  if (prompter.question(msg::no_structure(year), Buttons::YesNo, Button::Yes, Icon::Question) !=
      Button::Yes)
    return false;
  const QString target = resolve_path(dir);
  if (!QDir().mkpath(target)) return false;
  const auto templ = find_path(join_path(trim_right(g.SPR_soft), QStringLiteral("new_year")));
  if (!templ) return false;
  const QDir from(*templ);
  for (const QString& f : from.entryList(QDir::Files)) {
    const QString to = join_path(target, f);
    // QFile::copy refuses to overwrite, so a file already there would end the copying.
    QFile::remove(to);
    if (!QFile::copy(from.filePath(f), to)) return false;
  }
  return file_exists(join_path(target, QStringLiteral("userdocs.dbf")));
}

}  // namespace ism
