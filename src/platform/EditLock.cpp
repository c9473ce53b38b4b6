/*
 * Lets one user at a time edit a record, using a lock file for each record in a directory beside
 * the table. The kernel lock on the open file is what counts; the text in the file tells others
 * who holds it. try_acquire() takes the lock and hands the descriptor to the returned object,
 * which keeps it until release() or destruction. holder_of() asks without taking anything. Since
 * the kernel drops the lock when the descriptor closes, a crashed program leaves at most a stale
 * file, not a held record.
 */
#include "platform/EditLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace ism {
namespace {

constexpr char kLockDir[] = "ISMEDIT";

// Length 0 covers the file to its end, however it grows. The lock belongs to the open file, not
// the process, so two opens within one program also exclude each other. With test_only, true means
// that the lock could be had.
bool lock_fd(int fd, short type, bool test_only, pid_t* owner = nullptr) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  if (test_only) {
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    if (owner) *owner = fl.l_pid;
    return fl.l_type == F_UNLCK;
  }
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Lines that are missing give empty strings and a pid of 0; an empty file gives nullopt.
std::optional<EditLockHolder> read_holder(int fd) {
  char buf[1024];
  const ssize_t n = pread(fd, buf, sizeof buf, 0);
  if (n <= 0) return std::nullopt;
  const QStringList lines = QString::fromUtf8(buf, static_cast<int>(n)).split(QLatin1Char('\n'));
  EditLockHolder h;
  h.user = lines.value(0);
  h.host = lines.value(1);
  h.pid = lines.value(2).toLongLong();
  h.since = lines.value(3);
  return h;
}

}  // namespace

QString EditLockHolder::describe() const {
  QString who = user.isEmpty() ? QStringLiteral("?") : user;
  if (!host.isEmpty()) who += QStringLiteral(" (") + host + QLatin1Char(')');
  return who;
}

// The table's file name is folded to upper case and the key trimmed, so "orders.dbf" with "17 "
// and "ORDERS.DBF" with "17" in one directory share a lock. The case of the key still counts.
QString EditLock::lock_file(const QString& table_path, const QString& record_key) {
  const QFileInfo table(table_path);
  const QByteArray id =
      (table.fileName().toUpper() + QLatin1Char('\n') + record_key.trimmed()).toUtf8();
  const QString digest = QString::fromLatin1(
      QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(24));
  return table.absolutePath() + QLatin1Char('/') + QLatin1String(kLockDir) + QLatin1Char('/') +
         table.completeBaseName().toUpper() + QLatin1Char('-') + digest + QStringLiteral(".lck");
}

// A null result has two meanings: holder is filled when the lock is refused, error when the file
// or directory cannot be used.
std::unique_ptr<EditLock> EditLock::try_acquire(const QString& table_path,
                                                const QString& record_key, const QString& user,
                                                EditLockHolder* holder, QString* error) {
  const QString path = lock_file(table_path, record_key);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    if (error)
      *error =
          QStringLiteral("Cannot make the lock directory %1").arg(QFileInfo(path).absolutePath());
    return nullptr;
  }
  const QByteArray native = QFile::encodeName(path);
  // A lock file is removed by the holder when it is done; a process that opened the old file
  // just before may lock the unlinked file, so the lock counts only when the name still
  // points at the file that is locked.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Opened without truncating, because the present holder's details must survive an attempt that
    // fails.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (error) *error = QStringLiteral("Cannot open the lock file %1").arg(path);
      return nullptr;
    }
    if (!lock_fd(fd, F_WRLCK, false)) {
      if (holder) *holder = read_holder(fd).value_or(EditLockHolder{});
      ::close(fd);
      return nullptr;
    }
    struct stat by_fd {
    }, by_name{};
    if (fstat(fd, &by_fd) != 0 || stat(native.constData(), &by_name) != 0 ||
        by_fd.st_ino != by_name.st_ino || by_fd.st_dev != by_name.st_dev) {
      ::close(fd);
      continue;
    }
    const QByteArray info = (user + QLatin1Char('\n') + QSysInfo::machineHostName() +
                             QLatin1Char('\n') + QString::number(getpid()) + QLatin1Char('\n') +
                             QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char('\n'))
                                .toUtf8();
    // Emptied first, so that a shorter text leaves no tail of the previous holder's. This is done
    // under the lock, so two holders cannot mix their lines.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, info.constData(), info.size(), 0) != info.size()) {
      // Who holds it is only for messages; the lock itself is held.
    }
    return std::unique_ptr<EditLock>(new EditLock(fd, path));
  }
  if (error) *error = QStringLiteral("Cannot take the lock file %1").arg(path);
  return nullptr;
}

std::optional<EditLockHolder> EditLock::holder_of(const QString& table_path,
                                                  const QString& record_key) {
  const QByteArray native = QFile::encodeName(lock_file(table_path, record_key));
  // Without O_CREAT a query leaves no file behind, and a missing file means that nobody holds the
  // record.
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<EditLockHolder> result;
  // A read lock is enough for the test, as it conflicts with the holder's write lock. A holder
  // whose details cannot be read is still reported, with empty fields.
  if (!lock_fd(fd, F_RDLCK, true)) result = read_holder(fd).value_or(EditLockHolder{});
  ::close(fd);
  return result;
}

void EditLock::release() {
  if (fd_ < 0) return;
  // Unlink while still holding the lock, so nobody takes a file that is about to go.
  ::unlink(QFile::encodeName(path_).constData());
  ::close(fd_);
  // Marks the lock as given up, so the destructor can call this again without harm.
  fd_ = -1;
}

EditLock::~EditLock() { release(); }

}  // namespace ism
