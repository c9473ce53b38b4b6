/*
 * Builds a ZIP on a caller-supplied descriptor, optionally after the copied members of an existing
 * archive. The calling thread sizes the sources and cuts them into blocks, worker threads deflate
 * the blocks through a shared queue, and the calling thread takes the results in order, writes
 * them and collects the central directory in memory until the end. Offsets and sizes are 32-bit,
 * so an upper bound of the output is checked before the first byte is written. A prefix comes from
 * read_zip_prefix, and its descriptor must stay open until its members have been copied.
 */
#include "archive/ParallelZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace ism {
namespace {

constexpr size_t kBlock = size_t(1) << 20;   // input bytes a worker deflates at a time
constexpr size_t kWindow = size_t(1) << 15;  // deflate's dictionary
constexpr int kLevel = 6;
// Bit 11 of the general-purpose flags. The writer sets it on its members, and read_zip_prefix
// tests it to decide whether a name with bytes from 0x80 up can be decoded.
constexpr uint16_t kUtf8Names = 0x0800;
// Host 3 (Unix) in the high byte tells readers that the upper half of the external attributes is a
// Unix mode; 20 stands for version 2.0 of the format.
constexpr uint16_t kMadeByUnix = (3 << 8) | 20;
constexpr uint16_t kNeeded = 20;

struct Member {
  QString path;
  QByteArray name;  // UTF-8, "/" at the end for a directory
  bool directory = false;
  uint64_t size = 0;
  int64_t mtime = 0;
  // The member's range in the block table. A directory has no blocks; an empty file has one of
  // length 0.
  size_t first_block = 0;
  size_t blocks = 0;
};

struct Block {
  size_t member;
  uint64_t offset;
  size_t length;
  bool last;
};

// The result for one block. The CRC covers the block's own raw bytes without the dictionary, and a
// non-empty error means that data and crc must not be used.
struct Deflated {
  std::string data;
  uint32_t crc = 0;
  QString error;
  bool ready = false;
};

// Appends the low 16 bits in little-endian order whatever the host's order, so 0x5455 becomes the
// bytes 55 54.
void put16(std::string& out, uint32_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// MS-DOS date and time in local time, as other writers store them; 1980-01-01 before that.
std::pair<uint16_t, uint16_t> dos_time(int64_t mtime) {
  const time_t t = static_cast<time_t>(mtime);
  tm local{};
  if (localtime_r(&t, &local) == nullptr || local.tm_year < 80) return {0, (0 << 9) | (1 << 5) | 1};
  // Seconds are stored in steps of two: 13:45:31 gives 13<<11 | 45<<5 | 15 = 28079. For the date,
  // 5 March 2024 gives 44<<9 | 3<<5 | 5 = 22629.
  const auto time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  const auto date =
      uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  return {time, date};
}

// The extended timestamp (modification time only), in both headers.
void put_timestamp(std::string& out, int64_t mtime) {
  // Id, length, flag byte and time add up to 2 + 2 + 1 + 4 = 9 bytes, the extra-field length that
  // both headers state and worst_case_bytes counts. Changing the field means changing those places
  // too. Times before 1970 are stored as 0.
  put16(out, 0x5455);
  put16(out, 5);
  out.push_back(1);
  put32(out, uint32_t(std::max<int64_t>(0, mtime)));
}

bool write_fully(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Works like write_fully but leaves the file position alone, so a local header can be patched
// between two sequential writes.
bool pwrite_fully(int fd, const char* data, size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
    at += n;
  }
  return true;
}

// End of file before `size` bytes is a failure, which is how a source that shrank after it was
// measured gets noticed.
bool read_fully(int fd, char* data, size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
    at += n;
  }
  return true;
}

// One worker's deflate state and buffers, reused from block to block.
class BlockDeflater {
 public:
  BlockDeflater() {
    // Negative window bits select raw deflate without zlib's header and trailer, which is what ZIP
    // method 8 holds; the CRC is therefore computed separately in run().
    ok_ = deflateInit2(&z_, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~BlockDeflater() {
    if (ok_) deflateEnd(&z_);
  }
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  // Fills `out` with data and CRC, or with an error. The file is opened anew for the block, so
  // workers share no descriptor or file position.
  void run(const Member& m, const Block& b, Deflated& out) {
    if (!ok_) {
      out.error = QStringLiteral("Cannot pack %1: out of memory.").arg(m.path);
      return;
    }
    // The dictionary and the block are read together. For the block at offset 1048576, reading
    // starts at 1015808 and dict is 32768; for the first block dict is 0.
    const uint64_t dict_start = b.offset >= kWindow ? b.offset - kWindow : 0;
    const size_t dict = size_t(b.offset - dict_start);
    in_.resize(dict + b.length);
    // The single block of an empty file needs no read; deflating zero bytes with Z_FINISH still
    // gives a complete stream.
    if (b.length > 0) {
      const int fd = ::open(QFile::encodeName(m.path).constData(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        out.error = QStringLiteral("Cannot read %1: %2").arg(m.path, qt_error_string(errno));
        return;
      }
      const bool read = read_fully(fd, in_.data(), in_.size(), off_t(dict_start));
      ::close(fd);
      if (!read) {
        out.error =
            QStringLiteral("Cannot read %1: the file changed while it was packed.").arg(m.path);
        return;
      }
    }
    auto* const data = reinterpret_cast<Bytef*>(in_.data());
    out.crc = uint32_t(crc32(0L, data + dict, uInt(b.length)));
    // The reset drops the previous block's history but keeps the allocations. The dictionary has
    // to be set after it and before the first deflate call, or it would be lost.
    deflateReset(&z_);
    if (dict > 0) deflateSetDictionary(&z_, data, uInt(dict));
    out.data.resize(deflateBound(&z_, uLong(b.length)) + 16);
    z_.next_in = data + dict;
    z_.avail_in = uInt(b.length);
    z_.next_out = reinterpret_cast<Bytef*>(out.data.data());
    z_.avail_out = uInt(out.data.size());
    // A block that is not the member's last ends byte-aligned and unfinished, so the next
    // block's deflate data follows it in the same stream.
    const int flush = b.last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc;
    do {
      if (z_.avail_out == 0) {
        const size_t used = out.data.size();
        out.data.resize(used * 2);
        // The resize may have moved the buffer, so the output pointer is computed again from its
        // new start.
        z_.next_out = reinterpret_cast<Bytef*>(out.data.data() + used);
        z_.avail_out = uInt(out.data.size() - used);
      }
      rc = deflate(&z_, flush);
    } while (rc == Z_OK && (b.last || z_.avail_out == 0));
    // The last block must reach the end of the stream. For another block, the loop goes on just
    // while the output buffer comes back full; if the flush had exactly filled it, the extra call
    // has nothing to do and returns Z_BUF_ERROR, which counts as success.
    const bool finished = b.last ? rc == Z_STREAM_END : rc == Z_OK || rc == Z_BUF_ERROR;
    if (!finished) {
      out.error = QStringLiteral("Cannot pack %1: deflate failed.").arg(m.path);
      return;
    }
    out.data.resize(out.data.size() - z_.avail_out);
  }

 private:
  z_stream z_{};
  bool ok_ = false;
  std::string in_;
};

// The blocks in archive order, shared by the workers that deflate them and the writer that
// takes them in order. Workers stay at most `window` blocks ahead of the writer.
class BlockQueue {
 public:
  // Keeps references to both vectors, so they must stay unchanged and outlive the workers.
  BlockQueue(const std::vector<Member>& members, const std::vector<Block>& blocks, size_t window)
      : members_(members), blocks_(blocks), done_(blocks.size()), window_(window) {}

  // The body of a worker thread. Indices are claimed and results stored under the mutex, while
  // deflating runs outside it, so blocks may finish in any order. It returns when the blocks are
  // all claimed or stop() was called.
  void work() {
    BlockDeflater deflater;
    for (;;) {
      size_t i;
      {
        std::unique_lock lock(mutex_);
        // Limits how many results wait in memory: with 3 blocks taken and a window of 16, indices
        // up to 18 may be claimed.
        taken_cv_.wait(lock, [&] { return stop_ || next_ >= blocks_.size() || next_ < limit_(); });
        if (stop_ || next_ >= blocks_.size()) return;
        i = next_++;
      }
      Deflated result;
      deflater.run(members_[blocks_[i].member], blocks_[i], result);
      {
        std::lock_guard lock(mutex_);
        done_[i] = std::move(result);
        // The move above has overwritten the slot with the result's own flag, which is false, so
        // the flag is set after it and under the same lock.
        done_[i].ready = true;
      }
      ready_cv_.notify_all();
    }
  }

  // Block i once deflated; the writer takes the blocks in order.
  Deflated take(size_t i) {
    std::unique_lock lock(mutex_);
    ready_cv_.wait(lock, [&] { return done_[i].ready; });
    Deflated out = std::move(done_[i]);
    // Resets the slot, including its ready flag, so taking the same index a second time would wait
    // forever.
    done_[i] = Deflated{};
    written_ = i + 1;
    lock.unlock();
    taken_cv_.notify_all();
    return out;
  }

  // Wakes waiting workers so that they return when the writer gives up early. A worker in the
  // middle of a block finishes that block first, and joining is left to the caller.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    taken_cv_.notify_all();
  }

 private:
  // Must be called with the mutex held, since take() changes written_.
  size_t limit_() const { return written_ + window_; }

  const std::vector<Member>& members_;
  const std::vector<Block>& blocks_;
  std::vector<Deflated> done_;
  const size_t window_;
  std::mutex mutex_;
  std::condition_variable taken_cv_;
  std::condition_variable ready_cv_;
  size_t next_ = 0;
  size_t written_ = 0;
  bool stop_ = false;
};

// Bytes the archive may take at most: stored-block overhead, the flush marks and the headers.
uint64_t worst_case_bytes(uint64_t size, size_t name_bytes) {
  // For 1 MiB and a 10-byte name: 1048576 + 1024 + 2 * 64 + 2 * 65 = 1049858. The 46 is the fixed
  // part of a central entry; counting it for the 30-byte local header as well errs on the high
  // side.
  const uint64_t blocks = size / kBlock + 1;
  return size + size / 1024 + blocks * 64 + 2 * (46 + name_bytes + 9);
}

// ZIP reserves 0xFFFFFFFF in 32-bit fields as the mark for ZIP64, so totals have to stay below it.
constexpr uint64_t kZip32Limit = 0xFFFFFFFFull - 64;

// The casts through uint8_t keep bytes from 0x80 up from being sign-extended where char is signed.
uint32_t get16(const char* p) {
  return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8;
}
uint32_t get32(const char* p) { return get16(p) | get16(p + 2) << 16; }

// Copies `size` bytes from the start of `from` to `to`'s position (at its start), in the
// kernel where it can.
bool copy_prefix(int from, int to, uint64_t size) {
  // The explicit offset leaves `from`'s position alone, while `to` advances by what was copied, so
  // the first new header lands right behind the prefix.
  loff_t in_at = 0;
  while (uint64_t(in_at) < size) {
    const ssize_t n = ::copy_file_range(from, &in_at, to, nullptr, size_t(size - uint64_t(in_at)), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  if (uint64_t(in_at) == size) return true;
  if (in_at != 0) return false;  // a partial copy cannot be taken back here
  // Reached when the kernel copy moved nothing, for example because the file system does not
  // support it; `to` is then still at its start.
  std::string buf(std::min<uint64_t>(size, kBlock), '\0');
  for (uint64_t at = 0; at < size;) {
    const size_t n = size_t(std::min<uint64_t>(buf.size(), size - at));
    if (!read_fully(from, buf.data(), n, off_t(at)) || !write_fully(to, buf.data(), n))
      return false;
    at += n;
  }
  return true;
}

}  // namespace

// Finds the end record, reads the central directory whole and walks its entries, giving nullopt at
// the first check that fails. The descriptor is read at explicit offsets and stored in the result
// without being duplicated.
std::optional<ZipPrefix> read_zip_prefix(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 22) return std::nullopt;
  const auto file_size = uint64_t(st.st_size);
  // The end record is the last 22 bytes, or comes before a comment of up to 64 KB.
  const uint64_t tail_size = std::min<uint64_t>(file_size, 22 + 0xFFFF);
  std::string tail(tail_size, '\0');
  if (!read_fully(fd, tail.data(), tail.size(), off_t(file_size - tail_size))) return std::nullopt;
  size_t end = std::string::npos;
  // Searches backwards from the last place where 22 bytes fit. The comment length must reach
  // exactly to the end of the file, so a chance signature inside data or a comment is passed over
  // unless its length fits too.
  for (size_t i = tail.size() - 22 + 1; i-- > 0;) {
    if (get32(&tail[i]) == 0x06054b50 && i + 22 + get16(&tail[i + 20]) == tail.size()) {
      end = i;
      break;
    }
  }
  if (end == std::string::npos) return std::nullopt;
  const char* e = &tail[end];
  const uint32_t entries = get16(e + 10);
  const uint32_t cd_size = get32(e + 12);
  const uint32_t cd_at = get32(e + 16);
  // Turns the position in the tail into a file offset: with 100000 bytes, a tail of 65557 and end
  // at 65535, this is 99978.
  const uint64_t end_at = file_size - tail_size + end;
  // Another disk, ZIP64 (its locator sits before the end record) or a directory that does not
  // end where the end record begins: left to the general writer.
  if (get16(e + 4) != 0 || get16(e + 6) != 0 || get16(e + 8) != entries || entries == 0xFFFF ||
      cd_at == 0xFFFFFFFF || uint64_t(cd_at) + cd_size != end_at)
    return std::nullopt;
  ZipPrefix prefix;
  prefix.fd = fd;
  prefix.members_end = cd_at;
  prefix.entries = entries;
  // The check above ties cd_size to the real file size, so a made-up length cannot cause a huge
  // allocation.
  prefix.central.resize(cd_size);
  if (!read_fully(fd, prefix.central.data(), cd_size, off_t(cd_at))) return std::nullopt;
  size_t at = 0;
  for (uint32_t i = 0; i < entries; ++i) {
    if (at + 46 > cd_size || get32(&prefix.central[at]) != 0x02014b50) return std::nullopt;
    const char* h = &prefix.central[at];
    const size_t name_size = get16(h + 28);
    const size_t entry_size = 46 + name_size + get16(h + 30) + get16(h + 32);
    // The entry must lie inside the directory and its local header before it. A size of 0xFFFFFFFF
    // means that the real one is in a ZIP64 field.
    if (at + entry_size > cd_size || get32(h + 42) >= cd_at || get32(h + 20) == 0xFFFFFFFF ||
        get32(h + 24) == 0xFFFFFFFF)
      return std::nullopt;
    const QByteArray name(h + 46, qsizetype(name_size));
    const bool utf8 = (get16(h + 8) & kUtf8Names) != 0;
    if (!utf8 && std::any_of(name.begin(), name.end(), [](char c) { return uint8_t(c) >= 0x80; }))
      return std::nullopt;  // a name in an old code page: only the general reader knows it
    QString text = QString::fromUtf8(name);
    if (text.endsWith(u'/')) text.chop(1);
    // The slash is dropped first, so a directory "Docs/" and a file "docs" give the same key.
    prefix.folded_names.insert(text.toCaseFolded());
    at += entry_size;
  }
  // Bytes left over after the counted entries would otherwise be carried into the new directory.
  if (at != cd_size) return std::nullopt;
  return prefix;
}

int zip_workers(int setting) {
  if (setting > 0) return setting;
  // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1.
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Adds up the same bound as write_parallel_zip, which repeats the sum with fresh sizes because
// files can change in between. A missing file counts as size 0 here. 65535 entries are refused
// because that value is itself the ZIP64 mark.
bool parallel_zip_fits(const std::vector<SourceFile>& files, const ZipPrefix* prefix) {
  const uint64_t entries = files.size() + (prefix ? prefix->entries : 0);
  if (entries >= 0xFFFF) return false;
  uint64_t total = 22 + (prefix ? prefix->members_end + prefix->central.size() : 0);
  for (const SourceFile& f : files) {
    const uint64_t size = f.directory ? 0 : uint64_t(std::max<qint64>(0, QFileInfo(f.path).size()));
    total += worst_case_bytes(size, size_t(f.stored.toUtf8().size()) + 1);
    if (total >= kZip32Limit) return false;
  }
  return true;
}

// The workers are joined before the vectors they refer to go away. After a failure, whatever was
// written stays in `fd`.
ArchiverResult write_parallel_zip(int fd, const std::vector<SourceFile>& files, int workers,
                                  const ZipPrefix* prefix) {
  std::vector<Member> members;
  std::vector<Block> blocks;
  members.reserve(files.size());
  uint64_t total = 22 + (prefix ? prefix->members_end + prefix->central.size() : 0);
  for (const SourceFile& f : files) {
    Member m;
    m.path = f.path;
    m.directory = f.directory;
    m.name = (f.directory ? f.stored + u'/' : f.stored).toUtf8();
    if (f.directory) {
      m.mtime = QFileInfo(f.path).lastModified().toSecsSinceEpoch();
    } else {
      struct stat st {};
      if (::stat(QFile::encodeName(f.path).constData(), &st) != 0)
        return ArchiverResult::failed(
            QStringLiteral("Cannot read %1: %2").arg(f.path, qt_error_string(errno)));
      // This size fixes the block table: a file that shrinks later fails in read_fully, and one
      // that grows is packed up to this length.
      m.size = uint64_t(st.st_size);
      m.mtime = st.st_mtim.tv_sec;
      m.first_block = blocks.size();
      uint64_t offset = 0;
      // Runs at least once, so an empty file gets its one block, marked last. A file of 2.5 MiB
      // gives blocks of 1048576, 1048576 and 524288 bytes. members.size() is the index this member
      // is about to get.
      do {
        const size_t length = size_t(std::min<uint64_t>(kBlock, m.size - offset));
        blocks.push_back({members.size(), offset, length, offset + length == m.size});
        offset += length;
      } while (offset < m.size);
      m.blocks = blocks.size() - m.first_block;
    }
    total += worst_case_bytes(m.size, size_t(m.name.size()));
    if (total >= kZip32Limit)
      return ArchiverResult::failed(
          QStringLiteral("Cannot pack %1: the file changed while it was packed.").arg(f.path));
    members.push_back(std::move(m));
  }

  // With directories alone there are no blocks, so no thread starts and take() is not called.
  const size_t threads = std::min<size_t>(size_t(std::max(1, workers)), blocks.size());
  BlockQueue queue(members, blocks, std::max<size_t>(threads * 4, 8));
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (size_t t = 0; t < threads; ++t) pool.emplace_back([&queue] { queue.work(); });

  // Reads errno, so it has to be called directly after the write that failed.
  const auto write_error = [] {
    return ArchiverResult::failed(
        QStringLiteral("Cannot write the archive: %1").arg(qt_error_string(errno)));
  };
  ArchiverResult result;
  std::string central;
  std::string header;
  uint64_t at = 0;
  if (prefix) {
    if (!copy_prefix(prefix->fd, fd, prefix->members_end)) result = write_error();
    // The copied members keep their file offsets, so the offsets in the old directory entries stay
    // valid without rewriting.
    at = prefix->members_end;
    central = prefix->central;
  }
  for (const Member& m : members) {
    if (!result.ok()) break;
    const auto [time, date] = dos_time(m.mtime);
    const uint16_t method = m.directory ? 0 : 8;
    const uint64_t local_at = at;
    header.clear();
    put32(header, 0x04034b50);
    put16(header, kNeeded);
    put16(header, kUtf8Names);
    put16(header, method);
    put16(header, time);
    put16(header, date);
    put32(header, 0);  // CRC and sizes: filled in after the data
    put32(header, 0);
    put32(header, 0);
    put16(header, uint32_t(m.name.size()));
    put16(header, 9);
    header.append(m.name.constData(), size_t(m.name.size()));
    put_timestamp(header, m.mtime);
    if (!write_fully(fd, header.data(), header.size())) {
      result = write_error();
      break;
    }
    at += header.size();

    uint32_t crc = 0;
    uint64_t packed = 0;
    for (size_t i = m.first_block; i < m.first_block + m.blocks; ++i) {
      Deflated d = queue.take(i);
      if (!d.error.isEmpty()) {
        result = ArchiverResult::failed(d.error);
        break;
      }
      if (!write_fully(fd, d.data.data(), d.data.size())) {
        result = write_error();
        break;
      }
      // Joins the CRC so far with the block's; the length needed is that of the block's raw input,
      // not of its deflated data.
      crc = uint32_t(crc32_combine(crc, d.crc, z_off_t(blocks[i].length)));
      packed += d.data.size();
    }
    if (!result.ok()) break;
    at += packed;
    std::string sizes;
    put32(sizes, crc);
    put32(sizes, uint32_t(packed));
    put32(sizes, uint32_t(m.size));
    // The CRC follows the 4-byte signature and five 2-byte fields, at offset 14. A directory has
    // no data, so its zeros are already right.
    if (m.blocks > 0 && !pwrite_fully(fd, sizes.data(), sizes.size(), off_t(local_at + 14))) {
      result = write_error();
      break;
    }

    put32(central, 0x02014b50);
    put16(central, kMadeByUnix);
    put16(central, kNeeded);
    put16(central, kUtf8Names);
    put16(central, method);
    put16(central, time);
    put16(central, date);
    central += sizes;
    put16(central, uint32_t(m.name.size()));
    put16(central, 9);
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    // The upper half holds the Unix type and mode, fixed at 755 or 644 whatever the source has;
    // 0x10 is the MS-DOS directory bit.
    put32(central, m.directory ? (040755u << 16) | 0x10 : 0100644u << 16);
    put32(central, uint32_t(local_at));
    central.append(m.name.constData(), size_t(m.name.size()));
    put_timestamp(central, m.mtime);
  }
  // Errors after the threads have started break out of the loop instead of returning, so that this
  // point is reached: destroying a thread that is still joinable ends the program.
  queue.stop();
  for (std::thread& t : pool) t.join();
  if (!result.ok()) return result;

  // Taken before the end record is appended to the same string, or its 22 bytes would be counted
  // as directory entries.
  const auto directory_size = uint32_t(central.size());
  const auto entries = uint32_t(members.size() + (prefix ? prefix->entries : 0));
  put32(central, 0x06054b50);
  put16(central, 0);
  put16(central, 0);
  put16(central, entries);
  put16(central, entries);
  put32(central, directory_size);
  put32(central, uint32_t(at));
  put16(central, 0);
  if (!write_fully(fd, central.data(), central.size())) return write_error();
  return result;
}

}  // namespace ism
