// The sort behind whole-file index builds: radix sort in place, chunks on worker threads, runs
// in an unlinked temporary file, and a loser-tree merge of them all (KeySort.h).
#include "xbase/KeySort.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "xbase/ShortCopy.h"

namespace xbase {

namespace {

std::atomic<size_t> g_build_memory{0};

// Below this many entries a bucket is sorted by insertion.
constexpr size_t kInsertionSort = 32;
// A worker thread is worth starting for this many entries.
constexpr size_t kEntriesPerThread = size_t{1} << 16;
// What the merge reads of a run at once, all runs together.
constexpr size_t kMergeReadBytes = size_t{16} << 20;

inline uint64_t load_be64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// Byte order of n bytes, a word at a time (entries are short: a call to memcmp costs more).
inline int compare_bytes(const uint8_t* a, const uint8_t* b, size_t n) {
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    const uint64_t x = load_be64(a);
    const uint64_t y = load_be64(b);
    if (x != y) return x < y ? -1 : 1;
  }
  for (; n > 0; ++a, ++b, --n) {
    if (*a != *b) return *a < *b ? -1 : 1;
  }
  return 0;
}

// Entries are equal up to byte d: compares the rest.
inline int compare_from(const uint8_t* a, const uint8_t* b, size_t d, size_t s) {
  return compare_bytes(a + d, b + d, s - d);
}

void insertion_sort(uint8_t* a, size_t n, size_t s, size_t d, uint8_t* hand) {
  for (size_t i = 1; i < n; ++i) {
    uint8_t* e = a + i * s;
    if (compare_from(e - s, e, d, s) <= 0) continue;
    copy_short(hand, e, s);
    size_t j = i - 1;
    while (j > 0 && compare_from(a + (j - 1) * s, hand, d, s) > 0) --j;
    std::memmove(a + (j + 1) * s, a + j * s, (i - j) * s);
    copy_short(a + j * s, hand, s);
  }
}

// Distributes n entries in place by their byte d (American flag sort); count[] holds the size
// of every bucket. hand and spare are scratch entries.
void distribute(uint8_t* a, size_t s, size_t d, const size_t* count, uint8_t* hand,
                uint8_t* spare) {
  size_t next[256];
  size_t end[256];
  size_t sum = 0;
  for (int b = 0; b < 256; ++b) {
    next[b] = sum;
    sum += count[b];
    end[b] = sum;
  }
  for (int b = 0; b < 256; ++b) {
    while (next[b] < end[b]) {
      uint8_t* slot = a + next[b] * s;
      int c = slot[d];
      if (c == b) {
        ++next[b];
        continue;
      }
      // Carry the entry to its bucket, take up the one found there, until one belongs here.
      copy_short(hand, slot, s);
      do {
        uint8_t* dst = a + next[c]++ * s;
        copy_short(spare, dst, s);
        copy_short(dst, hand, s);
        std::swap(hand, spare);
        c = hand[d];
      } while (c != b);
      copy_short(slot, hand, s);
      ++next[b];
    }
  }
}

// Sorts n entries of s bytes that are equal in their first d bytes.
void radix_sort(uint8_t* a, size_t n, size_t s, size_t d, uint8_t* scratch) {
  while (n > kInsertionSort && d < s) {
    size_t count[256] = {};
    for (size_t i = 0; i < n; ++i) ++count[a[i * s + d]];
    if (count[a[d]] == n) {  // one bucket: on to the next byte
      ++d;
      continue;
    }
    distribute(a, s, d, count, scratch, scratch + s);
    size_t at = 0;
    for (int b = 0; b < 256; ++b) {
      if (count[b] > 1) radix_sort(a + at * s, count[b], s, d + 1, scratch);
      at += count[b];
    }
    return;
  }
  if (n > 1 && d < s) insertion_sort(a, n, s, d, scratch);
}

void sort_entries(uint8_t* a, size_t n, size_t s) {
  // Keys that come in order (numbers given out one after the other) need no work.
  bool sorted = true;
  for (size_t i = 1; sorted && i < n; ++i)
    sorted = compare_bytes(a + (i - 1) * s, a + i * s, s) < 0;
  if (sorted) return;
  // Two entries of scratch: on the stack for every key an index can have.
  uint8_t small[2 * 256];
  std::vector<uint8_t> large(s > 256 ? 2 * s : 0);
  radix_sort(a, n, s, 0, s > 256 ? large.data() : small);
}

}  // namespace

size_t index_build_memory() {
  size_t m = g_build_memory.load(std::memory_order_relaxed);
  return m == 0 ? kDefaultIndexBuildMemory : m;
}

void set_index_build_memory(size_t bytes) {
  g_build_memory.store(bytes, std::memory_order_relaxed);
}

KeySorter::KeySorter(size_t entry_size, size_t memory, uint64_t expected,
                     std::filesystem::path spill_path)
    : entry_size_(entry_size), spill_path_(std::move(spill_path)) {
  const uint64_t fit = std::max<uint64_t>(1, memory / entry_size_);
  const size_t entries = static_cast<size_t>(std::max<uint64_t>(1, std::min(fit, expected)));
  buffer_.reset(new uint8_t[entries * entry_size_]);
  fill_ = buffer_.get();
  end_ = fill_ + entries * entry_size_;
}

KeySorter::~KeySorter() {
  spill_.reset();
  if (!spill_name_.empty()) {
    std::error_code ec;
    std::filesystem::remove(spill_name_, ec);
  }
}

std::vector<std::pair<size_t, size_t>> KeySorter::sort_buffer() {
  const size_t s = entry_size_;
  const size_t n = static_cast<size_t>(fill_ - buffer_.get()) / s;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t chunks =
      std::max<size_t>(1, std::min<size_t>({kSortThreads, cores, n / kEntriesPerThread}));
  std::vector<std::pair<size_t, size_t>> ranges;
  for (size_t c = 0; c < chunks; ++c)
    ranges.emplace_back(n * c / chunks * s, n * (c + 1) / chunks * s);
  auto sort_range = [this, s](std::pair<size_t, size_t> r) {
    sort_entries(buffer_.get() + r.first, (r.second - r.first) / s, s);
  };
  std::vector<std::thread> workers;
  size_t c = 1;
  try {
    for (; c < chunks; ++c) workers.emplace_back(sort_range, ranges[c]);
  } catch (const std::system_error&) {
    // No more threads to be had: the rest is sorted here.
  }
  for (size_t rest = c; rest < chunks; ++rest) sort_range(ranges[rest]);
  sort_range(ranges[0]);
  for (std::thread& w : workers) w.join();
  return ranges;
}

Status KeySorter::open_spill_file() {
  // A name is taken only for the moment between creating the file and unlinking it; another
  // name is tried when it is taken all the same (a file an unlink did not remove).
  std::vector<std::filesystem::path> places{spill_path_};
  std::error_code ec;
  std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  if (!ec) {
    places.push_back(
        tmp / ("xbase-" + std::to_string(::getpid()) + "-" + spill_path_.filename().string()));
  }
  Error last = make_error(ErrorKind::Io, "no place for the temporary file of an index build");
  for (const auto& place : places) {
    for (int i = 0; i < 16; ++i) {
      std::filesystem::path name = place.string() + (i == 0 ? "" : std::to_string(i));
      Result<std::unique_ptr<File>> f = File::open(name, File::Mode::CreateNew);
      if (!f.ok()) {
        last = f.error();
        if (last.kind == ErrorKind::Exists) continue;
        break;  // this directory refuses it
      }
      spill_ = std::move(*f);
      spill_name_ = name;
      if (std::filesystem::remove(name, ec)) spill_name_.clear();
      return {};
    }
  }
  return last;
}

Status KeySorter::spill() {
  if (fill_ == buffer_.get()) return {};
  if (!spill_) XBASE_TRY(open_spill_file());
  for (const auto& [from, to] : sort_buffer()) runs_.emplace_back(spill_end_ + from, to - from);
  const size_t bytes = static_cast<size_t>(fill_ - buffer_.get());
  XBASE_TRY(spill_->write_at(
      spill_end_, std::string_view(reinterpret_cast<const char*>(buffer_.get()), bytes)));
  spill_end_ += bytes;
  fill_ = buffer_.get();
  ++spills_;
  return {};
}

KeySorter::Source KeySorter::file_source(std::pair<uint64_t, uint64_t> run, size_t runs) const {
  Source f;
  f.file_at = run.first;
  f.file_left = run.second;
  const size_t share = std::clamp<size_t>(kMergeReadBytes / std::max<size_t>(1, runs),
                                          size_t{64} << 10, size_t{4} << 20);
  const uint64_t bytes = std::min<uint64_t>(std::max<size_t>(1, share / entry_size_) * entry_size_,
                                            std::max<uint64_t>(run.second, entry_size_));
  f.buffer_bytes = static_cast<size_t>(bytes);
  f.buffer.reset(new uint8_t[f.buffer_bytes]);
  return f;
}

void KeySorter::start_merge() {
  // The loser tree: leaf i sits at K + i, node j plays its children 2j and 2j + 1.
  const int k = static_cast<int>(sources_.size());
  tree_.assign(static_cast<size_t>(std::max(1, k)), 0);
  if (k > 1) {
    std::vector<int> winner(2 * static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) winner[static_cast<size_t>(k + i)] = i;
    for (int j = k - 1; j >= 1; --j) {
      int a = winner[static_cast<size_t>(2 * j)];
      int b = winner[static_cast<size_t>(2 * j + 1)];
      if (less(b, a)) std::swap(a, b);
      winner[static_cast<size_t>(j)] = a;
      tree_[static_cast<size_t>(j)] = b;
    }
    tree_[0] = winner[1];
  }
  pending_ = false;
}

Status KeySorter::merge_runs_down() {
  std::string out;
  while (runs_.size() > kMaxFanIn) {
    // The oldest runs merged into one at the end of the file.
    sources_.clear();
    for (size_t r = 0; r < kMaxFanIn; ++r) {
      sources_.push_back(file_source(runs_[r], kMaxFanIn));
      if (!refill(sources_.back())) return status_;
    }
    start_merge();
    const uint64_t at = spill_end_;
    out.clear();
    while (const uint8_t* e = next()) {
      out.append(reinterpret_cast<const char*>(e), entry_size_);
      if (out.size() >= kMergeReadBytes) {
        XBASE_TRY(spill_->write_at(spill_end_, out));
        spill_end_ += out.size();
        out.clear();
      }
    }
    XBASE_TRY(status_);
    XBASE_TRY(spill_->write_at(spill_end_, out));
    spill_end_ += out.size();
    runs_.erase(runs_.begin(), runs_.begin() + static_cast<ptrdiff_t>(kMaxFanIn));
    runs_.emplace_back(at, spill_end_ - at);
  }
  sources_.clear();
  return {};
}

Status KeySorter::finish() {
  const std::vector<std::pair<size_t, size_t>> chunks = sort_buffer();
  XBASE_TRY(merge_runs_down());
  sources_.clear();
  for (const auto& [from, to] : chunks) {
    Source m;
    if (to > from) {
      m.pos = buffer_.get() + from;
      m.end = buffer_.get() + to;
    }
    sources_.push_back(std::move(m));
  }
  for (const auto& run : runs_) {
    sources_.push_back(file_source(run, runs_.size()));
    if (!refill(sources_.back())) return status_;
  }
  start_merge();
  return status_;
}

bool KeySorter::refill(Source& s) {
  s.pos = s.end = nullptr;
  if (s.file_left == 0 || !status_.ok()) return status_.ok();
  const size_t n = static_cast<size_t>(std::min<uint64_t>(s.buffer_bytes, s.file_left));
  Status st = spill_->read_exact(s.file_at, s.buffer.get(), n, "sorted keys");
  if (!st.ok()) {
    status_ = st;
    return false;
  }
  s.file_at += n;
  s.file_left -= n;
  s.pos = s.buffer.get();
  s.end = s.pos + n;
  return true;
}

bool KeySorter::less(int a, int b) const {
  const uint8_t* x = sources_[static_cast<size_t>(a)].pos;
  const uint8_t* y = sources_[static_cast<size_t>(b)].pos;
  if (!x || !y) return x != nullptr;
  if (entry_size_ >= 8) {
    uint64_t hx = load_be64(x);
    uint64_t hy = load_be64(y);
    if (hx != hy) return hx < hy;
    return compare_bytes(x + 8, y + 8, entry_size_ - 8) < 0;
  }
  return compare_bytes(x, y, entry_size_) < 0;
}

void KeySorter::advance(int w) {
  Source& s = sources_[static_cast<size_t>(w)];
  s.pos += entry_size_;
  if (s.pos == s.end) refill(s);
  const int k = static_cast<int>(sources_.size());
  for (int j = (w + k) / 2; j > 0; j /= 2) {
    int& other = tree_[static_cast<size_t>(j)];
    if (less(other, w)) std::swap(other, w);
  }
  tree_[0] = w;
}

const uint8_t* KeySorter::next() {
  if (sources_.empty()) return nullptr;
  if (pending_) {
    advance(tree_[0]);
    pending_ = false;
  }
  const uint8_t* e = sources_[static_cast<size_t>(tree_[0])].pos;
  if (!e || !status_.ok()) return nullptr;
  pending_ = true;
  return e;
}

}  // namespace xbase
