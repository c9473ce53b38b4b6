// Fuzzes the extraction path: listing and extracting an arbitrary archive into a staging
// directory must never write outside it, never leave a link, and stay within the byte limit.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>

#include "archive/ArchiveReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir;
  const QString archive = dir.filePath(QStringLiteral("in/a.rar"));
  QDir().mkpath(dir.filePath(QStringLiteral("in")));
  {
    QFile f(archive);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  ism::ReadOptions options;  // libarchive only: no fallback processes while fuzzing
  options.max_bytes = 4 << 20;
  QString error;
  (void)ism::list_members({archive}, options, &error);
  const QString staging = dir.filePath(QStringLiteral("stage"));
  QDir(staging).removeRecursively();
  QDir().mkpath(staging);
  const ism::ArchiverResult r = ism::extract_to_staging({archive}, staging, options);
  qint64 total = 0;
  QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo fi = it.nextFileInfo();
    if (fi.isSymLink()) __builtin_trap();
    if (fi.isFile()) total += fi.size();
  }
  if (r.ok() && total > options.max_bytes) __builtin_trap();
  // Nothing may appear beside the staging directory.
  if (QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() != 2)
    __builtin_trap();
  return 0;
}
