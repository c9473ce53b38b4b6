// What package-list and package-extract accept: a package with a valid description and
// trailer, or a plain archive. An empty file, and a file that claims to be a package (named
// ".ISM", or ending in what begins like a trailer) without a valid trailer, are refused with
// package-info's message instead of being read as a plain archive.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include "exchange/Package.h"

namespace ism::admin {

// Why `path` cannot be read as a package or archive; empty when it can.
inline QString package_source_problem(const QString& path) {
  const QFileInfo fi(path);
  if (fi.size() == 0)
    return QStringLiteral("%1 is empty: it is neither a package nor an archive").arg(path);
  if (read_package_description(path)) return {};
  bool claims = fi.suffix().compare(QLatin1String("ISM"), Qt::CaseInsensitive) == 0;
  QFile f(path);
  if (!claims && fi.size() >= 20 && f.open(QIODevice::ReadOnly) && f.seek(fi.size() - 20))
    claims = f.read(3) == "ISM";
  if (!claims) return {};
  return QStringLiteral("%1 is not a package: it ends without a valid description and trailer")
      .arg(path);
}

}  // namespace ism::admin
