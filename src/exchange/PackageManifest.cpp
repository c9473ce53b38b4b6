/*
 * Writes and checks the SHA-256 list that travels inside a package. When packing, the source files
 * are collected from the archiver jobs, hashed on disk and turned into text, which goes into the
 * archive as a separate last run. When unpacking, the extracted directory is compared with that
 * text in both directions, and the list is deleted once it agrees. Both sides rely on the same
 * line layout and on names relative to the package's root.
 */
#include "exchange/PackageManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "archive/ArchiveSources.h"

namespace ism {
namespace {

constexpr qint64 kChunk = 1 << 20;

// Streams the file through the hash, so that large files are not held in memory. The result is 64
// lower-case hex digits; nullopt means that opening or reading failed.
std::optional<QByteArray> sha256_of(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&f)) return std::nullopt;
  return hash.result().toHex();
}

// At least 1, so that a set of empty files does not make the progress fraction divide by zero.
qint64 total_size(const std::vector<std::pair<QString, QString>>& files) {
  qint64 total = 0;
  for (const auto& [name, path] : files) total += QFileInfo(path).size();
  return std::max<qint64>(total, 1);
}

}  // namespace

// Callers must look at *error, not at the text: an empty file list also gives an empty text,
// without an error.
QByteArray manifest_text(const std::vector<std::pair<QString, QString>>& files, QString* error,
                         const ExchangeProgress& progress) {
  QByteArray out;
  const qint64 total = total_size(files);
  qint64 done = 0;
  for (const auto& [name, path] : files) {
    const auto hash = sha256_of(path);
    if (!hash) {
      if (error) *error = QStringLiteral("%1 cannot be read.").arg(QDir::toNativeSeparators(path));
      return {};
    }
    out += *hash + "  " + name.toUtf8() + '\n';
    done += QFileInfo(path).size();
    if (progress) progress(double(done) / double(total), name);
  }
  return out;
}

namespace {

// The jobs with a stale manifest of the sources left out.
std::vector<AddJob> without_manifest(std::vector<AddJob> jobs) {
  for (AddJob& job : jobs) job.excludes << QString::fromLatin1(kManifestName);
  return jobs;
}

// The files the jobs store: (stored name, path), each name once.
ArchiverResult stored_files(const std::vector<AddJob>& jobs,
                            std::vector<std::pair<QString, QString>>* files) {
  QSet<QString> stored;
  for (AddJob job : without_manifest(jobs)) {
    job.archive = jobs.front().archive;
    QString error;
    for (const SourceFile& f : collect_sources(job, &error)) {
      if (f.directory || stored.contains(f.stored)) continue;
      stored.insert(f.stored);
      files->emplace_back(f.stored, f.path);
    }
    if (!error.isEmpty()) return ArchiverResult::failed(error);
  }
  return ArchiverResult::done();
}

ArchiverResult write_and_add(Archiver& archiver, const QString& archive, const QByteArray& text,
                             const WaitPlan& wait, const QString& scratch_dir) {
  const QString manifest = QDir(scratch_dir).filePath(QString::fromLatin1(kManifestName));
  {
    // The inner block closes the file, and so flushes it, before the archiver reads it.
    QFile f(manifest);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
      return ArchiverResult::failed(
          QStringLiteral("%1 cannot be written.").arg(QDir::toNativeSeparators(manifest)));
  }
  AddJob job;
  job.archive = archive;
  job.sources = {manifest};
  // Stored without its directory, the manifest lands at the archive's root, where
  // verify_manifest() looks for it.
  job.paths = StoredPaths::NameOnly;
  ArchiverResult r = archiver.add(job, wait);
  QFile::remove(manifest);
  return r;
}

}  // namespace

// Hashes the sources as they are on disk now, after the caller's runs, so they must not change
// between those runs and this call; pack_year() holds the year's tables for that time.
ArchiverResult add_manifest(Archiver& archiver, const std::vector<AddJob>& jobs,
                            const WaitPlan& wait, const QString& scratch_dir) {
  if (jobs.empty()) return ArchiverResult::failed(QStringLiteral("Nothing to archive."));
  std::vector<std::pair<QString, QString>> files;
  if (ArchiverResult r = stored_files(jobs, &files); !r.ok()) return r;
  QString error;
  const QByteArray text = manifest_text(files, &error);
  if (!error.isEmpty()) return ArchiverResult::failed(error);
  return write_and_add(archiver, jobs.front().archive, text, wait, scratch_dir);
}

QString check_and_drop_manifest(const QString& dir, const ExchangeProgress& progress) {
  const ManifestCheck check = verify_manifest(dir, progress);
  if (!check.problem.isEmpty()) return check.problem;
  QFile::remove(QDir(dir).filePath(QString::fromLatin1(kManifestName)));
  return {};
}

ArchiverResult add_with_manifest(Archiver& archiver, const std::vector<AddJob>& jobs,
                                 const WaitPlan& wait, const QString& scratch_dir,
                                 const ExchangeProgress& progress) {
  if (jobs.empty()) return ArchiverResult::failed(QStringLiteral("Nothing to archive."));
  const QString archive = jobs.front().archive;
  std::vector<std::pair<QString, QString>> files;
  if (ArchiverResult r = stored_files(jobs, &files); !r.ok()) return r;
  QString error;
  // Hashing comes before packing and takes the first 0.3 of the progress. A source that changes
  // between the two is packed with a hash that no longer fits, and the package is refused when it
  // is checked.
  const QByteArray text = manifest_text(
      files, &error,
      progress ? ExchangeProgress([&](double f, const QString& t) { return progress(f * 0.3, t); })
               : ExchangeProgress());
  if (!error.isEmpty()) return ArchiverResult::failed(error);

  const auto drop = [&](ArchiverResult r) {
    QFile::remove(archive);
    return r;
  };
  const std::vector<AddJob> runs = without_manifest(jobs);
  for (size_t i = 0; i < runs.size(); ++i) {
    AddJob job = runs[i];
    job.archive = archive;
    // The extra share in the divisor is the manifest's own run: with two jobs the runs start at
    // 0.3 and about 0.53, which leaves the part from about 0.77 to the manifest.
    if (progress) progress(0.3 + 0.7 * double(i) / double(jobs.size() + 1), archive);
    ArchiverResult r = archiver.add(job, wait);
    if (!r.ok()) return drop(r);
  }
  if (ArchiverResult r = write_and_add(archiver, archive, text, wait, scratch_dir); !r.ok())
    return drop(r);
  if (progress) progress(1.0, archive);
  return ArchiverResult::done();
}

ManifestCheck verify_manifest(const QString& dir, const ExchangeProgress& progress) {
  ManifestCheck check;
  const QString manifest = QDir(dir).filePath(QString::fromLatin1(kManifestName));
  QFile f(manifest);
  if (!f.exists()) return check;
  check.present = true;
  if (!f.open(QIODevice::ReadOnly)) {
    check.problem = QStringLiteral("The package's manifest %1 cannot be read.")
                        .arg(QString::fromLatin1(kManifestName));
    return check;
  }
  std::vector<std::pair<QString, QByteArray>> listed;
  while (!f.atEnd()) {
    const QByteArray line = f.readLine().trimmed();
    if (line.isEmpty()) continue;
    const qsizetype sep = line.indexOf("  ");
    // 64 hex digits come before the two blanks, so the first pair of blanks must stand at index
    // 64; a shorter or longer hash, or a line without the pair, counts as damage.
    if (sep != 64) {
      check.problem = QStringLiteral("The package's manifest %1 is damaged.")
                          .arg(QString::fromLatin1(kManifestName));
      return check;
    }
    listed.emplace_back(QString::fromUtf8(line.mid(sep + 2)), line.left(64).toLower());
  }
  QSet<QString> names;
  for (size_t i = 0; i < listed.size(); ++i) {
    const auto& [name, hash] = listed[i];
    names.insert(name);
    const QString path = QDir(dir).filePath(name);
    // An absolute name or one with ".." is turned away before its file is hashed, so that a listed
    // name does not lead out of `dir`.
    if (name.startsWith(u'/') || name.contains(QLatin1String("..")) || !QFileInfo(path).isFile()) {
      check.problem = QStringLiteral("The package's member %1 is missing.").arg(name);
      return check;
    }
    // An unreadable file gives an empty value, which never equals a 64-digit hash, so it is
    // reported as damaged.
    if (sha256_of(path).value_or(QByteArray()) != hash) {
      check.problem =
          QStringLiteral("The package's member %1 is damaged or has been changed.").arg(name);
      return check;
    }
    if (progress) progress(double(i + 1) / double(listed.size()), name);
  }
  // The reverse check: hidden and system files are walked too, so that an extra member of that
  // kind is also reported.
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString name = QDir(dir).relativeFilePath(it.next());
    if (name == QLatin1String(kManifestName) || names.contains(name)) continue;
    check.problem =
        QStringLiteral("The package holds the member %1, which its manifest does not list.")
            .arg(name);
    return check;
  }
  return check;
}

}  // namespace ism
