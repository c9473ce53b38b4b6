/*
 * Turns pack and extract jobs into RAR argument lists, and matches names against masks by
 * translating each mask into an anchored regular expression.
 */
#include "archive/ArchiveJob.h"

#include <QRegularExpression>

namespace ism {

QStringList AddJob::rar_arguments() const {
  QStringList args{QStringLiteral("A")};
  if (recurse) args << QStringLiteral("-r");
  for (const QString& mask : excludes) args << QStringLiteral("-x") + mask;
  if (paths == StoredPaths::Relative) args << QStringLiteral("-ep1");
  if (paths == StoredPaths::NameOnly) args << QStringLiteral("-ep");
  if (!archive_path.isEmpty()) args << QStringLiteral("-ap") + archive_path;
  args << archive << sources;
  return args;
}

QStringList ExtractJob::rar_arguments() const {
  QStringList args{QStringLiteral("X")};
  if (overwrite) args << QStringLiteral("-o+");
  QString dir = target;
  // RAR takes a last argument ending in a slash as the destination directory; without the slash it
  // would read as one more mask.
  if (!dir.endsWith(u'/')) dir += u'/';
  args << archive << masks << dir;
  return args;
}

bool mask_matches(const QString& mask, const QString& name) {
  // "*.*" and "*" match every name, with or without an extension.
  if (mask == QLatin1String("*.*") || mask == QLatin1String("*")) return true;
  // Characters other than "*" and "?" are escaped. "data.*" becomes "data\..*" and then
  // "data(\..*)?", which takes "DATA" and "data.dbf" but not "data1.dbf".
  QString pattern;
  for (QChar c : mask) {
    if (c == u'*')
      pattern += QLatin1String(".*");
    else if (c == u'?')
      pattern += u'.';
    else
      pattern += QRegularExpression::escape(QString(c));
  }
  // "name.*" also matches "name" without extension, as the Windows archivers do.
  if (pattern.endsWith(QLatin1String("\\..*"))) pattern.insert(pattern.size() - 4, u'(') += u")?";
  const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption);
  return re.match(name).hasMatch();
}

}  // namespace ism
