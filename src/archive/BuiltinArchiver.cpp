/*
 * Writes ZIP archives and reads archives without starting the configured archiver program. add()
 * collects the sources and hands them to write_zip(), while extract() and list() fill ReadOptions
 * from the configuration and run either through the helper process or in this one. That choice is
 * made once, in the constructor, which also resolves the fallback readers to full paths. The
 * WaitPlan goes unused because each call returns only when its work is done.
 */
#include "archive/BuiltinArchiver.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <algorithm>

#include "archive/ArchiveReading.h"
#include "archive/ArchiveSources.h"
#include "archive/UnpackSandbox.h"
#include "archive/ZipWriter.h"

namespace ism {
namespace {

QString program(const QString& name) {
  // An empty name switches the fallback off and stays empty; a program that is not found ends up
  // the same way.
  if (name.isEmpty()) return {};
  return QStandardPaths::findExecutable(name);
}

// The most an extraction may write: the configured limit, but never more than the free space
// of the target's disk nor more than kExpansion times the archive (with a floor for small
// packages), so that a bomb stops long before it fills a ship's PC.
constexpr qint64 kExpansion = 16;
// The floor decides for archives below 16 MB, since 16 times 16 MB is 256 MB.
constexpr qint64 kFloorBytes = qint64(256) << 20;

// With 8 GB configured, a 10 MB archive may unpack to 256 MB (the floor beats 160 MB) and a 100 MB
// archive to 1600 MB, less if the disk has less room. All volumes count towards the archive's
// size.
qint64 extraction_limit(const ExtractJob& job, qint64 configured) {
  qint64 archive_bytes = 0;
  for (const QString& v : archive_volumes(job.archive)) archive_bytes += QFileInfo(v).size();
  qint64 limit = std::min(configured, std::max(kFloorBytes, kExpansion * archive_bytes));
  QString existing = QFileInfo(job.target).absoluteFilePath();
  // The target may not exist yet, so the disk is looked up through its nearest existing parent.
  // The root is its own parent, which ends the climb.
  while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
    const QString up = QFileInfo(existing).path();
    if (up == existing) break;
    existing = up;
  }
  const QStorageInfo disk(existing);
  if (disk.isValid() && disk.bytesAvailable() > 0) limit = std::min(limit, disk.bytesAvailable());
  return limit;
}

}  // namespace

QString find_unpack_helper(const QString& configured) {
  // A configured path is final: if it cannot be run the result is empty, and the usual places are
  // not searched.
  if (!configured.isEmpty()) return QFileInfo(configured).isExecutable() ? configured : QString();
  // applicationDirPath() needs an application object.
  if (QCoreApplication::instance() == nullptr) return {};
  const QString dir = QCoreApplication::applicationDirPath();
  for (const QString& candidate :
       {dir + QStringLiteral("/ism-unpack"), dir + QStringLiteral("/../libexec/ism/ism-unpack"),
        dir + QStringLiteral("/../tools/ism-unpack")}) {
    if (QFileInfo(candidate).isExecutable()) return QFileInfo(candidate).canonicalFilePath();
  }
  return {};
}

// helper_ is initialised from config_, not from the moved-from parameter, so config_ must stay
// declared before helper_.
BuiltinArchiver::BuiltinArchiver(ArchiverConfig config)
    : config_(std::move(config)), helper_(find_unpack_helper(config_.helper)) {
  config_.unar = program(config_.unar);
  config_.lsar = program(config_.lsar);
}

ArchiverResult BuiltinArchiver::add(const AddJob& job, const WaitPlan&) {
  QString error;
  const std::vector<SourceFile> files = collect_sources(job, &error);
  if (!error.isEmpty()) return ArchiverResult::failed(error);
  // Like the RAR command line, a run that finds nothing to add makes no archive.
  if (files.empty() && !QFileInfo::exists(job.archive)) return ArchiverResult::done();
  return write_zip(job.archive, files);
}

ArchiverResult BuiltinArchiver::extract(const ExtractJob& job, const WaitPlan&) {
  if (!QFileInfo(job.archive).isFile())
    return ArchiverResult::failed(QStringLiteral("File %1 Does Not Exist...").arg(job.archive));
  ReadOptions options;
  options.masks = job.masks;
  // The same computed limit goes to the reader through the options and to the helper as its own
  // bound.
  options.max_bytes = extraction_limit(job, config_.max_bytes);
  options.unar = config_.unar;
  options.lsar = config_.lsar;
  options.fallback_time_limit_ms = config_.time_limit_ms;
  if (helper_.isEmpty()) return extract_in_process(job, options);
  return sandboxed_extract(helper_, job, options, {config_.time_limit_ms, options.max_bytes});
}

std::optional<std::vector<ArchiveMember>> BuiltinArchiver::list(const QString& archive,
                                                                QString* error) {
  ReadOptions options;
  // Listing unpacks nothing into a target, so the configured limit applies without the size and
  // disk checks of extract().
  options.max_bytes = config_.max_bytes;
  options.unar = config_.unar;
  options.lsar = config_.lsar;
  options.fallback_time_limit_ms = config_.time_limit_ms;
  const QStringList volumes = archive_volumes(archive);
  if (helper_.isEmpty()) return list_members(volumes, options, error);
  return sandboxed_list(helper_, volumes, options, {config_.time_limit_ms, config_.max_bytes},
                        error);
}

}  // namespace ism
