// The archive inside a package, ready for the archiver: a ".ISM" package (or the first volume
// of a set) is recovered into a private temporary directory, with the further volumes of its
// set linked beside the copy; any other file is taken as a plain archive. The temporary copy
// goes when the object does.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace ism {

class PackageArchive {
 public:
  explicit PackageArchive(const QString& path);

  // The archive to read; empty when the package's trailer promises an archive it lacks.
  const QString& archive() const { return archive_; }
  bool is_package() const { return package_; }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString archive_;
  bool package_ = false;
};

}  // namespace ism
