/*
 * Decides whether a working year can be used and creates its directory when the user agrees.
 * NEW_YEAR takes the year from a global, builds the path with year_dir and then tests in a fixed
 * order: present, archived, absent. Only an absent year leads to a question and to copying the
 * template.
 */
#include "data/Years.h"

#include <QDir>
#include <QFile>

#include "data/Messages.h"
#include "platform/Paths.h"
#include "settings/CommonProcedures.h"

namespace ism {
namespace {

// Any name other than "cur_year_fixt", in any case, falls back to cur_year.
QString global_value(const Globals& g, const QString& name) {
  const QString n = name.trimmed().toLower();
  if (n == QLatin1String("cur_year_fixt")) return g.cur_year_fixt;
  return g.cur_year;
}

}  // namespace

QString year_dir(const DataEnv& env, const QString& year, const QString& branch) {
  QString b = branch.trimmed();
  b.replace(u'\\', u'/');
  return join_path(join_path(trim_right(env.g.SPR_soft), b), year.trimmed());
}

bool NEW_YEAR(DataEnv& env, bool, const QString& global_name, const QString& branch) {
  const QString year = global_value(env.g, global_name).trimmed();
  const QString dir = year_dir(env, year, branch);
  // Tested before the archive check, so a directory holding both userdocs.dbf and ".sub" files
  // counts as present.
  if (file_exists(join_path(dir, QStringLiteral("userdocs.dbf")))) return true;
  if (auto found = find_path(dir)) {
    const QStringList any = QDir(*found).entryList(QDir::Files);
    for (const QString& f : any) {
      if (f.endsWith(QLatin1String(".sub"), Qt::CaseInsensitive)) {
        env.prompter.message(msg::year_archived(year), Icon::Stop);
        return false;
      }
    }
  }
  if (env.prompter.question(msg::no_structure(year), Buttons::YesNo, Button::Yes, Icon::Question) !=
      Button::Yes)
    return false;
  const QString target = resolve_path(dir);
  if (!DIRMAKE(target)) return false;
  const auto templ = find_path(join_path(trim_right(env.g.SPR_soft), QStringLiteral("new_year")));
  if (!templ) return false;
  QDir from(*templ);
  for (const QString& f : from.entryList(QDir::Files)) {
    const QString to = join_path(target, f);
    // QFile::copy refuses to overwrite, so a file left in the directory has to go first.
    QFile::remove(to);
    if (!QFile::copy(from.filePath(f), to)) return false;
  }
  return true;
}

}  // namespace ism
