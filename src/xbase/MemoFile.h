// Memo files: FPT (FoxPro, Visual FoxPro) read and written, DBT (dBASE III and IV) read and,
// for dBASE III tables we create, written.
//
// FPT, integers big-endian:
//   OFFSET SIZE DESCRIPTION
//        0    4 next free block
//        6    2 block size (bytes)
//      512    . blocks; block n starts at n * block size; blocks inside the header are unused
//   block:  0 4 type (0 picture, 1 text, 2 object)   4 4 data length   8 . data
// DBT dBASE III: 512-byte blocks, header bytes 0-3 = next free block (LE); a memo is its text
//   up to the first 0x1A.
// DBT dBASE IV: header 0-3 next free block (LE), 20-21 block size (LE); a memo starts with
//   FF FF 08 00 and a LE length that counts these 8 bytes.
// Checked against the FoxPro memo file structure notes, Erik Bachmann's Xbase notes and the
// fixture memo files (block sizes 64 and 512).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "xbase/DbfHeader.h"
#include "xbase/File.h"
#include "xbase/Result.h"

namespace xbase {

constexpr uint32_t kMemoTypePicture = 0;
constexpr uint32_t kMemoTypeText = 1;
constexpr uint32_t kMemoTypeObject = 2;
constexpr uint32_t kDefaultMemoBlockSize = 64;

class MemoFile {
 public:
  static Status create(const std::filesystem::path& path, MemoKind kind,
                       uint32_t block_size = kDefaultMemoBlockSize);
  static Result<std::unique_ptr<MemoFile>> open(const std::filesystem::path& path, MemoKind kind,
                                                bool writable);

  MemoKind kind() const { return kind_; }
  uint32_t block_size() const { return block_size_; }
  const std::filesystem::path& path() const { return file_->path(); }

  // The memo at `block` (block 0 = empty memo). Corrupt when it reaches beyond the file.
  Result<std::string> read(uint32_t block, uint32_t* type = nullptr) const;
  // Stores `data` and returns its first block. The memo at `old_block` is overwritten when the
  // new data fits in its blocks; otherwise new blocks are taken at the end. Empty data = 0.
  // `shared` takes the allocation lock so that two processes never take the same blocks.
  Result<uint32_t> write(uint32_t old_block, std::string_view data, uint32_t type, bool shared);
  Status sync() { return file_->sync(); }
  // Empties the file (zap).
  Status reset();
  Result<uint64_t> file_size() const { return file_->size(); }
  // Number of the next free block as the header states it.
  Result<uint32_t> next_free() const;

 private:
  MemoFile(std::unique_ptr<File> file, MemoKind kind, uint32_t block_size);
  uint32_t first_block() const;
  Result<uint32_t> append(std::string_view data, uint32_t type, bool shared);
  std::string encode_block(std::string_view data, uint32_t type) const;

  std::unique_ptr<File> file_;
  MemoKind kind_;
  uint32_t block_size_;
};

}  // namespace xbase
