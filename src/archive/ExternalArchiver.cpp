/*
 * Runs a configured RAR-compatible program to add and extract, and leaves listing to the built-in
 * archiver. run() starts the program, polls it until it ends or the WaitPlan's limit passes, and
 * turns its exit code into a result. An extraction that is waited for goes into a staging
 * directory and is checked there before anything is installed in the target; a detached one writes
 * to the target directly.
 */
#include "archive/ExternalArchiver.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "archive/ArchiveReading.h"
#include "archive/BuiltinArchiver.h"

namespace ism {

ExternalArchiver::ExternalArchiver(ArchiverConfig config) : config_(std::move(config)) {}

ArchiverResult ExternalArchiver::run(const QStringList& args, const WaitPlan& wait) {
  // A detached start reports Started, not success: nobody sees the exit code.
  if (wait.detach) {
    return QProcess::startDetached(config_.spr_rar, args)
               ? ArchiverResult{ArchiverResult::State::Started, {}}
               : ArchiverResult::failed(
                     QStringLiteral("%1 cannot be started.").arg(config_.spr_rar));
  }
  QProcess p;
  // Error messages share one stream with normal output, so the last line quoted in a failure can
  // come from either.
  p.setProcessChannelMode(QProcess::MergedChannels);
  // A program that asks a question reads end of file instead of waiting for an answer until the
  // time limit.
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(config_.spr_rar, args, QIODevice::ReadOnly);
  if (!p.waitForStarted(10000))
    return ArchiverResult::failed(QStringLiteral("%1 cannot be started.").arg(config_.spr_rar));
  QElapsedTimer clock;
  clock.start();
  QByteArray output;
  // The clamp keeps polling between 50 and 500 ms: an interval of 2000 is cut to 500, so the time
  // limit is noticed at most about half a second late.
  while (!p.waitForFinished(std::clamp(wait.interval_ms, 50, 500))) {
    // Each poll drains the pipe but keeps only the last 4096 bytes, enough for the closing
    // message.
    output += p.readAll().right(4096);
    if (clock.elapsed() >= wait.limit_ms()) {
      p.kill();
      // Waits for the killed process to end before its QProcess is destroyed.
      p.waitForFinished(5000);
      return ArchiverResult::timed_out(
          QStringLiteral("%1 did not finish in time.").arg(QFileInfo(config_.spr_rar).fileName()));
    }
  }
  output += p.readAll();
  // RAR exit codes: 0 success, 1 warnings only; anything else is a failure.
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1) {
    // Trimmed before the split, otherwise a final newline would make the last section empty.
    const QString tail = QString::fromLocal8Bit(output).trimmed().section(u'\n', -1).trimmed();
    return ArchiverResult::failed(
        QStringLiteral("%1 failed (exit code %2)%3")
            .arg(QFileInfo(config_.spr_rar).fileName())
            .arg(p.exitCode())
            .arg(tail.isEmpty() ? QString() : QStringLiteral(": ") + tail));
  }
  return ArchiverResult::done();
}

ArchiverResult ExternalArchiver::add(const AddJob& job, const WaitPlan& wait) {
  return run(job.rar_arguments(), wait);
}

ArchiverResult ExternalArchiver::extract(const ExtractJob& job, const WaitPlan& wait) {
  // With no wait there is no moment at which staged files could be checked and installed.
  if (wait.detach) return run(job.rar_arguments(), wait);
  return extract_through_staging(job, [&](const QString& staging) {
    ExtractJob staged = job;
    staged.target = staging;
    ArchiverResult result = run(staged.rar_arguments(), wait);
    qint64 total = 0;
    QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // A failed run is not scanned, and the first offending entry ends the loop; the failed result
    // keeps the staged files from being installed.
    while (result.ok() && it.hasNext()) {
      const QFileInfo fi = it.nextFileInfo();
      // isFile() and isDir() follow links, so isSymLink() has to be asked as well.
      if (fi.isSymLink() || (!fi.isFile() && !fi.isDir()))
        result = ArchiverResult::failed(
            QStringLiteral("Archive %1 holds a link \"%2\"; nothing has been extracted.")
                .arg(QFileInfo(job.archive).fileName(),
                     QDir(staging).relativeFilePath(fi.filePath())));
      else if ((total += fi.size()) > config_.max_bytes)
        result = ArchiverResult::failed(
            QStringLiteral("Archive %1 unpacks to more than %2 MB; nothing has been extracted.")
                .arg(QFileInfo(job.archive).fileName())
                .arg(config_.max_bytes >> 20));
    }
    return result;
  });
}

std::optional<std::vector<ArchiveMember>> ExternalArchiver::list(const QString& archive,
                                                                 QString* error) {
  ArchiverConfig builtin = config_;
  builtin.spr_rar.clear();
  // The built-in reader uses the same fallback programs and limits, so listing works even when the
  // external program is missing.
  return BuiltinArchiver(builtin).list(archive, error);
}

}  // namespace ism
