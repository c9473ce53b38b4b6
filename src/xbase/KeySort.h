// The sort behind whole-file index builds. Entries have one fixed size: a tag's key bytes, then
// the record number big-endian, so that plain byte order is the order of the tag (equal keys in
// record order). They are gathered in a buffer of a set size; a buffer that fills is sorted and
// written to a temporary file as runs, and at the end the runs and what is still in memory are
// merged into one stream in order.
//
// The temporary file lies beside the index ("NAME.cdx.sort"), or in the system's temporary
// directory when that directory refuses it, and is unlinked as soon as it is open: it goes when
// the sorter goes, whatever way the build ends, and with the process when that dies.
//
// Sorting is a most-significant-byte-first radix sort in place. A large buffer is cut into
// chunks sorted on worker threads (one a core, at most kSortThreads); the chunks are merged
// with the runs. The order of the output does not depend on the chunks or runs: entries are
// distinct, so it is simply the byte order of all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "xbase/File.h"
#include "xbase/Result.h"

namespace xbase {

// The memory that the keys of one build may take before they go to a temporary file, shared by
// the tags of the build: 64 MB unless set (a 20-byte key takes 24 bytes, so 2.7M keys fit).
inline constexpr size_t kDefaultIndexBuildMemory = size_t{64} << 20;
size_t index_build_memory();
void set_index_build_memory(size_t bytes);  // 0 restores the default

class KeySorter {
 public:
  static constexpr unsigned kSortThreads = 8;
  static constexpr size_t kMaxFanIn = 64;  // runs read at once by a merge

  // entry_size: bytes an entry; memory: bytes the buffer may take (at least one
  // entry); expected: how many entries are coming at most (a smaller buffer when they fit);
  // spill_path: the temporary file's name, should the entries not fit.
  KeySorter(size_t entry_size, size_t memory, uint64_t expected, std::filesystem::path spill_path);
  ~KeySorter();
  KeySorter(const KeySorter&) = delete;
  KeySorter& operator=(const KeySorter&) = delete;

  size_t entry_size() const { return entry_size_; }
  bool full() const { return fill_ == end_; }
  // Room for the next entry, entry_size() bytes for the caller to fill. REQUIRES: !full().
  uint8_t* push() {
    uint8_t* p = fill_;
    fill_ += entry_size_;
    return p;
  }
  // Sorts the buffer and writes it to the temporary file; the buffer is empty again.
  Status spill();
  // Sorts what is in memory and readies the merge; no push() after it.
  Status finish();
  // The next entry in order; nullptr at the end or when reading the temporary file failed
  // (status() tells). The pointer stays valid until the next call.
  const uint8_t* next();
  const Status& status() const { return status_; }

  // How many times the buffer went to the temporary file.
  size_t spills() const { return spills_; }

 private:
  struct Source {
    const uint8_t* pos = nullptr;  // nullptr: no entries left
    const uint8_t* end = nullptr;
    uint64_t file_at = 0;    // what is left of a run in the temporary file
    uint64_t file_left = 0;  // bytes
    std::unique_ptr<uint8_t[]> buffer;
    size_t buffer_bytes = 0;
  };

  // Sorts the buffer; the sorted chunks, as byte ranges of the buffer.
  std::vector<std::pair<size_t, size_t>> sort_buffer();
  Status open_spill_file();
  Source file_source(std::pair<uint64_t, uint64_t> run, size_t runs) const;
  // Merges runs of the file into longer ones until the merge reads at most kMaxFanIn at once.
  Status merge_runs_down();
  void start_merge();
  bool refill(Source& s);
  bool less(int a, int b) const;
  void advance(int w);

  size_t entry_size_;
  std::filesystem::path spill_path_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint8_t* fill_ = nullptr;
  uint8_t* end_ = nullptr;
  std::unique_ptr<File> spill_;
  std::filesystem::path spill_name_;  // set while the file still has a name
  uint64_t spill_end_ = 0;
  std::vector<std::pair<uint64_t, uint64_t>> runs_;  // file offset and bytes of each run
  size_t spills_ = 0;

  // The merge: a loser tree over the sources; tree_[0] is the winner.
  std::vector<Source> sources_;
  std::vector<int> tree_;
  bool pending_ = false;  // the winner's entry was handed out and is still to be passed
  Status status_;
};

}  // namespace xbase
