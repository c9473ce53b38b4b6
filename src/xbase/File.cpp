/*
 * Wraps a single POSIX descriptor and turns each failed system call into an Error that carries the
 * path and the errno text. A File comes only from open and owns its descriptor until it is
 * destroyed. Reads and writes name their own offset, so calls share no file position and need no
 * seek between them. Locks live on the same descriptor and go when it is closed. The two free
 * functions at the end work on directories rather than on an open File.
 */
#include "xbase/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

namespace xbase {
namespace {

// Missing and already existing files get kinds of their own so that callers can branch on them:
// KeySorter::open_spill_file tries another name on Exists but gives up on the directory for other
// kinds.
Error io_error(const std::string& what, const std::filesystem::path& path, int err) {
  ErrorKind kind = ErrorKind::Io;
  if (err == ENOENT) kind = ErrorKind::NotFound;
  if (err == EEXIST) kind = ErrorKind::Exists;
  return make_error(kind, what + " " + path.string() + ": " + std::strerror(err), err);
}

// Folds ASCII letters only; other bytes must match exactly, whatever the locale.
bool iequals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

File::File(std::filesystem::path path, int fd, bool writable)
    : path_(std::move(path)), fd_(fd), writable_(writable) {}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::unique_ptr<File>> File::open(const std::filesystem::path& path, Mode mode) {
  // Without O_CLOEXEC a program started by exec would inherit the descriptor and keep its OFD
  // locks alive after this File is gone.
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::ReadOnly:
      flags |= O_RDONLY;
      break;
    case Mode::ReadWrite:
      flags |= O_RDWR;
      break;
    case Mode::CreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
    case Mode::CreateTruncate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return io_error("cannot open", path, errno);
  struct stat st {};
  // Opening a directory read-only succeeds on POSIX, so it has to be refused here, before the
  // first read fails.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return make_error(ErrorKind::Invalid, path.string() + " is a directory");
  }
  return std::unique_ptr<File>(new File(path, fd, mode != Mode::ReadOnly));
}

Result<size_t> File::read_at(uint64_t offset, void* buffer, size_t n) const {
  size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < n) {
    // pread may return less than asked, so the loop continues from what it has. Reading 100 bytes
    // at offset 950 of a 1000-byte file gets 50, then 0, and returns 50 without an error.
    const ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return io_error("cannot read", path_, errno);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

Status File::read_exact(uint64_t offset, void* buffer, size_t n, const char* what) const {
  auto got = read_at(offset, buffer, n);
  if (!got) return got.error();
  if (*got != n)
    return make_error(ErrorKind::Corrupt, path_.string() + ": file ends inside the " + what);
  return {};
}

// Resumes after partial writes. An error part way leaves the earlier bytes in the file.
Status File::write_at(uint64_t offset, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t r =
        ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return io_error("cannot write", path_, errno);
    }
    done += static_cast<size_t>(r);
  }
  return {};
}

Result<uint64_t> File::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return io_error("cannot stat", path_, errno);
  return static_cast<uint64_t>(st.st_size);
}

Status File::truncate(uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    return io_error("cannot truncate", path_, errno);
  return {};
}

Status File::sync() {
  // fdatasync also flushes a changed file size, but not the name of a new file; that takes
  // sync_directory.
  if (::fdatasync(fd_) != 0) return io_error("cannot sync", path_, errno);
  return {};
}

bool File::same_file_as_path() const {
  struct stat a {
  }, b{};
  // Device and inode identify the file, so another file renamed over the path is noticed. A path
  // that can't be examined counts as not the same.
  if (::fstat(fd_, &a) != 0 || ::stat(path_.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Status File::lock(uint64_t start, uint64_t length, LockKind kind, double wait_seconds) {
  // The zeroed struct matters: OFD commands require l_pid to be 0. A length of 0 would lock to the
  // end of the file, however far it grows.
  struct flock fl {};
  fl.l_type = kind == LockKind::Read ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  // The clock is read only once the lock is refused: taking it at once needs no deadline.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return {};
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EAGAIN && err != EACCES) return io_error("cannot lock", path_, err);
    const auto now = std::chrono::steady_clock::now();
    // With a wait of 0 the deadline is now, so the first refusal is final. With 0.05 the tries
    // come at about 0, 20, 40 and 60 ms, the last one just past the deadline.
    if (!deadline) {
      deadline = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(wait_seconds));
    }
    if (now >= *deadline)
      return make_error(ErrorKind::InUse, path_.string() + " is in use by another", err);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Status File::unlock(uint64_t start, uint64_t length) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) return io_error("cannot unlock", path_, errno);
  return {};
}

Status sync_directory(const std::filesystem::path& dir) {
  const auto d = dir.empty() ? std::filesystem::path(".") : dir;
  const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return io_error("cannot open", d, errno);
  const int r = ::fsync(fd);
  // Saved at once because close may overwrite errno.
  const int err = errno;
  ::close(fd);
  if (r != 0) return io_error("cannot sync", d, err);
  return {};
}

std::filesystem::path find_file_nocase(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  const auto exact = dir / name;
  if (std::filesystem::exists(exact, ec)) return exact;
  for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
    // Joined to dir again because an empty dir is scanned as ".", and the result should be "X.DBF"
    // rather than "./X.DBF".
    if (iequals(entry.path().filename().string(), name)) return dir / entry.path().filename();
  }
  return {};
}

}  // namespace xbase
