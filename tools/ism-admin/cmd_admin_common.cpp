/*
 * Finds the branch directory that belongs to a ship's name by going through the reindex sources,
 * and prints the program's messages with plain line ends.
 */
#include "cmd_admin_common.h"

#include <cstdio>

#include "data/ReindexRun.h"

namespace ism::admin {

std::optional<QString> branch_of_vessel(DataSession& s, const QString& name) {
  if (s.g.is_ship) return QStringLiteral("VES_DATA");
  for (const ReindexSource& src : reindex_sources(*s.env)) {
    // Sources without a branch are passed over, so a returned branch is never empty.
    if (!src.branch.isEmpty() && src.caption.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
      return src.branch;
  }
  fail(QStringLiteral("no vessel named %1 with a branch directory").arg(name.trimmed()));
  return std::nullopt;
}

void print_message(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  std::printf("%s\n", qUtf8Printable(t));
}

}  // namespace ism::admin
