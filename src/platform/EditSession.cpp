/*
 * Runs an external editor on a temporary copy of a record's document and writes the changed file
 * back to the record. start() loads and decodes the field, then begin() takes the edit lock,
 * writes the copy, launches the editor and sets up the watcher and timers. Watcher events and
 * every fourth poll go through on_changed() to the settle timer, whose timeout runs try_store();
 * the poll also notices the editor's end and leads to finish(). last_file_bytes_ tells whether the
 * file has changed, baseline_stored_ whether the field has.
 */
#include "platform/EditSession.h"

#include <signal.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>

#include "platform/DocumentSizes.h"
#include "platform/EditLock.h"
#include "platform/Prompter.h"

namespace ism {
namespace {

constexpr char kRecordNote[] = "record.txt";

// Entries must be upper case, because editor_for() upper-cases the extension before looking it up.
const QStringList& office_extensions() {
  static const QStringList list{"DOC", "DOCX", "RTF", "ODT", "XLS", "XLSX", "ODS", "CSV", "TXT"};
  return list;
}

// The name the file gets in the session's directory: the original name without any path,
// always ending in the document's own extension.
QString session_file_name(const EmbeddedDocument& doc) {
  QString ext = doc.extension.toLower();
  if (ext.isEmpty()) ext = QStringLiteral("bin");
  // Both separators are cut, since the name may come from Windows: "C:\Docs\plan.v2" gives
  // "plan.v2".
  QString name = doc.file_name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
  name.remove(QLatin1Char('\0'));
  // A leading dot would hide the file, and ".." would point outside the session's directory.
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name = QStringLiteral("document");
  // The editor should recognise the type from the name: "plan.v2" with extension DOCX becomes
  // "plan.v2.docx", while "report.DOC" with DOC stays as it is.
  if (QFileInfo(name).suffix().compare(ext, Qt::CaseInsensitive) != 0)
    name += QLatin1Char('.') + ext;
  return name;
}

std::optional<QByteArray> read_file(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

// A process that ended but was not reaped yet (our detached editor's parent is init, which
// may be slow to reap in a container) counts as ended.
bool process_alive(qint64 pid) {
  // Signal 0 only tests that the process exists. Zero and negative ids are ruled out first because
  // kill() would take them as process groups.
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  // The state letter stands two places after the parenthesis closing the program's name. The name
  // may itself contain ")", hence the last one: in "42 (a) b) Z 1" it is at index 8 and the state
  // at 10.
  const qsizetype close = line.lastIndexOf(')');
  return close < 0 || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// LibreOffice's lock file begins with a dot, so it is listed only with QDir::Hidden.
bool office_lock_present(const QString& dir) {
  return !QDir(dir).entryList({QStringLiteral(".~lock.*#")}, QDir::Files | QDir::Hidden).isEmpty();
}

}  // namespace

EditorCommand editor_for(const QString& extension, const EditorPrograms& programs) {
  const QString ext = extension.toUpper();
  if (office_extensions().contains(ext)) return {programs.office, {}};
  if (ext == QLatin1String("PDF"))
    return {programs.pdf_viewer.isEmpty() ? programs.other : programs.pdf_viewer, {}};
  return {programs.other, {}};
}

EditSession::EditSession(EmbeddedRecordRef record, const EditSessionOptions& options,
                         Prompter& prompter, QObject* parent)
    : QObject(parent), record_(std::move(record)), options_(options), prompter_(prompter) {}

std::unique_ptr<EditSession> EditSession::start(EmbeddedRecordRef record,
                                                const EditSessionOptions& options,
                                                Prompter& prompter, QObject* parent) {
  QString error;
  const std::optional<QByteArray> stored = record.load ? record.load(&error) : std::nullopt;
  if (!stored) {
    prompter.message(error.isEmpty() ? QStringLiteral("The document cannot be read.") : error,
                     Icon::Stop);
    return nullptr;
  }
  const DecodedField field = decode_general_field(*stored);
  if (!field.editable()) {
    prompter.message(
        field.error.isEmpty()
            ? QStringLiteral("Only the picture of this object is kept; it cannot be edited.")
            : field.error,
        Icon::Stop);
    return nullptr;
  }
  // The record is moved into the session here; the messages above need only the local error and
  // field.
  std::unique_ptr<EditSession> session(
      new EditSession(std::move(record), options, prompter, parent));
  if (!session->begin(field, *stored)) {
    session->state_ = State::Failed;  // nothing to store on the way out
    return nullptr;
  }
  return session;
}

bool EditSession::begin(const DecodedField& field, const QByteArray& stored) {
  EditLockHolder holder;
  QString error;
  // The field was read before this lock was taken. A store by someone else in between is still
  // noticed, because try_store() compares the field with baseline_stored_.
  lock_ =
      EditLock::try_acquire(record_.table_path, record_.record_key, options_.user, &holder, &error);
  if (!lock_) {
    if (!error.isEmpty())
      prompter_.message(error, Icon::Stop);
    else
      prompter_.message(QStringLiteral("Document is Being Edited Now...") + QStringLiteral("\r\n") +
                            holder.describe(),
                        Icon::Question);
    return false;
  }
  // start() has checked editable(), which guarantees that field.document is set.
  document_ = *field.document;
  baseline_stored_ = stored;

  // The name is "E", 17 digits of local time down to the millisecond, a dash and the process id.
  // leftover_edit_files() relies on the "E" and on the note written below.
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
  dir_ = QDir(options_.temp_dir)
             .absoluteFilePath(QStringLiteral("E") + stamp + QLatin1Char('-') +
                               QString::number(getpid()));
  file_path_ = dir_ + QLatin1Char('/') + session_file_name(document_);
  QFile out(file_path_);
  // The directory must exist before the file is opened. The byte count catches a short write, and
  // flush() brings out errors such as a full disk while the editor has not yet been started.
  if (!QDir().mkpath(dir_) || !out.open(QIODevice::WriteOnly) ||
      out.write(document_.bytes) != document_.bytes.size() || !out.flush()) {
    prompter_.message(QStringLiteral("The file %1 cannot be written.").arg(file_path_), Icon::Stop);
    QDir(dir_).removeRecursively();
    return false;
  }
  out.close();
  // The copy just written counts as known, so opening a document without changing it stores
  // nothing.
  last_file_bytes_ = document_.bytes;
  // What the directory is for, so that a user who finds it after a crash knows its record.
  QFile note(dir_ + QLatin1Char('/') + QLatin1String(kRecordNote));
  if (note.open(QIODevice::WriteOnly | QIODevice::Text))
    note.write((QStringLiteral("table: ") + record_.table_path + QStringLiteral("\nrecord: ") +
                record_.record_key.trimmed() + QStringLiteral("\ndocument: ") + record_.caption +
                QStringLiteral("\nfile: ") + QFileInfo(file_path_).fileName() + QLatin1Char('\n'))
                   .toUtf8());

  const EditorCommand cmd = options_.editor_override
                                ? *options_.editor_override
                                : editor_for(document_.extension, options_.programs);
  // Detached, so that the editor keeps the user's work when this program ends; it is watched
  // by its process id.
  if (!QProcess::startDetached(cmd.program, cmd.arguments + QStringList{file_path_}, dir_,
                               &editor_pid_)) {
    prompter_.message(QStringLiteral("The program %1 cannot be started.").arg(cmd.program),
                      Icon::Stop);
    QDir(dir_).removeRecursively();
    lock_.reset();
    return false;
  }
  editor_running_ = true;

  watcher_ = new QFileSystemWatcher(this);
  // The directory is watched too: a file replaced by renaming drops out of the watcher, and only
  // the directory then reports its successor.
  watcher_->addPath(dir_);
  watcher_->addPath(file_path_);
  settle_ = new QTimer(this);
  settle_->setSingleShot(true);
  settle_->setInterval(options_.settle_ms);
  connect(settle_, &QTimer::timeout, this, &EditSession::try_store);
  auto changed = [this] { on_changed(); };
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, changed);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
  // Watchers miss changes on network file systems; a slow poll catches up with them.
  poll_ = new QTimer(this);
  // Every fourth tick, so every 2 seconds, the file is checked as if it had changed. settle_ms
  // must stay below that, or the poll would restart the settle timer before it ran out.
  poll_->setInterval(500);
  connect(poll_, &QTimer::timeout, this, [this] {
    if (++polls_ % 4 == 0) on_changed();
    if (editor_running_ && !process_alive(editor_pid_)) editor_running_ = false;
    if (!editor_running_) maybe_finish();
  });
  poll_->start();
  return true;
}

void EditSession::on_changed() {
  if (state_ != State::Editing) return;
  // Editors save by writing a new file and renaming it over the old one: watch the new one.
  if (watcher_ && QFileInfo::exists(file_path_) && !watcher_->files().contains(file_path_))
    watcher_->addPath(file_path_);
  // Each event restarts the wait: with 700 ms, events at 0, 300 and 600 ms lead to one try_store()
  // at 1300 ms.
  settle_->start();
}

void EditSession::check_now() { try_store(); }

void EditSession::try_store() {
  if (state_ != State::Editing && state_ != State::Finished) return;
  const std::optional<QByteArray> bytes = read_file(file_path_);
  // An empty file is taken as a save in progress, not as a document to store.
  if (!bytes || bytes->isEmpty() || *bytes == last_file_bytes_) return;
  // A file that is still growing is taken at the next quiet moment.
  if (QFileInfo(file_path_).size() != bytes->size()) return;
  // Set before any prompt, so the same bytes do not bring up the same message again at the next
  // poll. After a refusal or a No, only a further change of the file leads to a new attempt.
  last_file_bytes_ = *bytes;

  if (auto refusal = size_refusal(size_kind_for_extension(document_.extension), bytes->size())) {
    prompter_.message(
        *refusal + QStringLiteral("\r\n") +
            QStringLiteral("The change is not stored; the edited file stays at %1").arg(file_path_),
        Icon::Stop);
    return;
  }
  QString error;
  const std::optional<QByteArray> now = record_.load(&error);
  if (!now) {
    prompter_.message(error, Icon::Stop);
    last_file_bytes_.clear();  // tried again at the next save or poll
    return;
  }
  // The raw stored bytes are compared, so a change made in any other way than through this session
  // is found.
  if (*now != baseline_stored_) {
    const Button answer = prompter_.question(
        QStringLiteral(
            "The document \"%1\" was changed at another workstation while you edited it.")
                .arg(record_.caption) +
            QStringLiteral("\r\n") + QStringLiteral("Replace it with your changes?"),
        Buttons::YesNo, Button::No, Icon::Question);
    if (answer != Button::Yes) {
      prompter_.message(
          QStringLiteral("The document is left as stored; your changes stay in %1").arg(file_path_),
          Icon::Information);
      return;
    }
  }
  // Name and extension stay those of the opened document; only the bytes are new. A field of a
  // foreign kind turns into our stored form here.
  EmbeddedDocument doc = document_;
  doc.bytes = *bytes;
  const QByteArray stored = embed_document(doc);
  if (!record_.store(stored, &error)) {
    prompter_.message(error.isEmpty() ? QStringLiteral("The change could not be stored.") : error,
                      Icon::Stop);
    // With nothing remembered, the unchanged file counts as new again and the next poll retries
    // it. It also keeps finish() from removing the directory.
    last_file_bytes_.clear();
    return;
  }
  // Without this, the session's own store would look like another workstation's change at the next
  // save.
  baseline_stored_ = stored;
  ++stores_;
  emit this->stored();
}

void EditSession::maybe_finish() {
  if (state_ != State::Editing) return;
  // The process id alone is not enough: soffice may pass the file to an instance already running
  // and exit at once, while the lock file shows the document is still open.
  if (editor_running_ || office_lock_present(dir_)) return;
  finish();
}

void EditSession::finish() {
  if (state_ != State::Editing) return;
  if (settle_) settle_->stop();
  if (poll_) poll_->stop();
  // The last store comes before the lock is released, so no other editor can open the document
  // before it is done.
  try_store();
  state_ = State::Finished;
  lock_.reset();
  const std::optional<QByteArray> bytes = read_file(file_path_);
  // Only a file whose last state is in the record goes; anything else stays for the user.
  if (bytes && *bytes == last_file_bytes_ && decode_general_field(baseline_stored_).document &&
      decode_general_field(baseline_stored_).document->bytes == *bytes)
    QDir(dir_).removeRecursively();
  emit finished();
}

// The last store may load, write and show messages, so the prompter and the record's callbacks
// must outlive the session. After finish() or a failed start nothing happens here.
EditSession::~EditSession() {
  if (state_ == State::Editing) {
    if (settle_) settle_->stop();
    if (poll_) poll_->stop();
    try_store();
    state_ = State::Finished;
    lock_.reset();
    // The editor may still run; its directory stays so that nothing the user typed is lost.
  }
}

QStringList leftover_edit_files(const QString& temp_dir) {
  QStringList out;
  const QDir base(temp_dir);
  for (const QFileInfo& d :
       base.entryInfoList({QStringLiteral("E*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (!QFileInfo::exists(d.absoluteFilePath() + QLatin1Char('/') + QLatin1String(kRecordNote)))
      continue;
    // Hidden files are not listed, so an office lock file left behind is not reported as an edited
    // document.
    for (const QFileInfo& f : QDir(d.absoluteFilePath()).entryInfoList(QDir::Files))
      if (f.fileName() != QLatin1String(kRecordNote)) out << f.absoluteFilePath();
  }
  return out;
}

}  // namespace ism
