// The engine's one door to the operating system: positioned reads and writes and
// open-file-description (OFD) byte-range locks. OFD locks belong to the open file, not to the
// process, so two opens of one file in one process exclude each other just as two processes
// do, and closing some other descriptor of the file drops nothing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "xbase/Result.h"

namespace xbase {

enum class LockKind { Read, Write };

class File {
 public:
  enum class Mode { ReadOnly, ReadWrite, CreateNew, CreateTruncate };

  static Result<std::unique_ptr<File>> open(const std::filesystem::path& path, Mode mode);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool writable() const { return writable_; }
  // After the file was renamed: the new name (locks stay with the open file).
  void set_path(std::filesystem::path path) { path_ = std::move(path); }

  // Reads up to n bytes; returns how many were read (fewer only at the end of the file).
  Result<size_t> read_at(uint64_t offset, void* buffer, size_t n) const;
  // Reads exactly n bytes; Corrupt when the file ends first.
  Status read_exact(uint64_t offset, void* buffer, size_t n, const char* what) const;
  Status write_at(uint64_t offset, std::string_view data);
  Result<uint64_t> size() const;
  Status truncate(uint64_t size);
  Status sync();
  // True when the path still names the file this object has open.
  bool same_file_as_path() const;

  // Locks [start, start+length). wait_seconds > 0 retries until then, 0 tries once;
  // InUse when another open file holds a conflicting lock.
  Status lock(uint64_t start, uint64_t length, LockKind kind, double wait_seconds);
  Status unlock(uint64_t start, uint64_t length);

 private:
  File(std::filesystem::path path, int fd, bool writable);
  std::filesystem::path path_;
  int fd_;
  bool writable_;
};

// Makes the renames and creations inside `dir` durable.
Status sync_directory(const std::filesystem::path& dir);

// Finds `name` in `dir` ignoring case (tables copied from Windows have any case); the exact
// name wins. Empty when there is none.
std::filesystem::path find_file_nocase(const std::filesystem::path& dir, const std::string& name);

}  // namespace xbase
