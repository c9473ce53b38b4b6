/*
 * Turns a file into something the archiver can open: a file without a readable package description
 * is used directly, while a package is cut to its archive in a temporary directory, where links to
 * its further volumes follow.
 */
#include "exchange/PackageArchive.h"

#include <QFile>
#include <QFileInfo>

#include "exchange/Package.h"
#include "exchange/PackageNames.h"

namespace ism {

PackageArchive::PackageArchive(const QString& path) {
  if (!read_package_description(path)) {
    archive_ = path;
    return;
  }
  package_ = true;
  dir_ = std::make_unique<QTemporaryDir>();
  if (!dir_->isValid()) return;
  archive_ = recover_package_archive(path, dir_->path());
  if (archive_.isEmpty() || !is_volume_set(path)) return;
  for (const QString& volume : volume_set_files(path)) {
    if (volume == path) continue;
    QFile::link(QFileInfo(volume).absoluteFilePath(), dir_->filePath(QFileInfo(volume).fileName()));
  }
}

}  // namespace ism
