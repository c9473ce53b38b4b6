/*
 * Builds paths and finds existing files whose names may differ in case from the path asked for.
 * find_path does the searching; resolve_path and the tests for existence, files and directories
 * are built on it and so follow the same matching. The disk is consulted anew on each call, with
 * nothing cached, and nothing here creates a file or directory.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ism {

// Drops any trailing white space, tabs and line ends included; leading blanks stay.
QString trim_right(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && text.at(n - 1).isSpace()) --n;
  return text.left(n);
}

// "/srv/ism  " and "/docs" give "/srv/ism/docs". With an empty a, b comes back untouched, so a
// relative b stays relative.
QString join_path(const QString& a, const QString& b) {
  const QString left = trim_right(a);
  if (left.isEmpty()) return b;
  if (b.isEmpty()) return left;
  const bool left_sep = left.endsWith(QLatin1Char('/'));
  const bool right_sep = b.startsWith(QLatin1Char('/'));
  if (left_sep && right_sep) return left + b.mid(1);
  if (left_sep || right_sep) return left + b;
  return left + QLatin1Char('/') + b;
}

namespace {

// Joins without touching blanks: names on disk may end in blanks.
QString join_raw(const QString& a, const QString& b) {
  if (a.isEmpty()) return b;
  return a.endsWith(QLatin1Char('/')) ? a + b : a + QLatin1Char('/') + b;
}

}  // namespace

std::optional<QString> find_path(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  // The usual case: an exact hit costs one look at the disk and no directory listing.
  if (QFileInfo::exists(path)) return path;

  // Walk from the longest existing prefix, matching the remaining components by case.
  const bool absolute = path.startsWith(QLatin1Char('/'));
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString current = absolute ? QStringLiteral("/") : QString();
  for (const QString& part : parts) {
    const QString exact = join_raw(current, part);
    // "." and ".." are taken as they are, since the listing below leaves them out.
    if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
      current = exact;
      continue;
    }
    // An empty current means a relative path; the working directory is listed, but current stays
    // empty so that the result remains relative.
    const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
    const QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QString found;
    for (const QString& name : names) {
      // For "/data/userdocs.dbf" with USERDOCS.DBF on disk, "data" is matched exactly and the
      // listing of /data supplies the real name. The first match is final: later components are
      // looked up below it alone.
      if (name.compare(part, Qt::CaseInsensitive) == 0) {
        found = name;
        break;
      }
    }
    if (found.isEmpty()) return std::nullopt;
    current = join_raw(current, found);
  }
  // Splitting lost a trailing separator; it is put back as the caller wrote it.
  if (path.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
    current += QLatin1Char('/');
  return current;
}

QString resolve_path(const QString& path) { return find_path(path).value_or(path); }

bool path_exists(const QString& path) { return find_path(path).has_value(); }

bool file_exists(const QString& path) {
  const auto p = find_path(path);
  // Tests the path found, not the one passed in, as the two may differ in case.
  return p && QFileInfo(*p).isFile();
}

bool dir_exists(const QString& path) {
  const auto p = find_path(path);
  return p && QFileInfo(*p).isDir();
}

bool dir_has_files(const QString& path) {
  const auto p = find_path(path);
  if (!p) return false;
  const QDir dir(*p);
  if (!dir.exists()) return false;
  // Hidden and system files count too.
  return !dir.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

QString default_installation_root() {
  const QString env = qEnvironmentVariable("ISM_HOME");
  // An empty ISM_HOME is treated like an unset one.
  if (!env.isEmpty()) return QDir::cleanPath(env);
  QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) data = join_path(home_directory(), QStringLiteral(".local/share"));
  return join_path(data, QStringLiteral("ism"));
}

QString home_directory() {
  QString home = QDir::homePath();
  while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) home.chop(1);
  return home;
}

}  // namespace ism
