/*
 * Renders documents through a separate helper program, one job at a time, talking to it in lines
 * of JSON over its standard input and output. convert() queues a job; pump() marks the front one
 * as busy, starts the helper if needed and sends the job once the helper has said it is ready. The
 * job stays at the front of the queue until on_output() sees its answer or fail_current() gives it
 * up. One timer guards both the start and the running job. All of it depends on the event loop.
 */
#include "platform/RenderHelperProcess.h"

#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

namespace ism {
namespace {

constexpr int kStartLimitMs = 90000;  // LibreOffice's first start in a fresh profile is slow

QString helper_program(const RendererOptions& options) {
  if (!options.helper.isEmpty()) return options.helper;
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ism-render");
  if (QFileInfo::exists(beside)) return beside;
  // Installed, the helper lives in libexec; the build tree keeps the tools apart from the
  // program and the tests.
  for (const char* rel : {"/../libexec/ism/ism-render", "/../tools/ism-render",
                          "/../../tools/ism-render", "/../../../tools/ism-render"}) {
    const QString p = QCoreApplication::applicationDirPath() + QLatin1String(rel);
    if (QFileInfo::exists(p)) return QFileInfo(p).canonicalFilePath();
  }
  // As a bare name it is left to the system's search path.
  return QStringLiteral("ism-render");
}

}  // namespace

RenderHelperProcess::RenderHelperProcess(const RendererOptions& options, QObject* parent)
    : QObject(parent), options_(options) {
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] {
    // The same timer covers two phases: before the ready message the start limit applies,
    // afterwards the limit of the front job.
    const int limit_ms =
        queue_.empty() ? 0 : (ready_ ? queue_.front().time_limit_ms : kStartLimitMs);
    // Rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2.
    const int seconds = std::max(1, (limit_ms + 999) / 1000);
    fail_current(
        ready_ ? QStringLiteral("The document could not be rendered within %1 s.").arg(seconds)
               : QStringLiteral("The renderer did not start within %1 s.").arg(seconds));
  });
}

RenderHelperProcess::~RenderHelperProcess() { stop(); }

bool RenderHelperProcess::running() const {
  // A helper that is still starting counts as running, so no second one is launched beside it.
  return process_ && process_->state() != QProcess::NotRunning;
}

void RenderHelperProcess::stop() {
  if (!process_) return;
  // Disconnected first, or the end of the process would reach on_ended() and be reported as a
  // failure.
  process_->disconnect(this);
  if (process_->state() != QProcess::NotRunning) {
    process_->closeWriteChannel();  // the helper ends on end of input
    if (!process_->waitForFinished(3000)) {
      process_->kill();
      process_->waitForFinished(3000);
    }
  }
  process_->deleteLater();
  process_ = nullptr;
  ready_ = false;
  busy_ = false;
  buffer_.clear();
}

void RenderHelperProcess::convert(const QString& input, const QString& output, int time_limit_ms,
                                  Done done) {
  queue_.push_back({next_id_++, input, output, time_limit_ms, std::move(done)});
  // Deferred to the event loop, so done is never called from inside convert().
  QTimer::singleShot(0, this, &RenderHelperProcess::pump);
}

bool RenderHelperProcess::ensure_started() {
  if (running()) return true;
  if (process_) stop();
  QString profile = options_.profile_dir.isEmpty() ? options_.cache_dir + QStringLiteral("/profile")
                                                   : options_.profile_dir;
  QDir().mkpath(profile);
  profile = QFileInfo(profile).absoluteFilePath();
  QStringList args{QStringLiteral("--profile"),     profile,
                   QStringLiteral("--program-dir"), options_.program_dir,
                   QStringLiteral("--soffice"),     options_.soffice};
  if (!options_.use_kit) args << QStringLiteral("--no-kit");
  if (options_.memory_limit_mb > 0)
    args << QStringLiteral("--memory-mb") << QString::number(options_.memory_limit_mb);
  process_ = new QProcess(this);
  // Error output goes to this program's own, leaving standard output to the protocol alone.
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(process_, &QProcess::readyReadStandardOutput, this, &RenderHelperProcess::on_output);
  connect(process_, &QProcess::finished, this, &RenderHelperProcess::on_ended);
  // QProcess does not emit finished() for a program that never started, so this case is passed on
  // here. Other errors are left out because a crash arrives through finished() and would be
  // handled twice.
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) on_ended();
  });
  ready_ = false;
  ++starts_;
  process_->start(helper_program(options_), args);
  timer_->start(kStartLimitMs);
  return true;
}

void RenderHelperProcess::pump() {
  // A job in progress blocks the rest; its end schedules the next pump().
  if (busy_ || queue_.empty()) return;
  busy_ = true;
  ensure_started();
  // A helper just launched is not ready yet; on_output() then sends this job when the ready
  // message arrives.
  if (ready_) send(queue_.front());
}

void RenderHelperProcess::send(const Job& job) {
  const QJsonObject req{{"id", job.id}, {"input", job.input}, {"output", job.output}};
  // Compact JSON contains no line break, so the newline marks the end of the request.
  process_->write(QJsonDocument(req).toJson(QJsonDocument::Compact) + '\n');
  // The limit runs from sending; time spent in the queue or on the helper's start does not count.
  timer_->start(job.time_limit_ms);
}

void RenderHelperProcess::on_output() {
  if (!process_) return;
  // Output arrives in arbitrary pieces; an incomplete last line waits in buffer_ for the rest.
  buffer_ += process_->readAllStandardOutput();
  qsizetype nl;
  while ((nl = buffer_.indexOf('\n')) >= 0) {
    const QByteArray line = buffer_.left(nl);
    buffer_.remove(0, nl + 1);
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.isEmpty()) continue;  // not ours
    if (o.contains(QLatin1String("ready"))) {
      if (!o.value(QLatin1String("ready")).toBool()) {
        fail_current(o.value(QLatin1String("message")).toString());
        // fail_current() has dropped the process and cleared buffer_, so the loop must not go on.
        return;
      }
      ready_ = true;
      engine_ = o.value(QLatin1String("engine")).toString();
      timer_->stop();
      if (busy_ && !queue_.empty()) send(queue_.front());
      continue;
    }
    // Only the answer to the front job counts; a line with another id is skipped.
    if (queue_.empty() || o.value(QLatin1String("id")).toInt() != queue_.front().id) continue;
    timer_->stop();
    // The job leaves the queue and busy_ is cleared before done runs, so the callback may queue
    // another conversion. It must not destroy this object, whose members are used again
    // afterwards.
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = false;
    const bool ok = o.value(QLatin1String("ok")).toBool();
    job.done(ok, ok ? QString() : o.value(QLatin1String("message")).toString());
    QTimer::singleShot(0, this, &RenderHelperProcess::pump);
  }
}

void RenderHelperProcess::on_ended() {
  if (!process_) return;
  const bool failed_to_start = process_->error() == QProcess::FailedToStart;
  fail_current(failed_to_start
                   ? QStringLiteral("The renderer program cannot be started.")
                   : QStringLiteral("The renderer stopped while it rendered the document."));
}

// Ends the helper whatever its state and fails the front job if one is in progress; jobs behind it
// stay queued and go to a new helper. With no job in progress no callback is made.
void RenderHelperProcess::fail_current(const QString& why) {
  timer_->stop();
  // The helper is finished with: a hung or crashed one is killed, the next job starts anew.
  if (process_) {
    // Keeps the kill below from coming back through on_ended() and failing a second job.
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
      // The helper leads its own process group; a fallback soffice it started goes with it.
      if (process_->processId() > 0) ::kill(-static_cast<pid_t>(process_->processId()), SIGKILL);
      process_->kill();
      process_->waitForFinished(3000);
    }
    // Deleted later because this can run inside a signal of that same process.
    process_->deleteLater();
    process_ = nullptr;
  }
  ready_ = false;
  buffer_.clear();
  if (busy_ && !queue_.empty()) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = false;
    job.done(false, why);
  }
  busy_ = false;
  QTimer::singleShot(0, this, &RenderHelperProcess::pump);
}

}  // namespace ism
