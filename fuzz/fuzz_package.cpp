// Fuzzes the package trailer and description reader, the import mark and the recovery cut.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "exchange/Package.h"

// Writes the input to one reused file, reads its description, recovers the archive and marks the
// file last, so the first two steps see the input unchanged. A broken size rule traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("P.ISM"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  if (const auto info = ism::read_package_description(path)) {
    if (info->trailer.description_size < 100 || info->file_size != qint64(size)) __builtin_trap();
    (void)ism::PackageDescription::decode(info->description_bytes);
  }
  const QString copy = ism::recover_package_archive(path, dir.path() + QStringLiteral("/in"));
  // QFileInfo gives size 0 for a missing file, so this also catches a returned path with nothing
  // behind it.
  if (!copy.isEmpty() && QFileInfo(copy).size() <= 0) __builtin_trap();
  (void)ism::mark_package_imported(path);
  if (QFileInfo(path).size() != qint64(size)) __builtin_trap();  // marking never changes the size
  // Copies would otherwise pile up over many runs.
  if (!copy.isEmpty()) QFile::remove(copy);
  return 0;
}
