/*
 * Packs the sources into a ZIP by one of two routes, which write to the same QSaveFile descriptor
 * and both end in the finish lambda. The parallel writer takes a new archive, or an existing one
 * whose members can stay as they are, provided parallel_zip_fits agrees. Otherwise libarchive
 * first copies the old members that are not replaced and then packs the sources one at a time.
 * Along that general route a single result value carries the first failure, and the steps after it
 * are skipped.
 */
#include "archive/ZipWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <memory>

#include "archive/ParallelZip.h"

namespace ism {
namespace {

constexpr size_t kChunk = 1 << 20;

struct WriterCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct ReaderCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct EntryCloser {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

QString error_of(archive* a) { return QString::fromLocal8Bit(archive_error_string(a)); }

// libarchive may take fewer bytes than it is offered, so the rest is offered again. Zero counts as
// a failure too, since repeating such a call might never end.
bool write_all(archive* a, const char* data, size_t size) {
  while (size > 0) {
    const la_ssize_t n = archive_write_data(a, data, size);
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Copies the members of an existing archive that the new files do not replace.
ArchiverResult copy_existing(archive* out, const QString& archive_path,
                             const QSet<QString>& replaced) {
  std::unique_ptr<archive, ReaderCloser> in(archive_read_new());
  archive_read_support_format_all(in.get());
  archive_read_support_filter_all(in.get());
  if (archive_read_open_filename(in.get(), QFile::encodeName(archive_path).constData(), kChunk))
    return ArchiverResult::failed(
        QStringLiteral("Cannot read %1: %2").arg(archive_path, error_of(in.get())));
  archive_entry* e = nullptr;
  std::vector<char> buf(kChunk);
  int r;
  // A warning still delivers a usable header. Any other code ends the loop, and the check after it
  // tells the normal end of the archive from an error.
  while ((r = archive_read_next_header(in.get(), &e)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
    const char* name = archive_entry_pathname_utf8(e);
    // Names are compared case-folded, so an old Readme.txt gives way to a new README.TXT. A member
    // whose name cannot be given as UTF-8 is kept. The data of a member passed over needs no
    // reading: the next header call skips it.
    if (name && replaced.contains(QString::fromUtf8(name).toCaseFolded())) continue;
    if (archive_write_header(out, e) != ARCHIVE_OK) return ArchiverResult::failed(error_of(out));
    la_ssize_t n;
    while ((n = archive_read_data(in.get(), buf.data(), buf.size())) > 0)
      if (!write_all(out, buf.data(), size_t(n))) return ArchiverResult::failed(error_of(out));
    if (n < 0)
      return ArchiverResult::failed(
          QStringLiteral("Cannot read %1: %2").arg(archive_path, error_of(in.get())));
  }
  if (r != ARCHIVE_EOF)
    return ArchiverResult::failed(
        QStringLiteral("Cannot read %1: %2").arg(archive_path, error_of(in.get())));
  return ArchiverResult::done();
}

ArchiverResult add_file(archive* out, archive_entry* entry, const SourceFile& f,
                        std::vector<char>& buf) {
  const QByteArray native = QFile::encodeName(f.path);
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return ArchiverResult::failed(
        QStringLiteral("Cannot read %1: %2").arg(f.path, qt_error_string(errno)));
  // Size and time come from the open descriptor, not the path, so they describe the very file
  // being read even if the path is replaced meanwhile.
  struct stat st {};
  ::fstat(fd, &st);
  // The caller shares one entry among all sources; clearing it keeps the attributes of one from
  // leaking into the next.
  archive_entry_clear(entry);
  archive_entry_set_pathname_utf8(entry, f.stored.toUtf8().constData());
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  archive_entry_set_size(entry, st.st_size);
  archive_entry_set_mtime(entry, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  ArchiverResult result;
  if (archive_write_header(out, entry) != ARCHIVE_OK) {
    result = ArchiverResult::failed(error_of(out));
  } else {
    ssize_t n;
    // The header has already announced st_size bytes, so reading stops there even if the file
    // grows. With full reads, 2.5 MiB arrives as 1, 1 and 0.5 MiB; an empty file skips the loop.
    qint64 left = st.st_size;
    while (left > 0 &&
           (n = ::read(fd, buf.data(), std::min<qint64>(left, qint64(buf.size())))) > 0) {
      if (!write_all(out, buf.data(), size_t(n))) {
        result = ArchiverResult::failed(error_of(out));
        break;
      }
      left -= n;
    }
    if (result.ok() && left > 0)
      result = ArchiverResult::failed(QStringLiteral("Cannot read %1: the file changed while it "
                                                     "was packed.")
                                          .arg(f.path));
  }
  ::close(fd);
  return result;
}

}  // namespace

ArchiverResult write_zip(const QString& archive_path, const std::vector<SourceFile>& files,
                         int workers) {
  const QFileInfo target(archive_path);
  if (!QDir().mkpath(target.absolutePath()))
    return ArchiverResult::failed(QStringLiteral("Cannot create %1.").arg(target.absolutePath()));
  // The archive is written beside its final name and renamed into place when complete.
  QSaveFile file(archive_path);
  if (!file.open(QIODevice::WriteOnly))
    return ArchiverResult::failed(
        QStringLiteral("Cannot write %1: %2").arg(archive_path, file.errorString()));
  file.setDirectWriteFallback(false);
  // Either writer's result: the archive takes its name when complete, and nothing is left of it
  // otherwise.
  const auto finish = [&](ArchiverResult result) {
    if (!result.ok()) {
      file.cancelWriting();
      return result;
    }
    if (!file.commit())
      return ArchiverResult::failed(
          QStringLiteral("Cannot write %1: %2").arg(archive_path, file.errorString()));
    return result;
  };

  // An existing ZIP whose members the new files leave alone keeps its members' bytes; the
  // general writer below reads and packs every member again.
  std::optional<ZipPrefix> prefix;
  QFile existing(archive_path);
  if (target.exists() && existing.open(QIODevice::ReadOnly)) {
    prefix = read_zip_prefix(int(existing.handle()));
    // One clash is enough to drop the prefix, because the old member then has to be left out,
    // which the general writer does while copying.
    if (prefix && std::any_of(files.begin(), files.end(), [&](const SourceFile& f) {
          return prefix->folded_names.contains(f.stored.toCaseFolded());
        }))
      prefix.reset();
  }
  // An existing archive that gave no usable prefix must not go this way, or its old members would
  // be lost.
  if ((!target.exists() || prefix) && parallel_zip_fits(files, prefix ? &*prefix : nullptr)) {
    ArchiverResult result = write_parallel_zip(int(file.handle()), files, zip_workers(workers),
                                               prefix ? &*prefix : nullptr);
    existing.close();
    return finish(result);
  }

  // Declared after file, so it is freed first, while the descriptor it writes to is still open.
  std::unique_ptr<archive, WriterCloser> out(archive_write_new());
  archive_write_set_format_zip(out.get());
  archive_write_set_options(out.get(), "zip:compression=deflate,zip:hdrcharset=UTF-8");
  archive_write_set_bytes_in_last_block(out.get(), 1);
  if (archive_write_open_fd(out.get(), file.handle()) != ARCHIVE_OK)
    return finish(ArchiverResult::failed(error_of(out.get())));
  ArchiverResult result;
  if (target.exists()) {
    QSet<QString> replaced;
    for (const SourceFile& f : files) replaced.insert(f.stored.toCaseFolded());
    result = copy_existing(out.get(), archive_path, replaced);
  }
  std::unique_ptr<archive_entry, EntryCloser> entry(archive_entry_new());
  std::vector<char> buf(kChunk);
  for (const SourceFile& f : files) {
    // This also stops after a failed copy_existing, before any new source is read.
    if (!result.ok()) break;
    if (f.directory) {
      archive_entry_clear(entry.get());
      // The trailing slash marks a directory in a ZIP: docs is stored as docs/.
      archive_entry_set_pathname_utf8(entry.get(), (f.stored + u'/').toUtf8().constData());
      archive_entry_set_filetype(entry.get(), AE_IFDIR);
      archive_entry_set_perm(entry.get(), 0755);
      archive_entry_set_mtime(entry.get(), QFileInfo(f.path).lastModified().toSecsSinceEpoch(), 0);
      if (archive_write_header(out.get(), entry.get()) != ARCHIVE_OK)
        result = ArchiverResult::failed(error_of(out.get()));
      continue;
    }
    result = add_file(out.get(), entry.get(), f, buf);
  }
  // Closing writes the ZIP's central directory, so it has to succeed before finish renames the
  // file into place.
  if (result.ok() && archive_write_close(out.get()) != ARCHIVE_OK)
    result = ArchiverResult::failed(error_of(out.get()));
  return finish(result);
}

}  // namespace ism
