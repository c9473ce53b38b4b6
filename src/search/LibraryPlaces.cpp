/*
 * Turns the folder names of libraries into one comparable form and derives from it which libraries
 * exist and which are remembered. The two list functions share the setting SPR_libr, one folder a
 * line: remember_library() appends to it, known_libraries() reads it back after the installation's
 * own folder.
 */
#include "search/LibraryPlaces.h"

#include <QDir>

#include "platform/Paths.h"

namespace ism {
namespace {

QString normal(const QString& dir) {
  QString d = QDir::cleanPath(resolve_path(dir.trimmed()));
  return d;
}

}  // namespace

QString default_library_dir(const Globals& g) {
  return join_path(trim_right(g.SPR_soft), QString::fromLatin1(kDefaultLibraryFolder));
}

QStringList known_libraries(const Globals& g) {
  QStringList out;
  QStringList candidates{default_library_dir(g)};
  candidates += g.SPR_libr.split(u'\n', Qt::SkipEmptyParts);
  for (const QString& c : candidates) {
    const QString d = normal(c);
    // Both sides are normalised, so two spellings of one path, such as a trailing separator, count
    // once.
    if (d.isEmpty() || out.contains(d)) continue;
    // Existence is tested at each call, so a remembered folder that is absent now stays in the
    // setting and reappears later.
    if (file_exists(join_path(d, QString::fromLatin1(kLibraryFile)))) out << d;
  }
  return out;
}

bool remember_library(Globals& g, const QString& dir) {
  const QString d = normal(dir);
  if (d.isEmpty() || d == normal(default_library_dir(g))) return false;
  QStringList list = g.SPR_libr.split(u'\n', Qt::SkipEmptyParts);
  for (const QString& l : list)
    if (normal(l) == d) return false;
  list << d;
  g.SPR_libr = list.join(u'\n');
  return true;
}

QString korv_editlibr_for(const Globals& g) {
  return g.user_rht >= g.nUsr_manager ? QStringLiteral("YES") : QString();
}

QString library_add_parent(const std::vector<LibraryRow>& rows, const QString& selected_key) {
  const QString root = QString::fromLatin1(kLibraryRootKey);
  // With "5_" selected, a document under "2_", the result is "2_"; a key not among the rows gives
  // the root.
  if (selected_key.trimmed().isEmpty()) return root;
  for (const LibraryRow& r : rows)
    if (r.key == selected_key.trimmed()) return r.folder ? r.key : r.parent;
  return root;
}

}  // namespace ism
