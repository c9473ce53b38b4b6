/*
 * Builds the file names of packages and archives and recognises the parts of a volume set. Vessel
 * names are cleaned first, then joined with a date, year or stamp and, for some kinds, turned into
 * capitals as a whole. The functions keep no state, and all but the directory listing of a volume
 * set work on text alone.
 */
#include "exchange/PackageNames.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "exchange/PackageDescription.h"

namespace ism {

// The first 16 characters reach to the minutes: 05.03.2024 14:07 becomes 05_03_2024_14_07, and
// anything after them is dropped.
QString package_stamp(const QDateTime& at) {
  QString text = package_datetime_text(at).left(16);
  for (QChar& c : text)
    if (c == u'.' || c == u' ' || c == u':') c = u'_';
  return text;
}

QString package_date(const QDate& day) {
  return day.toString(QStringLiteral("dd.MM.yyyy")).replace(u'.', u'_');
}

QString vessel_file_stem(const QString& vessel) {
  QString stem = vessel.trimmed();
  for (QChar& c : stem) {
    // Control characters are replaced too; "M/V Nord" becomes "M_V Nord".
    if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c)) c = u'_';
  }
  return stem;
}

QString operative_package_name(const QString& vessel, bool all_data, const QString& stamp) {
  return (vessel_file_stem(vessel) + (all_data ? QStringLiteral("_ALL_") : QStringLiteral("_")) +
          stamp + QStringLiteral(".ISM"))
      .toUpper();
}

QString manuals_package_name(const QString& date) {
  return QStringLiteral("DOCUMS_") + date + QStringLiteral(".rar");
}

QString init_package_name(const QString& vessel, const QString& date) {
  return vessel_file_stem(vessel) + QStringLiteral("_INIT_") + date + QStringLiteral(".rar");
}

QString year_archive_name(const QString& vessel, const QString& year) {
  return (vessel_file_stem(vessel) + u'_' + year + QStringLiteral(".SUB")).toUpper();
}

QString capitalised_file_path(const QString& path) {
  const QFileInfo fi(path);
  const QString dir = fi.path();
  const QString name = fi.fileName().toUpper();
  // QFileInfo gives "." as the path of a bare name; such a name stays bare, while "./a.ism"
  // becomes "./A.ISM".
  return dir == u'.' && !path.startsWith(QLatin1String("./")) ? name : dir + u'/' + name;
}

bool is_volume_set(const QString& path) {
  return QFileInfo(path).fileName().contains(QLatin1String(".PART"), Qt::CaseInsensitive);
}

QStringList volume_set_files(const QString& path) {
  const QFileInfo fi(path);
  const QString name = fi.fileName();
  const qsizetype at = name.indexOf(QLatin1String(".PART"), 0, Qt::CaseInsensitive);
  if (at < 0) return {path};
  const QString prefix = name.left(at + 5);
  QStringList out;
  const QDir dir = fi.dir();
  for (const QString& entry : dir.entryList(QDir::Files, QDir::Name)) {
    // Another point must follow after ".PART": with the prefix "X.PART", X.PART1.ISM belongs to
    // the set and X.PART1 does not.
    if (entry.startsWith(prefix, Qt::CaseInsensitive) && entry.indexOf(u'.', at + 5) >= 0)
      out << dir.filePath(entry);
  }
  return out;
}

QString volume_name(const QString& stem, int number, int count, const QString& extension) {
  // With 12 volumes the width is 2, giving PART01 to PART12, so that sorting by name keeps them in
  // order, PART02 before PART10.
  const int width = static_cast<int>(QString::number(std::max(count, 1)).size());
  return stem + QStringLiteral(".PART") + QStringLiteral("%1").arg(number, width, 10, QChar(u'0')) +
         extension;
}

}  // namespace ism
