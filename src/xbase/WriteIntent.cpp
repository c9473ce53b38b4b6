/*
 * Tracks the writers of an index in a marker file beside it, so that an index whose writer stopped
 * midway can be recognised and its tag definitions read back. take() claims a slot by locking its
 * byte and marking it '1'; the lock ends with the process but the mark stays, so a marked slot
 * that can be locked points to a dead writer. release(true) clears the mark, while release(false)
 * leaves it for stale() to find. Claiming, clearing and removing run under the guard lock, and
 * release() or tidy() removes the file once no mark is left.
 */
#include "xbase/WriteIntent.h"

#include <cstring>
#include <system_error>

#include "xbase/CdxIndex.h"

namespace xbase {
namespace {

// Bytes 0 to 63 hold the header, 64 to 319 one character per slot, and from 320 a four-byte length
// and the definitions text. The guard lock sits on byte 0, a slot's lock on the slot's own byte.
constexpr uint64_t kGuard = 0;
constexpr uint64_t kSlotOffset = 64;
constexpr int kSlots = 256;
constexpr uint64_t kDefinitionsOffset = kSlotOffset + kSlots;
constexpr double kGuardWaitSeconds = 30;
constexpr char kHeader[] = "ISM index write intent 1\n";

// A file cut short gives fewer than 256 slots, for example 36 when it has 100 bytes, so callers go
// by the size of the result.
Result<std::string> read_slots(const File& f) {
  std::string slots(kSlots, '\0');
  Result<size_t> n = f.read_at(kSlotOffset, slots.data(), slots.size());
  if (!n.ok()) return n.error();
  slots.resize(*n);
  return slots;
}

// Opens the marker with its guard lock held; creates it when `create`. nullptr when there is
// none and `create` is false.
Result<std::unique_ptr<File>> open_guarded(const std::filesystem::path& path, bool create) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    Result<std::unique_ptr<File>> f = File::open(path, File::Mode::ReadWrite);
    if (!f.ok() && f.error().kind == ErrorKind::NotFound) {
      if (!create) return std::unique_ptr<File>();
      f = File::open(path, File::Mode::CreateNew);
      if (!f.ok() && f.error().kind == ErrorKind::Exists) continue;
    }
    if (!f.ok()) return f.error();
    XBASE_TRY((*f)->lock(kGuard, 1, LockKind::Write, kGuardWaitSeconds));
    // Removed (by its last writer) while we waited: start again with the file of that name.
    if (!(*f)->same_file_as_path()) continue;
    Result<uint64_t> size = (*f)->size();
    if (!size.ok()) return size.error();
    // A new file, or one whose creator stopped before writing the head, gets its header and slots
    // here, under the guard.
    if (*size < kDefinitionsOffset) {
      std::string head(kDefinitionsOffset, '0');
      std::memcpy(head.data(), kHeader, sizeof kHeader - 1);
      std::memset(head.data() + sizeof kHeader - 1, ' ', kSlotOffset - (sizeof kHeader - 1));
      // Slots some writer marked already stay as they are.
      std::string slots(kSlots, '\0');
      Result<size_t> n = (*f)->read_at(kSlotOffset, slots.data(), slots.size());
      if (!n.ok()) return n.error();
      for (size_t i = 0; i < *n; ++i)
        if (slots[i] == '1') head[kSlotOffset + i] = '1';
      XBASE_TRY((*f)->write_at(0, head));
    }
    return f;
  }
  return make_error(ErrorKind::InUse, path.string() + " keeps being replaced");
}

// Each tag is a line of name, two flag characters, key and filter, split by tabs; a little-endian
// length precedes the text. Tag A, unique, with key K and no filter takes 8 bytes, so the prefix
// is 08 00 00 00.
std::string encode(const std::vector<TagSpec>& definitions) {
  std::string text;
  for (const TagSpec& t : definitions) {
    text += t.name + '\t' + (t.unique ? 'U' : '-') + (t.descending ? 'D' : '-') + '\t' + t.key +
            '\t' + t.filter + '\n';
  }
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
  return out + text;
}

}  // namespace

std::filesystem::path WriteIntent::path_for(const std::filesystem::path& index) {
  return index.string() + ".writing";
}

Result<bool> WriteIntent::stale(const std::filesystem::path& index) {
  Result<std::unique_ptr<File>> f = File::open(path_for(index), File::Mode::ReadOnly);
  if (!f.ok()) {
    if (f.error().kind == ErrorKind::NotFound) return false;
    return f.error();
  }
  Result<std::string> slots = read_slots(**f);
  if (!slots.ok()) return slots.error();
  for (size_t i = 0; i < slots->size(); ++i) {
    if ((*slots)[i] != '1') continue;
    // A live writer holds a write lock on its slot; a read lock is refused then.
    if ((*f)->lock(kSlotOffset + i, 1, LockKind::Read, 0).ok()) {
      (void)(*f)->unlock(kSlotOffset + i, 1);
      return true;
    }
  }
  return false;
}

void WriteIntent::tidy(const std::filesystem::path& index) {
  const std::filesystem::path path = path_for(index);
  Result<std::unique_ptr<File>> f = File::open(path, File::Mode::ReadWrite);
  if (!f.ok() || !(*f)->lock(kGuard, 1, LockKind::Write, 0).ok()) return;
  Result<std::string> slots = read_slots(**f);
  // The path may name a newer file by now, and removing that one would take away another writer's
  // marks.
  if (slots.ok() && slots->find('1') == std::string::npos && (*f)->same_file_as_path()) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  (void)(*f)->unlock(kGuard, 1);
}

std::vector<TagSpec> WriteIntent::definitions(const std::filesystem::path& index) {
  std::vector<TagSpec> out;
  Result<std::unique_ptr<File>> f = File::open(path_for(index), File::Mode::ReadOnly);
  if (!f.ok()) return out;
  uint8_t len[4];
  if (!(*f)->read_exact(kDefinitionsOffset, len, 4, "definitions").ok()) return out;
  const uint32_t n = uint32_t{len[0]} | (uint32_t{len[1]} << 8) | (uint32_t{len[2]} << 16) |
                     (uint32_t{len[3]} << 24);
  if (n > (1u << 20)) return out;
  std::string text(n, '\0');
  if (!(*f)->read_exact(kDefinitionsOffset + 4, text.data(), n, "definitions").ok()) return out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = text.substr(at, end - at);
    at = end + 1;
    size_t a = line.find('\t');
    size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    size_t c = b == std::string::npos ? b : line.find('\t', b + 1);
    // Two flag characters between the first two tabs make b - a equal 3. One malformed line
    // discards the whole list.
    if (c == std::string::npos || b - a != 3) return {};
    TagSpec t;
    t.name = line.substr(0, a);
    t.unique = line[a + 1] == 'U';
    t.descending = line[a + 2] == 'D';
    t.key = line.substr(b + 1, c - b - 1);
    t.filter = line.substr(c + 1);
    out.push_back(std::move(t));
  }
  return out;
}

Result<std::unique_ptr<WriteIntent>> WriteIntent::take(const std::filesystem::path& index,
                                                       const std::vector<TagSpec>& definitions) {
  const std::filesystem::path path = path_for(index);
  Result<std::unique_ptr<File>> opened = open_guarded(path, true);
  if (!opened.ok()) return opened.error();
  std::unique_ptr<File> f = std::move(*opened);
  Result<std::string> slots = read_slots(*f);
  if (!slots.ok()) return slots.error();
  int mine = -1;
  bool others = false;
  for (int i = 0; i < kSlots; ++i) {
    const bool marked = static_cast<size_t>(i) < slots->size() && (*slots)[i] == '1';
    if (marked) {
      others = true;  // alive or dead, its definitions are not ours to replace
      continue;
    }
    // The first unmarked slot that can be locked becomes ours; the loop still runs on, to learn
    // whether a later slot is marked.
    if (mine < 0 && f->lock(kSlotOffset + i, 1, LockKind::Write, 0).ok()) mine = i;
  }
  if (mine < 0) {
    (void)f->unlock(kGuard, 1);
    return make_error(ErrorKind::InUse, path.string() + ": every writer slot is taken");
  }
  // The lock comes before the mark because stale() takes no guard and would count a marked,
  // unlocked slot as a dead writer's.
  XBASE_TRY(f->write_at(kSlotOffset + mine, "1"));
  std::unique_ptr<WriteIntent> intent(new WriteIntent(path, std::move(f), mine));
  if (!others && !definitions.empty())
    XBASE_TRY(intent->file_->write_at(kDefinitionsOffset, encode(definitions)));
  (void)intent->file_->unlock(kGuard, 1);
  return intent;
}

WriteIntent::~WriteIntent() {
  // An intent destroyed without a release counts as an unfinished write, so its mark stays.
  if (file_) (void)release(false);
}

// Call it before release(), which empties file_. A shorter text can leave old bytes behind it; the
// length prefix keeps definitions() from reading them.
Status WriteIntent::record(const std::vector<TagSpec>& definitions) {
  return file_->write_at(kDefinitionsOffset, encode(definitions));
}

Status WriteIntent::clear_stale() {
  XBASE_TRY(file_->lock(kGuard, 1, LockKind::Write, kGuardWaitSeconds));
  Status st = [&]() -> Status {
    Result<std::string> slots = read_slots(*file_);
    if (!slots.ok()) return slots.error();
    for (size_t i = 0; i < slots->size(); ++i) {
      // Our own lock does not conflict on this descriptor, so our slot would pass for dead and
      // lose both its mark and its lock.
      if ((*slots)[i] != '1' || static_cast<int>(i) == slot_) continue;
      if (!file_->lock(kSlotOffset + i, 1, LockKind::Write, 0).ok()) continue;  // alive
      Status w = file_->write_at(kSlotOffset + i, "0");
      (void)file_->unlock(kSlotOffset + i, 1);
      XBASE_TRY(w);
    }
    return {};
  }();
  (void)file_->unlock(kGuard, 1);
  return st;
}

Status WriteIntent::release(bool clean) {
  if (!file_) return {};
  // With the file moved out, a second release() or the destructor does nothing.
  std::unique_ptr<File> f = std::move(file_);
  Status st = f->lock(kGuard, 1, LockKind::Write, kGuardWaitSeconds);
  if (!st.ok()) return st;  // closing the file gives the slot lock back, the slot stays marked
  st = [&]() -> Status {
    if (clean) XBASE_TRY(f->write_at(kSlotOffset + slot_, "0"));
    (void)f->unlock(kSlotOffset + slot_, 1);
    Result<std::string> slots = read_slots(*f);
    if (!slots.ok()) return slots.error();
    // The guard is still held here, so a process waiting for it in open_guarded() then sees that
    // its file no longer matches the path and starts over.
    if (slots->find('1') == std::string::npos) {
      std::error_code ec;
      std::filesystem::remove(path_, ec);
      if (ec)
        return make_error(ErrorKind::Io, "cannot remove " + path_.string() + ": " + ec.message());
    }
    return {};
  }();
  (void)f->unlock(kGuard, 1);
  return st;
}

}  // namespace xbase
