/*
 * Packs one year of a vessel's data into an archive file and puts such a year back. Both
 * directions work out the paths, hold the year's tables exclusively while files are read or moved,
 * and release them before a journal row is written. Packing takes digests of the files, builds a
 * RAR, reads it back against the digests, adds the manifest and only then renames it to SUB.
 * Restoring unpacks into a staging directory, checks it, moves the present contents aside and the
 * new ones in. The archiving mode removes the source at the end; the backup mode keeps it.
 */
#include "exchange/YearArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "archive/Archiver.h"
#include "data/Records.h"
#include "data/UserJournal.h"
#include "exchange/PackageManifest.h"
#include "exchange/PackageNames.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Brings configured paths into the form used here: trimmed on the right, with "/" for each
// backslash, so that D:\DATA becomes D:/DATA.
QString native(QString p) {
  p = trim_right(p);
  p.replace(u'\\', u'/');
  return p;
}

// Size and BLAKE2b checksum of one file's bytes.
struct Digest {
  qint64 size = 0;
  QByteArray hash;
  bool operator==(const Digest&) const = default;
};

// Takes the bytes in pieces and counts them, so that a file on disk and a member read from the
// archive give equal digests whatever the block sizes. done() finalises the state, so one object
// serves one file.
class Hasher {
 public:
  Hasher() {
    if (sodium_init() < 0) return;  // the hash below needs no more than the library loaded
    crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES);
  }
  void add(const char* data, size_t n) {
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(data), n);
    size_ += static_cast<qint64>(n);
  }
  Digest done() {
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash_final(&state_, reinterpret_cast<unsigned char*>(out.data()),
                             crypto_generichash_BYTES);
    return {size_, out};
  }

 private:
  crypto_generichash_state state_;
  qint64 size_ = 0;
};

// nullopt when the file cannot be opened or a read fails partway; an empty file is valid and gives
// size 0 with the hash of no bytes.
std::optional<Digest> digest_file(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  Hasher h;
  std::vector<char> buf(1 << 20);
  for (;;) {
    const qint64 n = f.read(buf.data(), static_cast<qint64>(buf.size()));
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    h.add(buf.data(), static_cast<size_t>(n));
  }
  return h.done();
}

// Must agree with the *.bak and *.tbk excludes of the job in pack_year(): a file digested but not
// packed would make verify() report it as absent from the archive.
bool excluded(const QString& name) {
  const QString lower = name.toLower();
  return lower.endsWith(QLatin1String(".bak")) || lower.endsWith(QLatin1String(".tbk"));
}

// The files a year's archive holds, by name relative to the year directory.
std::map<QString, QString> year_files(const QString& year_dir, const QStringList& leave_out) {
  std::map<QString, QString> files;
  const QDir base(year_dir);
  QDirIterator it(year_dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = it.fileName();
    if (excluded(name)) continue;
    bool skip = false;
    for (const QString& l : leave_out) skip = skip || name.compare(l, Qt::CaseInsensitive) == 0;
    // The key is relative with "/" between directories, the form that verify() gives to member
    // names.
    if (!skip) files.emplace(base.relativeFilePath(path), path);
  }
  return files;
}

// Reads the archive through and compares every member with what was packed. Empty when they
// match; otherwise what differs.
QString verify(const QString& archive_path, const std::map<QString, Digest>& expected,
               const YearArchiveProgress& progress, qint64 total) {
  std::unique_ptr<struct archive, int (*)(struct archive*)> a(archive_read_new(),
                                                              archive_read_free);
  archive_read_support_format_all(a.get());
  archive_read_support_filter_all(a.get());
  if (archive_read_open_filename(a.get(), QFile::encodeName(archive_path).constData(), 1 << 16) !=
      ARCHIVE_OK)
    return QString::fromLocal8Bit(archive_error_string(a.get()));
  std::map<QString, Digest> found;
  qint64 done = 0;
  struct archive_entry* entry = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
      return QString::fromLocal8Bit(archive_error_string(a.get()));
    if (archive_entry_filetype(entry) == AE_IFDIR) continue;
    const char* utf8 = archive_entry_pathname_utf8(entry);
    QString name =
        utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
    // The expected names use "/", so a member stored with backslashes would otherwise not be
    // found.
    name.replace(u'\\', u'/');
    Hasher h;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
      const int d = archive_read_data_block(a.get(), &block, &size, &offset);
      if (d == ARCHIVE_EOF) break;
      if (d != ARCHIVE_OK && d != ARCHIVE_WARN)
        return name + QStringLiteral(": ") + QString::fromLocal8Bit(archive_error_string(a.get()));
      h.add(static_cast<const char*>(block), size);
      done += static_cast<qint64>(size);
    }
    found[name] = h.done();
    // Reading back fills 0.7 to 1.0: with 50 of 200 MB read it reports 0.775. A year of empty
    // files has total 0 and skips the division.
    if (progress && total > 0) progress(0.7 + 0.3 * double(done) / double(total), archive_path);
  }
  for (const auto& [name, digest] : expected) {
    auto f = found.find(name);
    if (f == found.end()) return name + QStringLiteral(": нет в архиве");
    if (!(f->second == digest)) return name + QStringLiteral(": не совпадает с файлом");
  }
  return {};
}

// The year's tables opened alone and held until the object goes.
class HeldTables {
 public:
  // False (after err_check_open) when one cannot be opened alone; `required` must exist.
  bool hold(DataEnv& env, const QString& year_dir, bool required_too) {
    struct Name {
      const char* file;
      bool required;
    };
    for (const Name& n :
         {Name{"userdocs.dbf", true}, Name{"userbmp.dbf", true}, Name{"userjour.dbf", true},
          Name{"NONCONF.dbf", false}, Name{"PERSON.dbf", false}}) {
      const QString path = resolve_path(join_path(year_dir, QLatin1String(n.file)));
      // A missing table is passed over unless it is required and the caller asks for that. Packing
      // passes true, so a missing userdocs.dbf goes on to the open and fails there; restoring
      // passes false, because the year may have been emptied by archiving.
      if (!file_exists(path) && !(n.required && required_too)) continue;
      xbase::OpenOptions options;
      options.mode = xbase::OpenMode::Exclusive;
      options.lenient = true;
      auto t = xbase::Table::open(path.toStdString(), options);
      if (!t) {
        err_check_open(env, QString::fromStdString(t.error().message), path);
        message_ = QStringLiteral("Ошибка при открытии файла ") + path;
        return false;
      }
      tables_.push_back(std::move(*t));
    }
    return true;
  }
  const QString& message() const { return message_; }
  void release() { tables_.clear(); }

 private:
  std::vector<std::unique_ptr<xbase::Table>> tables_;
  QString message_;
};

YearArchiveResult shown(DataEnv& env, const QString& text, Icon icon, bool ok = false) {
  env.prompter.message(text, icon);
  return {ok, text};
}

// Cuts four characters, so the name must end in a suffix of that length: NORD_2023.SUB gives
// NORD_2023.RAR.
QString rar_of(const QString& sub) { return sub.left(sub.size() - 4) + QStringLiteral(".RAR"); }

// Moves every entry of `from` (but `keep`) into `to`; on failure what was moved goes back.
bool move_entries(const QString& from, const QString& to, const QString& keep) {
  QDir().mkpath(to);
  std::vector<std::pair<QString, QString>> moved;
  for (const QFileInfo& fi :
       QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (!keep.isEmpty() && fi.fileName().compare(keep, Qt::CaseInsensitive) == 0) continue;
    const QString target = join_path(to, fi.fileName());
    if (QFile::exists(target)) {
      // An entry of the same name in the way is removed first, a directory with all it holds,
      // because the rename does not replace it.
      if (fi.isDir() ? !QDir(target).removeRecursively() : !QFile::remove(target)) {
        // The moves made so far are undone last first, so that `from` holds its entries again.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
          QDir().rename(it->second, it->first);
        return false;
      }
    }
    if (!QDir().rename(fi.absoluteFilePath(), target)) {
      for (auto it = moved.rbegin(); it != moved.rend(); ++it) QDir().rename(it->second, it->first);
      return false;
    }
    moved.emplace_back(fi.absoluteFilePath(), target);
  }
  return true;
}

}  // namespace

QString archive_created_message(const QString& archive) {
  return QStringLiteral("Архив ") + archive + QStringLiteral(" Создан ...");
}

QString archive_extracted_message(const QString& vessel, const QString& year) {
  return QStringLiteral("Архив ") + vessel.trimmed() + QStringLiteral(" / ") + year +
         QStringLiteral(" Извлечен ...");
}

// An empty vessel, branch or year gives a result with empty paths; pack_year() and unpack_year()
// recognise it by the empty archive. Otherwise the flags tell what is possible at present: packing
// needs USERDOCS.DBF in the year, unpacking needs the archive.
YearArchivePaths year_archive_paths(const Globals& g, YearArchiveMode mode, const QString& vessel,
                                    const QString& branch, const QString& year) {
  YearArchivePaths p;
  if (vessel.trimmed().isEmpty() || year.trimmed().isEmpty() || branch.trimmed().isEmpty())
    return p;
  p.year_dir = join_path(join_path(native(g.SPR_user), branch.trimmed()), year.trimmed());
  p.year_dir = resolve_path(p.year_dir);
  // ARCH keeps the archive in the year directory itself, the other mode in the recovery directory;
  // this is why deleting or moving the year's files has to spare the archive in ARCH.
  const QString place = mode == YearArchiveMode::Arch ? p.year_dir : native(g.dir_recovery);
  // The file name in capitals, as the archives were always named; the directories as they are.
  p.archive = join_path(place, year_archive_name(vessel, year.trimmed()));
  if (auto found = find_path(p.archive)) p.archive = *found;
  if (auto rar = find_path(rar_of(p.archive))) p.unfinished = *rar;
  p.can_pack = file_exists(join_path(p.year_dir, QStringLiteral("USERDOCS.DBF")));
  p.can_unpack = file_exists(p.archive);
  return p;
}

// The year's files are deleted last, and in ARCH alone: tables held, digests taken, RAR packed,
// read back, given its manifest and renamed to SUB come first. An error before the rename returns
// with the year's data files still in place.
YearArchiveResult pack_year(DataEnv& env, Archiver& archiver, YearArchiveMode mode,
                            const QString& vessel, const QString& branch, const QString& year,
                            const YearArchiveProgress& progress) {
  if (archiver_missing(env.g.SPR_rar))
    return shown(env, QStringLiteral("WinRar.exe Required ... "), Icon::Stop);
  const YearArchivePaths p = year_archive_paths(env.g, mode, vessel, branch, year);
  if (p.archive.isEmpty())
    return shown(env, QStringLiteral("Выберите файл архива, пожалуйста..."), Icon::Stop);
  HeldTables held;
  if (!held.hold(env, p.year_dir, true)) return {false, held.message()};

  const QString sub = p.archive;
  const QString rar = rar_of(sub);
  const QString sub_name = QFileInfo(sub).fileName();
  const QString rar_name = QFileInfo(rar).fileName();
  if (progress) progress(0, p.year_dir);
  std::map<QString, Digest> expected;
  qint64 total = 0;
  for (const auto& [name, path] :
       year_files(p.year_dir, {sub_name, rar_name, QString::fromLatin1(kManifestName)})) {
    auto d = digest_file(path);
    if (!d) return shown(env, QStringLiteral("Ошибка при открытии файла ") + path, Icon::Stop);
    total += d->size;
    expected.emplace(name, *d);
  }
  // QFile::rename() below does not overwrite, so the old SUB has to go first; removing a leftover
  // RAR lets the job begin with no file of that name.
  QFile::remove(sub);
  QFile::remove(rar);
  if (progress) progress(0.1, rar);

  AddJob job;
  // Packed under the RAR name, so that the SUB name appears only on an archive that has passed its
  // check.
  job.archive = rar;
  job.sources = {join_path(p.year_dir, QStringLiteral("*.*"))};
  job.recurse = true;
  job.paths = StoredPaths::Relative;
  job.excludes = {QStringLiteral("*.bak"), QStringLiteral("*.tbk"), sub_name, rar_name,
                  QString::fromLatin1(kManifestName)};
  const ArchiverResult r = archiver.add(job, WaitPlan::polling(5000, 500));
  // Handled apart from a failure: after a timeout the RAR is left on disk, whereas the RAR of a
  // failed run is removed.
  if (r.state == ArchiverResult::State::TimedOut)
    return shown(env,
                 QStringLiteral("Архив ") + rar +
                     QStringLiteral(" не завершён: архиватор не закончил работу вовремя. "
                                    "Файлы года не удалены ..."),
                 Icon::Stop);
  if (!r.ok() || !file_exists(rar)) {
    QFile::remove(rar);
    return shown(env, r.message.isEmpty() ? rar + QStringLiteral(" Can't Be Used ...") : r.message,
                 Icon::Stop);
  }
  // A false answer here cancels: the RAR is removed and the result is not ok, with an empty text
  // and no message shown.
  if (progress && !progress(0.7, rar)) {
    QFile::remove(rar);
    return {false, {}};
  }
  // Runs before the manifest is added, and reads the archive itself, so that a packing run that
  // reported success is still compared with the digests taken from disk.
  const QString wrong = verify(rar, expected, progress, total);
  if (!wrong.isEmpty()) {
    QFile::remove(rar);
    return shown(env,
                 QStringLiteral("Архив ") + rar + QStringLiteral(" не прошёл проверку (") + wrong +
                     QStringLiteral("). Файлы года не удалены ..."),
                 Icon::Stop);
  }
  {
    const QTemporaryDir scratch(join_path(native(env.g.dir_tmp), QStringLiteral("Y-XXXXXX")));
    const ArchiverResult m =
        add_manifest(archiver, {job}, WaitPlan::polling(5000, 500), scratch.path());
    if (!m.ok()) {
      QFile::remove(rar);
      return shown(env, m.message, Icon::Stop);
    }
  }
  if (!QFile::rename(rar, sub))
    return shown(env, rar + QStringLiteral(" Can't Be Used ..."), Icon::Stop);
  if (mode == YearArchiveMode::Arch) {
    // In ARCH the new archive lies among these files, so names containing .SUB are kept, whichever
    // archive they belong to.
    for (const QFileInfo& fi : QDir(p.year_dir).entryInfoList(QDir::Files | QDir::Hidden)) {
      if (fi.fileName().contains(QLatin1String(".SUB"), Qt::CaseInsensitive)) continue;
      QFile::remove(fi.absoluteFilePath());
    }
  }
  if (progress) progress(1, sub);
  // Recorded once the archive is verified and the year's tables are free again, so that the
  // archive holds the year exactly as it was. Archiving the year of the moment moves that
  // year's journal into the archive too; an archived year is never written, so that archiving
  // leaves no row.
  held.release();
  if (mode == YearArchiveMode::Backup || year.trimmed().toInt() != env.clock.now().date().year())
    TO_JOUR(env,
            (mode == YearArchiveMode::Arch ? QStringLiteral("Archive Year ")
                                           : QStringLiteral("Backup Year ")) +
                year.trimmed(),
            branch);
  return shown(env, archive_created_message(sub), Icon::Information, true);
}

// The year's present files are not moved until the archive is unpacked and checked; a failure up
// to then removes the staging directory and leaves those files as they were.
YearArchiveResult unpack_year(DataEnv& env, Archiver& archiver, YearArchiveMode mode,
                              const QString& vessel, const QString& branch, const QString& year,
                              const YearArchiveProgress& progress) {
  if (archiver_missing(env.g.SPR_rar))
    return shown(env, QStringLiteral("WinRar.exe Required ... "), Icon::Stop);
  const YearArchivePaths p = year_archive_paths(env.g, mode, vessel, branch, year);
  if (p.archive.isEmpty())
    return shown(env, QStringLiteral("Выберите файл архива, пожалуйста..."), Icon::Stop);
  if (!file_exists(p.archive))
    return shown(env, QStringLiteral("File ") + p.archive + QStringLiteral(" Does Not Exist..."),
                 Icon::Stop);
  if (mode == YearArchiveMode::Backup &&
      env.prompter.question(QStringLiteral("WARNING! Data Will Be Replaced ..."), Buttons::OkCancel,
                            Button::Cancel, Icon::Exclamation) != Button::Ok)
    return {false, {}};
  QDir().mkpath(p.year_dir);
  HeldTables held;
  if (!held.hold(env, p.year_dir, false)) return {false, held.message()};

  const QString stamp = env.clock.now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  // Staging lies next to the year directory, so that the renames from it normally stay within one
  // file system. With the time stamp, a restore of 2023 uses a name such as
  // .restore-2023-20240305-140700.
  const QString staging = join_path(QFileInfo(p.year_dir).path(),
                                    QStringLiteral(".restore-") + year.trimmed() + u'-' + stamp);
  if (progress) progress(0.1, p.archive);
  ExtractJob job;
  job.archive = p.archive;
  job.target = staging;
  // The archiver's 0..1 is mapped to 0.1..0.7: halfway through gives 0.4.
  if (progress) job.progress = [&](double f) { progress(0.1 + 0.6 * f, p.archive); };
  const ArchiverResult r = archiver.extract(job, WaitPlan::polling(5000, 500));
  if (!r.ok()) {
    QDir(staging).removeRecursively();
    return shown(env,
                 r.message.isEmpty() ? p.archive + QStringLiteral(" Can't Be Used ...") : r.message,
                 Icon::Stop);
  }
  if (const QString problem = check_and_drop_manifest(staging); !problem.isEmpty()) {
    QDir(staging).removeRecursively();
    return shown(env, p.archive + QStringLiteral(": ") + problem, Icon::Stop);
  }
  if (progress) progress(0.7, p.year_dir);
  // What the year held goes aside whole (in mode "ARCH" the archive stays until the end).
  const QString keep = mode == YearArchiveMode::Arch ? QFileInfo(p.archive).fileName() : QString();
  const QString aside =
      join_path(native(env.g.dir_recovery),
                (vessel.trimmed() + u'_' + year.trimmed()).toUpper() + u'_' + stamp);
  bool had_files = false;
  // ARCH leaves the archive itself out of the count: a year holding nothing else has no contents
  // to set aside. In backup mode `keep` is empty and any entry counts.
  for (const QString& name :
       QDir(p.year_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    had_files = had_files || name.compare(keep, Qt::CaseInsensitive) != 0;
  // The old contents must leave before the staged ones come in, so that the two do not mix;
  // move_entries() would otherwise replace just the entries with equal names.
  if ((had_files && !move_entries(p.year_dir, aside, keep)) ||
      !move_entries(staging, p.year_dir, QString())) {
    QDir(staging).removeRecursively();
    return shown(env, p.year_dir + QStringLiteral(" Can't Be Used ..."), Icon::Stop);
  }
  QDir(staging).removeRecursively();
  if (!had_files) QDir(aside).removeRecursively();
  if (mode == YearArchiveMode::Arch) QFile::remove(p.archive);
  if (progress) progress(1, p.year_dir);
  // Recorded after the year is back whole: when it is the year of the moment the row follows
  // the restored journal's own rows.
  held.release();
  TO_JOUR(env,
          QStringLiteral("Restore Year ") + year.trimmed() +
              (mode == YearArchiveMode::Arch ? QStringLiteral(" From Archive")
                                             : QStringLiteral(" From Backup")),
          branch);
  return shown(env, archive_extracted_message(vessel, year), Icon::Information, true);
}

// Works back from a file name to the vessel, year and mode. The split is at the last "_", so a
// vessel name may contain some: NORD_STAR_2023.SUB gives NORD_STAR and 2023. A missing "_", a
// single one at the start, or another suffix gives nullopt.
std::optional<YearArchiveTarget> year_archive_target(const Globals& g, const QString& file) {
  const QFileInfo fi(file);
  const QString base = fi.completeBaseName();
  const qsizetype underscore = base.lastIndexOf(u'_');
  if (underscore <= 0 || fi.suffix().compare(QLatin1String("SUB"), Qt::CaseInsensitive) != 0)
    return std::nullopt;
  YearArchiveTarget t;
  t.vessel = base.left(underscore);
  t.year = base.mid(underscore + 1);
  // Four characters that convert to a non-zero number: 0000 and 20A3 are both refused.
  if (t.year.size() != 4 || t.year.toInt() == 0) return std::nullopt;
  // The plain comparison is backed by the canonical paths, which resolve symbolic links and "..".
  // A file in the recovery directory counts as a backup; anywhere else it is taken for a year
  // archive.
  const bool in_recovery =
      QFileInfo(fi.absolutePath()) == QFileInfo(native(g.dir_recovery)) ||
      QDir(fi.absolutePath()).canonicalPath() == QDir(native(g.dir_recovery)).canonicalPath();
  t.mode = in_recovery ? YearArchiveMode::Backup : YearArchiveMode::Arch;
  return t;
}

}  // namespace ism
