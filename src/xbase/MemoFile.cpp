/*
 * Keeps variable-length memos in numbered blocks of a side file, where block n starts at n times
 * the block size. write() overwrites the old blocks when the new data fits in them and otherwise
 * goes to append(), which takes blocks at the end and then moves the next-free number in the
 * header. read() follows a block number back to the data, by a stored length or, in dBASE III
 * files, up to an end mark. dBASE IV files can be opened and read, but create() and write() refuse
 * them.
 */
#include "xbase/MemoFile.h"

#include <algorithm>

namespace xbase {
namespace {

constexpr uint64_t kHeaderSize = 512;
// Processes that add blocks hold a write lock on this byte of the memo file.
constexpr uint64_t kAllocationLock = 0x7F00000000000000ULL;
constexpr double kAllocationWait = 30;

// Assembled byte by byte, so it works at any alignment and on any host byte order.
uint32_t get_be32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
         (static_cast<uint32_t>(b[2]) << 8) | b[3];
}
void put_be32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

MemoFile::MemoFile(std::unique_ptr<File> file, MemoKind kind, uint32_t block_size)
    : file_(std::move(file)), kind_(kind), block_size_(block_size) {}

// The header's 512 bytes rounded up to whole blocks: 8 for blocks of 64 bytes, 1 for blocks of
// 1024, 512 for blocks of 1.
uint32_t MemoFile::first_block() const {
  return static_cast<uint32_t>((kHeaderSize + block_size_ - 1) / block_size_);
}

Status MemoFile::create(const std::filesystem::path& path, MemoKind kind, uint32_t block_size) {
  auto file = File::open(path, File::Mode::CreateTruncate);
  if (!file) return file.error();
  std::string header(kHeaderSize, '\0');
  if (kind == MemoKind::Fpt) {
    // The same rounding as first_block(), repeated because no MemoFile exists yet. The size is
    // stored in two bytes, so it must not exceed 65535.
    put_be32(header.data(), static_cast<uint32_t>((kHeaderSize + block_size - 1) / block_size));
    header[6] = static_cast<char>(block_size >> 8);
    header[7] = static_cast<char>(block_size & 0xFF);
  } else if (kind == MemoKind::Dbt3) {
    put_le32(header.data(), 1);
    header[16] = 0x03;
  } else {
    return make_error(ErrorKind::Unsupported, "dBASE IV memo files are read only");
  }
  XBASE_TRY((*file)->write_at(0, header));
  return {};
}

Result<std::unique_ptr<MemoFile>> MemoFile::open(const std::filesystem::path& path, MemoKind kind,
                                                 bool writable) {
  auto file = File::open(path, writable ? File::Mode::ReadWrite : File::Mode::ReadOnly);
  if (!file) return file.error();
  uint8_t h[32];
  XBASE_TRY((*file)->read_exact(0, h, sizeof h, "memo file header"));
  uint32_t block_size = 512;
  if (kind == MemoKind::Fpt) {
    block_size = static_cast<uint32_t>((h[6] << 8) | h[7]);
    // "SET BLOCKSIZE TO 0" files use a block size of 1; anything else must be plausible.
    if (block_size == 0) block_size = 1;
  } else if (kind == MemoKind::Dbt4) {
    // dBASE III files never get here and keep the fixed 512.
    block_size = get_le16(h + 20);
    if (block_size == 0) block_size = 512;
  }
  if (block_size > 65535) return make_error(ErrorKind::Corrupt, path.string() + ": bad block size");
  return std::unique_ptr<MemoFile>(new MemoFile(std::move(*file), kind, block_size));
}

// The number as stored, unchecked; append() corrects it against the file's size.
Result<uint32_t> MemoFile::next_free() const {
  uint8_t h[4];
  XBASE_TRY(file_->read_exact(0, h, 4, "memo file header"));
  return kind_ == MemoKind::Fpt ? get_be32(h) : get_le32(h);
}

Result<std::string> MemoFile::read(uint32_t block, uint32_t* type) const {
  // Set before any return, so formats that store no type, and the empty memo, report text.
  if (type) *type = kMemoTypeText;
  if (block == 0) return std::string();
  auto size = file_->size();
  if (!size) return size.error();
  const uint64_t start = static_cast<uint64_t>(block) * block_size_;
  auto beyond = [&] {
    return make_error(ErrorKind::Corrupt, file_->path().string() + ": memo block " +
                                              std::to_string(block) + " lies beyond the memo file");
  };
  // A number below first_block() would point into the header.
  if (block < first_block() || start >= *size) return beyond();
  if (kind_ == MemoKind::Fpt || kind_ == MemoKind::Dbt4) {
    uint8_t h[8];
    XBASE_TRY(file_->read_exact(start, h, 8, "memo block header"));
    uint64_t length;
    if (kind_ == MemoKind::Fpt) {
      if (type) *type = get_be32(h);
      length = get_be32(h + 4);
    } else {
      if (h[0] != 0xFF || h[1] != 0xFF || h[2] != 0x08 || h[3] != 0x00)
        return make_error(ErrorKind::Corrupt, file_->path().string() + ": memo block " +
                                                  std::to_string(block) + " has no memo header");
      length = get_le32(h + 4);
      // The stored length counts the 8 header bytes: 108 means 100 bytes of data. Below 8 it is
      // taken as empty, which keeps the subtraction from wrapping.
      length = length >= 8 ? length - 8 : 0;
    }
    // Checked before the string is allocated, or a damaged length could ask for up to 4 GB.
    if (start + 8 + length > *size) return beyond();
    std::string data(length, '\0');
    XBASE_TRY(file_->read_exact(start + 8, data.data(), length, "memo"));
    return data;
  }
  // dBASE III: text up to the first 0x1A.
  std::string data;
  std::string chunk(block_size_, '\0');
  for (uint64_t pos = start; pos < *size; pos += chunk.size()) {
    auto got = file_->read_at(pos, chunk.data(), chunk.size());
    if (!got) return got.error();
    // Only the bytes really read are searched; the rest of the chunk may be left from the previous
    // pass. Without an end mark the text runs to the end of the file.
    const auto end = std::find(chunk.begin(), chunk.begin() + static_cast<long>(*got), '\x1A');
    data.append(chunk.begin(), end);
    if (end != chunk.begin() + static_cast<long>(*got) || *got < chunk.size()) break;
  }
  return data;
}

// The bytes of a memo without padding, for an overwrite in place; what lies behind them in the old
// blocks stays and is not read.
std::string MemoFile::encode_block(std::string_view data, uint32_t type) const {
  std::string out;
  if (kind_ == MemoKind::Fpt) {
    out.resize(8);
    put_be32(out.data(), type);
    put_be32(out.data() + 4, static_cast<uint32_t>(data.size()));
    out.append(data);
  } else {
    out.append(data);
    out.append("\x1A\x1A");
  }
  return out;
}

// Returns the first block of the new memo. In shared use the lock spans reading the next-free
// number, writing the data and storing the new number; the guard below releases it on each way
// out.
Result<uint32_t> MemoFile::append(std::string_view data, uint32_t type, bool shared) {
  if (shared) XBASE_TRY(file_->lock(kAllocationLock, 1, LockKind::Write, kAllocationWait));
  struct Unlock {
    File* f;
    bool on;
    ~Unlock() {
      if (on) (void)f->unlock(kAllocationLock, 1);
    }
  } unlock{file_.get(), shared};
  auto next = next_free();
  if (!next) return next.error();
  uint32_t block = std::max(*next, first_block());
  // A header that points inside the data (damage, or a writer that does not keep it) must not
  // make us overwrite live memos: never start before the end of the file.
  auto size = file_->size();
  if (!size) return size.error();
  const uint64_t end_block = (*size + block_size_ - 1) / block_size_;
  if (block < end_block) block = static_cast<uint32_t>(end_block);
  // The block is written as its header, the data straight from the caller and the tail (the
  // dBASE III terminator, then zeros to whole blocks so that the next memo starts on its own
  // block): large memos are not copied on their way to the file.
  std::string head, tail;
  if (kind_ == MemoKind::Fpt) {
    head.resize(8);
    put_be32(head.data(), type);
    put_be32(head.data() + 4, static_cast<uint32_t>(data.size()));
  } else {
    tail = "\x1A\x1A";
  }
  const uint64_t length = head.size() + data.size() + tail.size();
  // With blocks of 64 bytes, 100 bytes of FPT data make a length of 108, hence 2 blocks and a tail
  // of 20 zeros.
  const uint64_t blocks = (length + block_size_ - 1) / block_size_;
  if (block + blocks > 0xFFFFFFFFULL) return make_error(ErrorKind::Invalid, "memo file is full");
  tail.resize(tail.size() + static_cast<size_t>(blocks * block_size_ - length), '\0');
  const uint64_t start = static_cast<uint64_t>(block) * block_size_;
  if (!head.empty()) XBASE_TRY(file_->write_at(start, head));
  XBASE_TRY(file_->write_at(start + head.size(), data));
  if (!tail.empty()) XBASE_TRY(file_->write_at(start + head.size() + data.size(), tail));
  std::string h(4, '\0');
  const auto new_next = static_cast<uint32_t>(block + blocks);
  if (kind_ == MemoKind::Fpt)
    put_be32(h.data(), new_next);
  else
    put_le32(h.data(), new_next);
  // Written last: if the data fails to go out, the header still holds the old number, and the next
  // append starts behind whatever reached the file.
  XBASE_TRY(file_->write_at(0, h));
  return block;
}

// Empty data gives block 0 and leaves the old blocks untouched. Only FPT memos are overwritten in
// place; a dBASE III memo gets new blocks each time.
Result<uint32_t> MemoFile::write(uint32_t old_block, std::string_view data, uint32_t type,
                                 bool shared) {
  if (data.empty()) return 0u;
  if (kind_ == MemoKind::Dbt4)
    return make_error(ErrorKind::Unsupported, "dBASE IV memo files are read only");
  if (kind_ == MemoKind::Fpt && old_block >= first_block()) {
    auto size = file_->size();
    if (!size) return size.error();
    const uint64_t start = static_cast<uint64_t>(old_block) * block_size_;
    uint8_t h[8];
    if (start + 8 <= *size && file_->read_exact(start, h, 8, "memo block header").ok()) {
      // Capacity comes from the old length: 100 bytes in blocks of 64 take 2 blocks, so up to 120
      // bytes fit and 121 need new ones.
      const uint64_t old_blocks =
          (8 + static_cast<uint64_t>(get_be32(h + 4)) + block_size_ - 1) / block_size_;
      const uint64_t new_blocks = (8 + data.size() + block_size_ - 1) / block_size_;
      // The file may end inside the memo's last block, hence one block of slack; an old length
      // reaching further is not believed, and the memo is appended instead.
      if (new_blocks <= old_blocks && start + old_blocks * block_size_ <= *size + block_size_) {
        XBASE_TRY(file_->write_at(start, encode_block(data, type)));
        return old_block;
      }
    }
  }
  return append(data, type, shared);
}

// Cuts the file to its header and restarts numbering at the first block. The block size in the
// header stays.
Status MemoFile::reset() {
  XBASE_TRY(file_->truncate(kHeaderSize));
  std::string h(4, '\0');
  if (kind_ == MemoKind::Fpt)
    put_be32(h.data(), first_block());
  else
    put_le32(h.data(), 1);
  return file_->write_at(0, h);
}

}  // namespace xbase
