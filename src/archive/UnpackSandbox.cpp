/*
 * Runs the helper as a child process and turns its exit, its JSON output and the size of the
 * staging directory into a member list or an extraction result. run_helper makes one attempt and
 * blocks the calling thread while it polls the limits. sandboxed_list and sandboxed_extract build
 * the arguments and may try again with the fallback reader after a timeout, and failure_text words
 * what went wrong. An extraction counts as done when the helper has answered ok and a last
 * measurement of the staging directory is within the limit.
 */
#include "archive/UnpackSandbox.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace ism {
namespace {

// Walks the whole tree on each call, hidden files included, so run_helper spaces the calls out.
// Links to directories are not followed, so a link to a parent cannot make the walk endless.
qint64 tree_size(const QString& dir) {
  qint64 total = 0;
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) total += it.nextFileInfo().size();
  return total;
}

// The outcome of one attempt. `finished` says that an answer was parsed; its "ok" can still be
// false. run_helper sets at most one of timed_out, over_size and crash.
struct HelperRun {
  bool finished = false;  // ran to its end and printed a well-formed answer
  bool timed_out = false;
  bool over_size = false;
  QJsonObject answer;
  QString crash;  // how it ended when it did not answer
};

// Runs the helper; while it extracts into `staging`, `staged` hears how many bytes are there.
HelperRun run_helper(const QString& helper, const QStringList& args, const QString& staging,
                     const SandboxLimits& limits,
                     const std::function<void(qint64)>& staged = nullptr) {
  HelperRun run;
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  // A reader that asks for input gets end of file at once instead of waiting until the time limit.
  p.setStandardInputFile(QProcess::nullDevice());
  // The helper leads a process group of its own, so that stopping it stops the readers it
  // started too (unar would otherwise go on writing into the staging directory).
  p.setChildProcessModifier([] { ::setpgid(0, 0); });
  p.start(helper, args, QIODevice::ReadOnly);
  if (!p.waitForStarted(10000)) {
    run.crash = QStringLiteral("the reader could not be started");
    return run;
  }
  // The helper made itself a group leader, so its process id is also the group id. It is fetched
  // now because processId() gives 0 once the process has ended. The check for a positive id
  // matters: kill(0, SIGKILL) would hit this program's own group.
  const pid_t group = pid_t(p.processId());
  const auto stop_group = [group] {
    if (group > 0) ::kill(-group, SIGKILL);
  };
  QByteArray out;
  QElapsedTimer clock;
  clock.start();
  qint64 last_size_check = 0;
  // The wait is also the polling interval, so the limits are looked at about every 100 ms.
  while (!p.waitForFinished(100)) {
    out += p.readAllStandardOutput();
    // Standard error is read and dropped so that it does not pile up in QProcess's buffer.
    p.readAllStandardError();
    if (clock.elapsed() > limits.time_limit_ms) {
      run.timed_out = true;
    } else if (out.size() > (256 << 20)) {
      run.crash = QStringLiteral("the reader produced too much output");
    } else if (!staging.isEmpty() && clock.elapsed() - last_size_check >= (staged ? 250 : 500)) {
      last_size_check = clock.elapsed();
      // Measured every 500 ms, or 250 ms when someone listens to the progress. More can be written
      // between two measurements, so sandboxed_extract measures once more at the end.
      const qint64 size = tree_size(staging);
      run.over_size = size > limits.max_bytes;
      if (staged && !run.over_size) staged(size);
    }
    if (run.timed_out || run.over_size || !run.crash.isEmpty()) {
      stop_group();
      p.kill();
      // Collects the killed child, for at most 5 s.
      p.waitForFinished(5000);
      return run;
    }
  }
  // Whatever the helper left running goes with it.
  stop_group();
  // Picks up what arrived after the last poll; for a helper that ends within the first 100 ms this
  // is the whole answer.
  out += p.readAllStandardOutput();
  // A non-zero exit code also counts as a normal exit; the JSON answer decides between success and
  // failure.
  if (p.exitStatus() != QProcess::NormalExit) {
    run.crash = QStringLiteral("the reader stopped abnormally");
    return run;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(out);
  if (!doc.isObject()) {
    run.crash = QStringLiteral("the reader gave no answer");
    return run;
  }
  run.finished = true;
  run.answer = doc.object();
  return run;
}

// The size check comes before the `finished` check because sandboxed_extract can set over_size on
// a run that did finish. The default limits read as 600 s and 8192 MB. A finished run gives the
// helper's own message.
QString failure_text(const HelperRun& run, const QString& archive, const SandboxLimits& limits) {
  const QString name = QFileInfo(archive).fileName();
  if (run.timed_out)
    return QStringLiteral(
               "Archive %1 could not be read within %2 s; nothing has been "
               "extracted.")
        .arg(name)
        .arg(limits.time_limit_ms / 1000);
  if (run.over_size)
    return QStringLiteral("Archive %1 unpacks to more than %2 MB; nothing has been extracted.")
        .arg(name)
        .arg(limits.max_bytes >> 20);
  if (!run.finished)
    return QStringLiteral("Archive %1 cannot be read (%2); nothing has been extracted.")
        .arg(name, run.crash);
  return run.answer.value(QLatin1String("message")).toString();
}

}  // namespace

// Options and values are separate arguments, so paths with spaces need no quoting. Callers add
// "--" themselves before the volumes, so a file name that starts with a dash is not taken for an
// option.
QStringList sandbox_option_arguments(const ReadOptions& options) {
  QStringList args;
  for (const QString& m : options.masks) args << QStringLiteral("--mask") << m;
  args << QStringLiteral("--max-bytes") << QString::number(options.max_bytes);
  if (!options.unar.isEmpty()) args << QStringLiteral("--unar") << options.unar;
  if (!options.lsar.isEmpty()) args << QStringLiteral("--lsar") << options.lsar;
  if (options.unar_only) args << QStringLiteral("--unar-only");
  args << QStringLiteral("--time-limit") << QString::number(options.fallback_time_limit_ms);
  return args;
}

std::optional<std::vector<ArchiveMember>> sandboxed_list(const QString& helper,
                                                         const QStringList& volumes,
                                                         const ReadOptions& options,
                                                         const SandboxLimits& limits,
                                                         QString* error) {
  ReadOptions opts = options;
  HelperRun run;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Replaces the caller's own fallback limit. The limit holds for one attempt, so two attempts
    // can take twice as long: 20 minutes with the default.
    opts.fallback_time_limit_ms = limits.time_limit_ms;
    run = run_helper(helper,
                     QStringList{QStringLiteral("list")} + sandbox_option_arguments(opts) +
                         QStringList{QStringLiteral("--")} + volumes,
                     QString(), limits);
    // libarchive hangs on some RAR 5 members: the fallback reader gets one more try.
    if (!run.timed_out || opts.unar_only || opts.lsar.isEmpty()) break;
    opts.unar_only = true;
  }
  if (!run.finished || !run.answer.value(QLatin1String("ok")).toBool()) {
    // `error` may be null, as it is when sandboxed_extract lists for its progress total.
    if (error) *error = failure_text(run, volumes.value(0), limits);
    return std::nullopt;
  }
  std::vector<ArchiveMember> members;
  for (const QJsonValue& v : run.answer.value(QLatin1String("members")).toArray()) {
    const QJsonObject o = v.toObject();
    // A JSON field that is missing or of the wrong type becomes an empty name, 0 or false; it does
    // not make the listing fail.
    members.push_back({o.value(QLatin1String("name")).toString(),
                       o.value(QLatin1String("size")).toInteger(),
                       o.value(QLatin1String("dir")).toBool(), false, false});
  }
  return members;
}

ArchiverResult sandboxed_extract(const QString& helper, const ExtractJob& job,
                                 const ReadOptions& options, const SandboxLimits& limits) {
  return extract_through_staging(job, [&](const QString& staging) {
    const QStringList volumes = archive_volumes(job.archive);
    ReadOptions opts = options;
    // The smaller limit goes to the helper and is used again for the last check: 1 GB in the
    // options and 8 GB in the limits give 1 GB.
    opts.max_bytes = std::min(options.max_bytes, limits.max_bytes);
    // The share done comes from the sizes the archive's listing gives. The listing gets a few
    // seconds only, so that an archive that hangs its reader is not waited for twice; one
    // that cannot be listed shows no share and fails below with its own message.
    std::function<void(qint64)> staged;
    qint64 total = 0;
    if (job.progress) {
      SandboxLimits listing = limits;
      // The cap holds for one attempt in sandboxed_list, so with its retry an archive that hangs
      // can delay the extraction by about 10 s.
      listing.time_limit_ms = std::min(limits.time_limit_ms, 5000);
      if (const auto members = sandboxed_list(helper, volumes, options, listing, nullptr))
        for (const ArchiveMember& m : *members) total += m.directory ? 0 : m.size;
      staged = [&job, total](qint64 bytes) {
        // With 75 MB staged of 300 MB listed this reports 0.25. The cap at 1.0 covers listings
        // that give sizes too small, and a total of 0 reports 0.
        job.progress(total > 0 ? std::min(1.0, double(bytes) / double(total)) : 0.0);
      };
    }
    HelperRun run;
    for (int attempt = 0; attempt < 2; ++attempt) {
      opts.fallback_time_limit_ms = limits.time_limit_ms;
      run = run_helper(
          helper,
          QStringList{QStringLiteral("extract"), QStringLiteral("--staging"), staging} +
              sandbox_option_arguments(opts) + QStringList{QStringLiteral("--")} + volumes,
          staging, limits, staged);
      if (!run.timed_out || opts.unar_only || opts.unar.isEmpty()) break;
      // Partial files of the first attempt would count towards the size limit and mix with the
      // second attempt's files. The removal takes the directory itself too, so it is created
      // again.
      QDir(staging).removeRecursively();
      QDir().mkpath(staging);
      opts.unar_only = true;
    }
    if (run.finished && run.answer.value(QLatin1String("ok")).toBool()) {
      if (tree_size(staging) <= opts.max_bytes) {
        if (job.progress) job.progress(1.0);
        return ArchiverResult::done();
      }
      run.over_size = true;
    }
    ArchiverResult failure = ArchiverResult::failed(failure_text(run, job.archive, limits));
    // Sets the timeout apart from other failures for the caller; the message stays the same.
    if (run.timed_out) failure.state = ArchiverResult::State::TimedOut;
    return failure;
  });
}

}  // namespace ism
