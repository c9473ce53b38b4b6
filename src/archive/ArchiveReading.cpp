/*
 * Lists and extracts archives with libarchive, or with the lsar and unar programs when libarchive
 * fails, and moves the result into the target so that a failure can be taken back.
 * extract_through_staging() has the members unpacked into a staging directory inside the target
 * and starts the install only when that succeeded. The install renames files into place, recording
 * its steps twice: InstallLog, in memory, rolls back an error in the running process, and Journal,
 * on disk, lets the next extraction undo an install whose process died. Journal entries therefore
 * have to be written before the step they describe.
 */
#include "archive/ArchiveReading.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "platform/CyrillicCodePages.h"

namespace ism {
namespace {

constexpr size_t kBlockSize = 1 << 16;

// libarchive converts names through the thread's locale; a UTF-8 locale gives Unicode names as
// UTF-8 and leaves unmarked single-byte names as they are stored.
class Utf8Locale {
 public:
  // uselocale() changes the calling thread only. The destructor restores the former locale before
  // freeing this one, because a locale still in use must not be freed. If newlocale() fails, utf8_
  // is null and both ends leave the thread as it was.
  Utf8Locale() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr))) {
    if (utf8_) previous_ = uselocale(utf8_);
  }
  ~Utf8Locale() {
    if (utf8_) {
      uselocale(previous_);
      freelocale(utf8_);
    }
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t utf8_;
  locale_t previous_ = locale_t(nullptr);
};

struct ArchiveCloser {
  // archive_read_free() also closes an archive that is still open, so the many early returns of
  // the readers need no cleanup of their own.
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

QString short_name(const QStringList& volumes) {
  return volumes.isEmpty() ? QString() : QFileInfo(volumes.front()).fileName();
}

// What one reading attempt came to: Refused is final (the archive must not be extracted by
// any reader); Failed lets the fallback reader try.
enum class Outcome { Ok, Refused, Failed };

struct Attempt {
  Outcome outcome = Outcome::Ok;
  QString message;
};

Attempt refused(QString text) { return {Outcome::Refused, std::move(text)}; }
Attempt failed(QString text) { return {Outcome::Failed, std::move(text)}; }

ArchivePtr open_archive(const QStringList& volumes, QString* error) {
  ArchivePtr a(archive_read_new());
  archive_read_support_format_all(a.get());
  archive_read_support_filter_all(a.get());
  // These arrays own the bytes that the pointers in list refer to, so they have to outlive the
  // open call below.
  std::vector<QByteArray> names;
  for (const QString& v : volumes) names.push_back(QFile::encodeName(v));
  std::vector<const char*> list;
  for (const QByteArray& n : names) list.push_back(n.constData());
  list.push_back(nullptr);
  // The closing null is counted in the size: one volume gives 2 entries and takes the single-file
  // call, three volumes give 4 and take the multi-volume one.
  const int r = list.size() > 2 ? archive_read_open_filenames(a.get(), list.data(), kBlockSize)
                                : archive_read_open_filename(a.get(), list[0], kBlockSize);
  if (r != ARCHIVE_OK) {
    *error = QString::fromLocal8Bit(archive_error_string(a.get()));
    return nullptr;
  }
  return a;
}

// Brings a stored name into the one form that the checks, masks and staging paths work with:
// ".\data\a.dbf" becomes "data/a.dbf" and "data/" becomes "data". An entry without a name yields
// an empty string, which unsafe_member_name() rejects.
QString entry_name(archive_entry* e) {
  const char* raw = archive_entry_pathname(e);
  QString name = raw ? decode_archive_name(QByteArrayView(raw)) : QString();
  name.replace(u'\\', u'/');
  while (name.startsWith(QLatin1String("./"))) name.remove(0, 2);
  while (name.endsWith(u'/')) name.chop(1);
  return name;
}

bool wanted(const QStringList& masks, const QString& name) {
  if (masks.isEmpty()) return true;
  const QString base = name.section(u'/', -1);
  for (const QString& m : masks) {
    if (m.contains(u'/') ? mask_matches(m, name) : mask_matches(m, base)) return true;
  }
  return false;
}

// The checks every member passes before anything is written.
Attempt check_member(const QString& archive_name, const ArchiveMember& m) {
  // Callers run these checks before looking at the masks, so one bad member stops the whole
  // archive even if it was not asked for. All three are refusals, which keeps the fallback reader
  // from trying the same archive.
  if (const QString why = unsafe_member_name(m.name); !why.isEmpty())
    return refused(QStringLiteral("Archive %1 holds a member with an unsafe name \"%2\" (%3); "
                                  "nothing has been extracted.")
                       .arg(archive_name, m.name, why));
  if (m.link)
    return refused(QStringLiteral("Archive %1 holds a link \"%2\"; nothing has been extracted.")
                       .arg(archive_name, m.name));
  if (m.encrypted)
    return refused(QStringLiteral("Archive %1 is protected by a password (member \"%2\"); "
                                  "nothing has been extracted.")
                       .arg(archive_name, m.name));
  return {};
}

// The limit is in bytes and the shift turns it into whole megabytes: 1610612736 is shown as 1536.
Attempt too_big(const QString& archive_name, qint64 limit) {
  return refused(QStringLiteral("Archive %1 unpacks to more than %2 MB; nothing has been "
                                "extracted.")
                     .arg(archive_name)
                     .arg(limit >> 20));
}

Attempt damaged(const QString& archive_name, const QString& why) {
  return failed(QStringLiteral("Archive %1 cannot be read (%2); nothing has been extracted.")
                    .arg(archive_name, why));
}

// --- libarchive ------------------------------------------------------------------------------

// Two members that would land on one file (the same name in any letter case): which one
// was meant cannot be told, so the archive is refused.
Attempt check_duplicates(const QString& archive_name, const std::vector<ArchiveMember>& members) {
  QHash<QString, QString> files;
  for (const ArchiveMember& m : members) {
    // A directory listed twice is simply one directory, whereas "Fuel.DBF" and "FUEL.dbf" both
    // fold to "fuel.dbf" and would compete for one file.
    if (m.directory) continue;
    const QString key = m.name.toCaseFolded();
    if (const auto it = files.constFind(key); it != files.cend())
      return refused(QStringLiteral("Archive %1 holds two members named \"%2\" and \"%3\"; "
                                    "nothing has been extracted.")
                         .arg(archive_name, *it, m.name));
    files.insert(key, m.name);
  }
  return {};
}

// Reads headers only and writes nothing. Members are appended to out as they are read, so after an
// error it may hold part of the list; list_members() clears it before the second reader.
Attempt list_libarchive(const QStringList& volumes, const ReadOptions& options,
                        std::vector<ArchiveMember>* out) {
  const Utf8Locale locale;
  const QString name = short_name(volumes);
  QString error;
  ArchivePtr a = open_archive(volumes, &error);
  if (!a) return damaged(name, error);
  qint64 total = 0;
  archive_entry* e = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    // libarchive's codes get lower as the trouble gets worse. A warning still delivers a usable
    // entry, so only codes below ARCHIVE_WARN give up.
    if (r < ARCHIVE_WARN)
      return damaged(name, QString::fromLocal8Bit(archive_error_string(a.get())));
    ArchiveMember m;
    m.name = entry_name(e);
    const auto type = archive_entry_filetype(e);
    m.directory = type == AE_IFDIR;
    // Devices, pipes and other special types are treated like links: only directories and regular
    // files pass check_member().
    m.link = archive_entry_hardlink(e) != nullptr || archive_entry_symlink(e) != nullptr ||
             (type != AE_IFDIR && type != AE_IFREG);
    m.encrypted = archive_entry_is_encrypted(e) != 0;
    // A member that declares no size counts as 0 here; its real bytes are counted when
    // extract_libarchive() writes them.
    m.size = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
    if (Attempt c = check_member(name, m); c.outcome != Outcome::Ok) return c;
    if (!m.directory && wanted(options.masks, m.name)) {
      total += std::max<qint64>(0, m.size);
      if (total > options.max_bytes) return too_big(name, options.max_bytes);
    }
    out->push_back(std::move(m));
  }
  return check_duplicates(name, *out);
}

bool make_parent(const QString& staging, const QString& rel) {
  const qsizetype slash = rel.lastIndexOf(u'/');
  return slash < 0 || QDir(staging).mkpath(rel.left(slash));
}

Attempt extract_libarchive(const QStringList& volumes, const QString& staging,
                           const ReadOptions& options) {
  // The first pass refuses unsafe members and archives declaring too much before a byte is
  // written; the second writes, counting what really comes out.
  std::vector<ArchiveMember> members;
  if (Attempt first = list_libarchive(volumes, options, &members); first.outcome != Outcome::Ok)
    return first;
  const Utf8Locale locale;
  const QString name = short_name(volumes);
  QString error;
  // libarchive reads an archive as a forward stream, so the second pass opens it afresh. Its
  // members go through check_member() again, because the names used for writing come from this
  // reading.
  ArchivePtr a = open_archive(volumes, &error);
  if (!a) return damaged(name, error);
  qint64 total = 0;
  archive_entry* e = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN)
      return damaged(name, QString::fromLocal8Bit(archive_error_string(a.get())));
    ArchiveMember m;
    m.name = entry_name(e);
    m.directory = archive_entry_filetype(e) == AE_IFDIR;
    m.link = archive_entry_hardlink(e) || archive_entry_symlink(e) ||
             (!m.directory && archive_entry_filetype(e) != AE_IFREG);
    m.encrypted = archive_entry_is_encrypted(e) != 0;
    if (Attempt c = check_member(name, m); c.outcome != Outcome::Ok) return c;
    if (!wanted(options.masks, m.name)) continue;
    if (m.directory) {
      if (!QDir(staging).mkpath(m.name))
        return failed(QStringLiteral("cannot create %1").arg(m.name));
      continue;
    }
    if (!make_parent(staging, m.name))
      return failed(QStringLiteral("Cannot create a directory for %1.").arg(m.name));
    const QByteArray path = QFile::encodeName(staging + u'/' + m.name);
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
      return failed(QStringLiteral("Cannot write %1: %2").arg(m.name, qt_error_string(errno)));
    const void* buf = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int rr;
    // A member that gives more than it declares is a bomb: it stops at the first block beyond.
    const qint64 declared = archive_entry_size_is_set(e) ? archive_entry_size(e) : -1;
    // A warning while reading data is a failed checksum: the member is damaged.
    while ((rr = archive_read_data_block(a.get(), &buf, &size, &offset)) == ARCHIVE_OK) {
      total += qint64(size);
      // The end of the block counts, not just its length: with 100 bytes declared, 64 bytes at
      // offset 64 reach 128 and are refused. Without a declared size (-1) only the overall limit
      // applies.
      if (declared >= 0 && qint64(offset) + qint64(size) > declared) {
        ::close(fd);
        return refused(QStringLiteral("Archive %1 holds a member \"%2\" larger than it declares; "
                                      "nothing has been extracted.")
                           .arg(name, m.name));
      }
      if (total > options.max_bytes) {
        ::close(fd);
        return too_big(name, options.max_bytes);
      }
      // Blocks of a sparse member can leave gaps, so each is written at its own offset and the
      // gaps read as zeros. A short write counts as a failure.
      if (size > 0 && ::pwrite(fd, buf, size, offset) != ssize_t(size)) {
        // close() may overwrite errno, so the code is kept for the message.
        const int err = errno;
        ::close(fd);
        return failed(QStringLiteral("Cannot write %1: %2").arg(m.name, qt_error_string(err)));
      }
    }
    if (rr != ARCHIVE_EOF) {
      ::close(fd);
      return damaged(name, QString::fromLocal8Bit(archive_error_string(a.get())));
    }
    // Sparse ends and empty members: the file takes its declared size.
    if (archive_entry_size_is_set(e) && archive_entry_size(e) > 0 &&
        ::ftruncate(fd, archive_entry_size(e)) != 0) {
      ::close(fd);
      return failed(QStringLiteral("Cannot write %1.").arg(m.name));
    }
    if (archive_entry_mtime_is_set(e)) {
      const timespec times[2] = {{archive_entry_mtime(e), archive_entry_mtime_nsec(e)},
                                 {archive_entry_mtime(e), archive_entry_mtime_nsec(e)}};
      ::futimens(fd, times);
    }
    // Some write errors are reported only on closing, so a failing close() fails the extraction as
    // well.
    if (::close(fd) != 0) return failed(QStringLiteral("Cannot write %1.").arg(m.name));
  }
  return {};
}

// --- unar / lsar -----------------------------------------------------------------------------

// unar groups files with similar names into volume sets, so it reads links to the volumes
// from a directory of their own.
bool link_volumes(const QStringList& volumes, const QTemporaryDir& dir, QString* first) {
  for (const QString& v : volumes) {
    const QString link = dir.filePath(QFileInfo(v).fileName());
    // The target has to be absolute: a relative one would be looked up from the temporary
    // directory that holds the link. Two volumes with the same file name make the second link
    // fail, and with it the call.
    if (!QFile::link(QFileInfo(v).absoluteFilePath(), link)) return false;
    if (first->isEmpty()) *first = link;
  }
  return true;
}

qint64 tree_bytes(const QString& dir) {
  qint64 total = 0;
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) total += it.nextFileInfo().size();
  return total;
}

// Runs a reader program; with `watch` set it is stopped as soon as what it wrote there passes
// `max_bytes`.
Attempt run_tool(const QString& program, const QStringList& args, int limit_ms, QByteArray* output,
                 const QString& watch = {}, qint64 max_bytes = 0) {
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(program, args, QIODevice::ReadOnly);
  if (!p.waitForStarted(10000)) return failed(QStringLiteral("%1 cannot be started").arg(program));
  QByteArray out;
  QElapsedTimer t;
  t.start();
  // Each turn waits up to 200 ms, so output is collected and the limits are tested about five
  // times a second. A tool can pass max_bytes between two turns, which is why extract_unar() adds
  // up the files again afterwards.
  while (!p.waitForFinished(200)) {
    out += p.readAllStandardOutput();
    if (!watch.isEmpty() && tree_bytes(watch) > max_bytes) {
      p.kill();
      // Waits for the killed program to end, so that it is not still writing when the caller
      // clears the directory.
      p.waitForFinished(5000);
      return refused(QStringLiteral("more than %1 MB").arg(max_bytes >> 20));
    }
    // The size of the collected output, 64 MB at most, ends the run in the same way as the time
    // limit, so a huge listing cannot fill the memory.
    if (t.elapsed() > limit_ms || out.size() > (64 << 20)) {
      p.kill();
      p.waitForFinished(5000);
      return failed(QStringLiteral("%1 did not finish in time").arg(program));
    }
  }
  out += p.readAllStandardOutput();
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    // The reason shown is the error output or, if that is empty, the last line of the normal
    // output, cut to 300 characters.
    QString why = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (why.isEmpty()) why = QString::fromUtf8(out).trimmed().section(u'\n', -1);
    return failed(why.isEmpty() ? QStringLiteral("%1 failed").arg(program) : why.left(300));
  }
  if (output) *output = out;
  return {};
}

// Gives the same kind of list as list_libarchive(), taken from lsar's JSON, so the same member,
// size and duplicate checks apply to both readers.
Attempt list_unar(const QStringList& volumes, const ReadOptions& options,
                  std::vector<ArchiveMember>* out) {
  const QString name = short_name(volumes);
  QTemporaryDir dir;
  QString first;
  if (!dir.isValid() || !link_volumes(volumes, dir, &first))
    return failed(QStringLiteral("Cannot prepare reading %1.").arg(name));
  QByteArray json;
  if (Attempt r = run_tool(options.lsar, {QStringLiteral("-j"), first},
                           options.fallback_time_limit_ms, &json);
      r.outcome != Outcome::Ok)
    return damaged(name, r.message);
  const QJsonObject root = QJsonDocument::fromJson(json).object();
  if (root.value(QLatin1String("lsarError")).toInt() != 0 ||
      !root.contains(QLatin1String("lsarContents")))
    return damaged(name, QStringLiteral("not an archive"));
  qint64 total = 0;
  for (const QJsonValue& v : root.value(QLatin1String("lsarContents")).toArray()) {
    const QJsonObject o = v.toObject();
    ArchiveMember m;
    m.name = o.value(QLatin1String("XADFileName")).toString().replace(u'\\', u'/');
    while (m.name.endsWith(u'/')) m.name.chop(1);
    // The conversion through a variant gives a 64-bit size; toInt() would not hold sizes above 2
    // GB.
    m.size = o.value(QLatin1String("XADFileSize")).toVariant().toLongLong();
    m.directory = o.value(QLatin1String("XADIsDirectory")).toInt() != 0;
    m.link = o.value(QLatin1String("XADIsLink")).toInt() != 0 ||
             o.value(QLatin1String("XADIsHardLink")).toInt() != 0;
    m.encrypted = o.value(QLatin1String("XADIsEncrypted")).toInt() != 0;
    if (Attempt c = check_member(name, m); c.outcome != Outcome::Ok) return c;
    if (!m.directory && wanted(options.masks, m.name)) {
      total += std::max<qint64>(0, m.size);
      if (total > options.max_bytes) return too_big(name, options.max_bytes);
    }
    out->push_back(std::move(m));
  }
  // What libarchive refused and unar finds empty is taken for damaged, not for empty.
  if (out->empty()) return damaged(name, QStringLiteral("no members found"));
  return check_duplicates(name, *out);
}

// Lists the archive first, so that a refusal comes before unar writes anything. unar gets no masks
// and unpacks all members; those not wanted are deleted at the end. For this reason max_bytes
// applies to the whole tree here, while the listing adds up wanted members only.
Attempt extract_unar(const QStringList& volumes, const QString& staging,
                     const ReadOptions& options) {
  std::vector<ArchiveMember> members;
  if (Attempt first = list_unar(volumes, options, &members); first.outcome != Outcome::Ok)
    return first;
  const QString name = short_name(volumes);
  QTemporaryDir dir;
  QString first;
  if (!dir.isValid() || !link_volumes(volumes, dir, &first))
    return failed(QStringLiteral("Cannot prepare reading %1.").arg(name));
  // -D stops unar from adding an enclosing directory, which would shift the relative names that
  // the masks and the install use. -nr stops it from unpacking archives found inside this one,
  // whose members the listing has not checked.
  const QStringList args{QStringLiteral("-q"),
                         QStringLiteral("-f"),
                         QStringLiteral("-D"),
                         QStringLiteral("-nr"),
                         QStringLiteral("-o"),
                         staging,
                         first};
  // With a watched directory, run_tool() refuses only for size, so that outcome becomes the
  // too-big message and the rest count as a damaged archive.
  if (Attempt r = run_tool(options.unar, args, options.fallback_time_limit_ms, nullptr, staging,
                           options.max_bytes);
      r.outcome != Outcome::Ok)
    return r.outcome == Outcome::Refused ? too_big(name, options.max_bytes)
                                         : damaged(name, r.message);
  // What unar wrote is checked again: no links, nothing beyond the limit, only wanted files.
  qint64 total = 0;
  QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  QStringList unwanted;
  while (it.hasNext()) {
    const QFileInfo fi = it.nextFileInfo();
    const QString rel = QDir(staging).relativeFilePath(fi.filePath());
    // isFile() and isDir() look through a link at what it points to, so the link test has to be
    // made as well.
    if (fi.isSymLink() || (!fi.isFile() && !fi.isDir()))
      return refused(QStringLiteral("Archive %1 holds a link \"%2\"; nothing has been extracted.")
                         .arg(name, rel));
    if (fi.isFile()) {
      total += fi.size();
      if (total > options.max_bytes) return too_big(name, options.max_bytes);
      if (!wanted(options.masks, rel)) unwanted << fi.filePath();
    }
  }
  // Deleting waits until the walk is over, so the iterator does not lose entries under its feet.
  for (const QString& f : unwanted) QFile::remove(f);
  return {};
}

// Plain rename(2) replaces an existing file in one step, does not fall back to copying, and leaves
// errno for the messages of the install. It works only within one file system, which is why the
// staging and set-aside directories are created inside the target.
bool rename_path(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The journal of an install: every step is written down before it is taken, so that the next
// extraction into the same target can take back an install that was killed halfway. Lines:
// "S staging", "R aside-dir", "D dir", "A dest kept", "I staged dest", and "C" when done.
// Paths are percent-encoded. The writer holds an exclusive flock on the journal.
class Journal {
 public:
  Journal() = default;
  ~Journal() { close(); }
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // mkostemp() fills in the X's in place, so tmpl holds the real name afterwards. The kernel drops
  // the lock when the process dies, and that is how recover_interrupted_installs() tells a dead
  // install from a running one.
  bool create(const QString& target) {
    QByteArray tmpl = QFile::encodeName(target + QStringLiteral("/.ism-install-XXXXXX"));
    fd_ = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd_ < 0) return false;
    path_ = QFile::decodeName(tmpl);
    return ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  bool open() const { return fd_ >= 0; }
  void write(char kind, const QString& a = {}, const QString& b = {}) {
    if (fd_ < 0) return;
    // A line is the kind, then up to two paths separated by spaces. Percent-encoding turns a space
    // in a path into %20 and a line break into %0A, so splitting on both characters gives the
    // fields back unchanged.
    QByteArray line(1, kind);
    if (!a.isEmpty()) line += ' ' + a.toUtf8().toPercentEncoding();
    if (!b.isEmpty()) line += ' ' + b.toUtf8().toPercentEncoding();
    line += '\n';
    (void)!::write(fd_, line.constData(), size_t(line.size()));
  }
  // Removes the journal: the install is complete or taken back.
  void finish() {
    if (fd_ < 0) return;
    // The file goes while the lock is still held. In the other order another process could lock
    // the journal in between and take the install for a dead one.
    QFile::remove(path_);
    close();
  }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  QString path_;
};

// What install_staged() has done so far, so that a failure can take it back in reverse order.
class InstallLog {
 public:
  explicit InstallLog(Journal* journal) : journal_(journal) {}
  void made_dir(const QString& path) { steps_.push_back({Kind::MadeDir, path, {}}); }
  // Written down before the move; recorded once it is done.
  void note(char kind, const QString& a, const QString& b = {}) {
    // install_staged() works without a journal, so the pointer may be null; the steps in memory
    // are kept all the same.
    if (journal_) journal_->write(kind, a, b);
  }
  void moved_aside(const QString& dest, const QString& kept) {
    steps_.push_back({Kind::Aside, dest, kept});
  }
  void installed(const QString& staged, const QString& dest) {
    steps_.push_back({Kind::Installed, dest, staged});
  }
  size_t size() const { return steps_.size(); }

  // Undoes every step and returns the failure `why`. The rollback uses rename(2) itself: what
  // failed on the way in says nothing about the way back.
  ArchiverResult undo(const QString& why) {
    // The order matters when a file was replaced: its steps are Aside, then Installed, so going
    // backwards the new file leaves the name before the old one returns to it. Directories come
    // after the files put into them, and rmdir() removes a directory only if it is empty.
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      switch (it->kind) {
        case Kind::Installed:
          if (!rename_path(it->path, it->other)) QFile::remove(it->path);
          break;
        case Kind::Aside:
          rename_path(it->other, it->path);
          break;
        case Kind::MadeDir:
          QDir().rmdir(it->path);
          break;
      }
    }
    steps_.clear();
    return ArchiverResult::failed(why + QStringLiteral(" Nothing has been extracted."));
  }

 private:
  enum class Kind { MadeDir, Aside, Installed };
  struct Step {
    Kind kind;
    QString path;   // the directory made, or the file in the target
    QString other;  // where the replaced file waits, or the staged file
  };
  Journal* journal_;
  std::vector<Step> steps_;
};

// The entries of the directories an install writes into, each listed once: letter-case-folded
// name -> the name on disk.
class NameCache {
 public:
  // Returns the name to use on disk: if the target holds "DATA", an archive's "data" goes there
  // instead of creating a second entry beside it. A name with no counterpart comes back unchanged.
  // The directory is read on the first question about it and answered from memory later.
  QString existing(const QString& dir, const QString& name) {
    auto it = dirs_.find(dir);
    if (it == dirs_.end()) {
      QHash<QString, QString> names;
      for (const QString& e : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                  QDir::NoDotAndDotDot))
        names.insert(e.toCaseFolded(), e);
      it = dirs_.insert(dir, std::move(names));
    }
    const QString exact = it->value(name.toCaseFolded());
    if (exact.isEmpty()) return name;
    // The exact name wins over another case of it.
    return QFileInfo::exists(dir + u'/' + name) ? name : exact;
  }
  void added(const QString& dir, const QString& name) {
    auto it = dirs_.find(dir);
    // A directory not listed yet needs no entry, since its first listing will find the new name on
    // disk.
    if (it != dirs_.end() && !it->contains(name.toCaseFolded()))
      it->insert(name.toCaseFolded(), name);
  }

 private:
  QHash<QString, QHash<QString, QString>> dirs_;
};

constexpr qint64 kInstallTimeLimitMs = 10 * 60 * 1000;

ArchiverResult install_with_journal(const QString& staging, const QString& target, bool overwrite,
                                    const RenameFile& rename_file, Journal* journal) {
  // The caller's function, when given, performs the moves into the target.
  const RenameFile move = rename_file ? rename_file : RenameFile(rename_path);
  // The whole plan first, parents before their children, so that nothing is renamed while the
  // staging directory is being walked.
  std::vector<std::pair<QString, bool>> entries;  // relative name, is a directory
  {
    const QDir base(staging);
    QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo fi = it.nextFileInfo();
      entries.emplace_back(base.relativeFilePath(fi.filePath()), fi.isDir());
    }
  }
  // A name sorts ahead of longer names that begin with it, so "2020" comes before "2020/fuel.dbf".
  std::sort(entries.begin(), entries.end());

  QElapsedTimer clock;
  clock.start();
  InstallLog log(journal);
  NameCache names;
  std::unique_ptr<QTemporaryDir> aside;  // replaced files wait here until the end
  const QString root = QDir(target).absolutePath();
  for (const auto& [rel, is_dir] : entries) {
    // Checked before each entry; running out of time takes back everything installed so far.
    if (clock.elapsed() > kInstallTimeLimitMs)
      return log.undo(QStringLiteral("Installing the files into %1 took longer than %2 s.")
                          .arg(target)
                          .arg(kInstallTimeLimitMs / 1000));
    // Each part of the name takes the letter case of an entry that exists already.
    QString dir = root;
    const QStringList parts = rel.split(u'/');
    // Walks down the target, creating what is missing. For the file "2020/q1/a.dbf" it handles
    // "2020" and "q1" and stops at the last part; for a directory entry the last part is handled
    // too.
    for (qsizetype i = 0; i < parts.size(); ++i) {
      const bool last = i + 1 == parts.size();
      if (last && !is_dir) break;
      const QString part = names.existing(dir, parts[i]);
      const QString sub = dir + u'/' + part;
      const QFileInfo fi(sub);
      if (!fi.exists()) {
        log.note('D', sub);
        if (!QDir().mkdir(sub)) return log.undo(QStringLiteral("Cannot create %1.").arg(sub));
        log.made_dir(sub);
        // Lets a later entry in other letters find this directory: after "Data" is made,
        // "data/b.dbf" goes into it as well.
        names.added(dir, part);
      } else if (!fi.isDir()) {
        return log.undo(QStringLiteral("Cannot create %1: a file of that name exists.").arg(sub));
      }
      dir = sub;
    }
    if (is_dir) continue;
    const QString from = staging + u'/' + rel;
    const QString dest = dir + u'/' + names.existing(dir, parts.back());
    const QFileInfo existing(dest);
    // exists() is false for a link whose target is missing, yet the name is taken, so links are
    // asked about separately.
    if (existing.exists() || existing.isSymLink()) {
      // Without overwrite the existing file stays, the staged one is skipped, and the install
      // still counts as successful.
      if (!overwrite) continue;
      if (existing.isDir() && !existing.isSymLink())
        return log.undo(
            QStringLiteral("Cannot write %1: a directory of that name exists.").arg(dest));
      if (!aside) {
        aside = std::make_unique<QTemporaryDir>(root + QStringLiteral("/.ism-replaced-XXXXXX"));
        if (!aside->isValid()) return log.undo(QStringLiteral("Cannot write into %1.").arg(target));
        log.note('R', aside->path());
      }
      // The number of steps so far serves as the name. It is unique, because each file set aside
      // adds a step before the next name is formed.
      const QString kept = aside->filePath(QString::number(log.size()));
      // Journal first, then the move, then the log: a kill after the note leaves a trace for the
      // recovery to test, while a move that failed is not in the log and so is not undone.
      log.note('A', dest, kept);
      if (!move(dest, kept))
        return log.undo(QStringLiteral("Cannot replace %1: %2").arg(dest, qt_error_string(errno)));
      log.moved_aside(dest, kept);
    }
    log.note('I', from, dest);
    if (!move(from, dest))
      return log.undo(QStringLiteral("Cannot write %1: %2").arg(dest, qt_error_string(errno)));
    log.installed(from, dest);
    names.added(dir, parts.back());
  }
  // Has to be written before aside is destroyed on return, which deletes the replaced files.
  // Without this line a kill during that deletion would look like an unfinished install, and
  // recovery would remove new files whose old versions are already gone.
  log.note('C', {});
  return ArchiverResult::done();
}

// Takes back the installs into `target` whose process died (their journal is not locked):
// installed files go, replaced ones return, directories made are removed, and what was
// staged is deleted. A journal that reached "C" only loses its leftovers.
void recover_interrupted_installs(const QString& target) {
  const QDir dir(target);
  for (const QString& name :
       dir.entryList({QStringLiteral(".ism-install-*")}, QDir::Files | QDir::Hidden)) {
    const QString path = dir.filePath(name);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // its install is still at work
      ::close(fd);
      continue;
    }
    QFile f;
    QList<QByteArrayList> lines;
    // A QFile opened on a descriptor does not close it by default, so the lock lasts beyond
    // f.close() until the explicit close at the end of the round.
    if (f.open(fd, QIODevice::ReadOnly)) {
      for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        QByteArrayList fields = line.split(' ');
        for (qsizetype i = 1; i < fields.size(); ++i)
          fields[i] = QByteArray::fromPercentEncoding(fields[i]);
        lines << fields;
      }
      f.close();
    }
    const bool committed = !lines.isEmpty() && lines.back().front() == "C";
    const auto text = [](const QByteArrayList& l, int i) {
      return i < l.size() ? QString::fromUtf8(l[i]) : QString();
    };
    QStringList leftovers;
    // Goes backwards for the same reason as InstallLog::undo(). The journal says only that a step
    // was about to happen, so the disk is asked each time whether it did.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      const char kind = it->front().isEmpty() ? ' ' : it->front()[0];
      // Only collected here and deleted after the loop, because the replaced files still have to
      // be moved back out of the "R" directory.
      if (kind == 'S' || kind == 'R') leftovers << text(*it, 1);
      if (committed) continue;
      if (kind == 'I') {
        // Moved when the staged file is gone and the destination is there.
        if (!QFileInfo::exists(text(*it, 1)) && QFileInfo::exists(text(*it, 2)))
          QFile::remove(text(*it, 2));
      } else if (kind == 'A') {
        // If the kept file is not there, the replaced file was not moved away or is already back,
        // and the destination is left alone.
        if (QFileInfo::exists(text(*it, 2))) rename_path(text(*it, 2), text(*it, 1));
      } else if (kind == 'D') {
        QDir().rmdir(text(*it, 1));
      }
    }
    // Deletes only paths that begin with the target's absolute path and contain "/.ism-", the
    // prefix of the staging and set-aside directories; other paths read from the journal are
    // passed over.
    for (const QString& l : leftovers)
      if (l.startsWith(dir.absolutePath() + u'/') && l.contains(QLatin1String("/.ism-")))
        QDir(l).removeRecursively();
    QFile::remove(path);
    ::close(fd);
  }
}
}  // namespace

QStringList archive_volumes(const QString& first) {
  const QFileInfo fi(first);
  static const QRegularExpression kPart(QStringLiteral("^(.*\\.part)(\\d+)(\\.[^.]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
  const auto m = kPart.match(fi.fileName());
  if (!m.hasMatch()) return {first};
  // Keyed by number, so part10 follows part2, which sorting by text would reverse. Given
  // "y.part1.rar" next to parts 2 and 10, the result is 1, 2, 10; given part2 it is 2 and 10. A
  // name without ".partN" is returned alone.
  std::map<int, QString> found;
  for (const QString& e : fi.dir().entryList(QDir::Files)) {
    const auto em = kPart.match(e);
    if (em.hasMatch() && em.captured(1).compare(m.captured(1), Qt::CaseInsensitive) == 0)
      found.emplace(em.captured(2).toInt(), fi.dir().filePath(e));
  }
  // The volume given comes first even when its number is not the lowest there.
  QStringList out{first};
  for (const auto& [n, path] : found)
    if (n > m.captured(2).toInt()) out << path;
  return out;
}

// Returns the reason for rejecting a name, or an empty string if it passes. Both readers turn
// backslashes into slashes beforehand, so "..\x" is caught as well.
QString unsafe_member_name(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("empty name");
  if (name.startsWith(u'/')) return QStringLiteral("absolute name");
  if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
    return QStringLiteral("drive letter");
  if (name.contains(QChar(0))) return QStringLiteral("invalid character");
  // Control characters would reach file names and the terminal as they are.
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return QStringLiteral("control character");
  // Whole parts are compared: "a/../b" is rejected, while "a..b" is an ordinary name.
  for (const QString& part : name.split(u'/'))
    if (part == QLatin1String("..")) return QStringLiteral("parent directory");
  return {};
}

std::optional<std::vector<ArchiveMember>> list_members(const QStringList& volumes,
                                                       const ReadOptions& options, QString* error) {
  std::vector<ArchiveMember> members;
  Attempt a;
  if (!options.unar_only) a = list_libarchive(volumes, options, &members);
  if (options.unar_only || (a.outcome == Outcome::Failed && !options.lsar.isEmpty())) {
    members.clear();
    const Attempt b = list_unar(volumes, options, &members);
    // A success or a refusal from the second reader replaces the first result. If both fail, the
    // error of libarchive is the one reported, unless unar_only left it out.
    if (b.outcome != Outcome::Failed || options.unar_only) a = b;
  }
  if (a.outcome != Outcome::Ok) {
    if (error) *error = a.message;
    return std::nullopt;
  }
  return members;
}

// Fills staging with the wanted members. Emptying it before the fallback matters because the
// install takes whatever is found there, including files left by a first reader that broke off.
// Refused and Failed both end as a failed result, since the choice of reader is over by then.
ArchiverResult extract_to_staging(const QStringList& volumes, const QString& staging,
                                  const ReadOptions& options) {
  Attempt a;
  if (!options.unar_only) a = extract_libarchive(volumes, staging, options);
  if (options.unar_only || (a.outcome == Outcome::Failed && !options.unar.isEmpty())) {
    // Start the fallback from an empty staging directory.
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    const Attempt b = extract_unar(volumes, staging, options);
    if (b.outcome != Outcome::Failed || options.unar_only) a = b;
  }
  return a.outcome == Outcome::Ok ? ArchiverResult::done() : ArchiverResult::failed(a.message);
}

// Installs without a journal: an error is still rolled back from memory, but an install killed
// halfway leaves no record for a later recovery.
ArchiverResult install_staged(const QString& staging, const QString& target, bool overwrite,
                              const RenameFile& rename_file) {
  return install_with_journal(staging, target, overwrite, rename_file, nullptr);
}

ArchiverResult extract_through_staging(
    const ExtractJob& job, const std::function<ArchiverResult(const QString& staging)>& fill) {
  // Has to be asked before mkpath() creates the directory, as it decides about recovery here and
  // about removing the target at the end.
  const bool created = !QFileInfo::exists(job.target);
  if (!created) recover_interrupted_installs(job.target);
  if (!QDir().mkpath(job.target))
    return ArchiverResult::failed(QStringLiteral("Cannot create %1.").arg(job.target));
  ArchiverResult result;
  {
    Journal journal;
    QTemporaryDir staging(QDir(job.target).filePath(QStringLiteral(".ism-unpack-XXXXXX")));
    if (!staging.isValid() || !journal.create(job.target))
      return ArchiverResult::failed(QStringLiteral("Cannot write into %1.").arg(job.target));
    // Written before unpacking starts, so that a kill during fill leaves a record of the staging
    // directory. The path is absolute because recovery compares it with the target's absolute
    // path.
    journal.write('S', QDir(staging.path()).absolutePath());
    result = fill(staging.path());
    if (result.ok())
      result = install_with_journal(staging.path(), job.target, job.overwrite, {}, &journal);
    // Reached after success and failure alike: by now the install is complete, rolled back or was
    // not started, so there is nothing left for a later run to undo.
    journal.finish();
  }
  // A target that existed before is kept, with whatever it held; only one created by this call is
  // removed again.
  if (!result.ok() && created) QDir(job.target).removeRecursively();
  return result;
}

ArchiverResult extract_in_process(const ExtractJob& job, const ReadOptions& options) {
  return extract_through_staging(job, [&](const QString& staging) {
    return extract_to_staging(archive_volumes(job.archive), staging, options);
  });
}

}  // namespace ism
