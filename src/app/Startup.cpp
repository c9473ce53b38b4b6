/*
 * Prepares the values the program starts with. startup_globals fills Globals with the help of
 * startup_user_name and read_start_directory, which answers each failure with an empty string. The
 * last two functions do not touch Globals; enter_program_directory changes the working directory
 * of the whole process.
 */
#include "app/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "platform/CyrillicCodePages.h"
#include "platform/Paths.h"

namespace ism {

QString startup_user_name(const QString& argument) {
  const QString name = argument.trimmed().toUpper().left(8);
  return name.isEmpty() ? QStringLiteral("RADA") : name;
}

QString read_start_directory(const QString& launch_dir) {
  if (!file_exists(join_path(launch_dir, QStringLiteral("ism.ini")))) return {};
  QFile f(resolve_path(join_path(launch_dir, QStringLiteral("reservat.ini"))));
  if (!f.open(QIODevice::ReadOnly)) return {};

  QString dir;
  const QString text = decode_windows_text(f.read(1 << 20));
  for (QString line : text.split(QLatin1Char('\n'))) {
    line = line.toUpper();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (!line.startsWith(QLatin1String("MAINDIR")) || eq < 0) continue;
    // There is no break, so a later MAINDIR line replaces an earlier one. "MainDir = /data/ism"
    // gives "/DATA/ISM"; trimming also removes the carriage return of a Windows line end.
    dir = line.mid(eq + 1).trimmed();
  }
  if (dir.isEmpty()) return {};
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  if (!dir_has_files(dir)) return {};
  QString real = resolve_path(dir);
  if (!real.endsWith(QLatin1Char('/'))) real += QLatin1Char('/');
  return real;
}

void startup_globals(Globals& g, const QStringList& arguments, const QString& launch_dir) {
  g.user_name = startup_user_name(arguments.isEmpty() ? QString() : arguments.front());
  g.comp_name = QStringLiteral("RADA");
  g.user_code.clear();
  // At level 0 menu_enabled refuses each bar that asks for R>=1 or more.
  g.user_rht = 0;
  g.korv_startdir = read_start_directory(launch_dir);
  g.korv_editlibr.clear();
}

QString program_directory() {
  QString dir = QCoreApplication::applicationDirPath();
  if (dir.isEmpty()) dir = QDir::currentPath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

bool enter_program_directory(const QString& dir) { return QDir::setCurrent(dir); }

}  // namespace ism
