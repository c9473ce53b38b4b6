// A table's compound index file (Visual FoxPro CDX): named tags with key expressions and FOR
// filters, kept current on every write of the table, and orders that drive the table's
// navigation and seeks. Page layout: CdxNode.h; key encodings: IndexKey.h.
//
// Contract:
//  - A CdxIndex attaches itself to its Table (Table::attach_index) and detaches when destroyed;
//    destroy it before the table. While attached, every append/replace/delete/recall of the
//    table updates every tag; pack and zap rebuild the file.
//  - Shared open of the table: every operation reads the index under a read lock on the CDX and
//    changes it under a write lock; pages are cached only while the file's first 16 bytes (the
//    directory root, the free list and the change counter at offset 8, which every writer
//    bumps) stay the same, so another process's changes are always seen. One read of them per
//    operation is the whole check; a file rebuilt in place goes on from the counter it had.
//    Exclusive open: no CDX locks, changed pages are written back on flush() and destruction,
//    and the file header is read again only after another index of this process wrote pages.
//    Changed pages stay decoded in the cache and are encoded when they are written.
//  - Tag names are upper case, at most 10 characters, looked up ignoring case.
//  - Tags are stored in ascending key order; a descending tag is read backwards.
//  - A unique tag holds the first record (lowest record number) of every key.
//  - Damaged files give ErrorKind::Corrupt, never a crash or an endless walk.
//
// Crashes and the write-intent marker. A table and its index are written one after the other,
// so a process that dies in the middle of a write (an append, a replace, a pack, a flush of
// buffered pages) can leave an index that does not match its table. An index that may not
// match is never used as if it did:
//  - Before the first change of a write session (the table's first append, record write,
//    pack or zap while the index is attached) the writer takes a slot in the marker
//    "NAME.cdx.writing" beside the index (WriteIntent.h): the slot byte says '1' and the
//    writer holds an OFD write lock on it. The marker also keeps the tag definitions.
//  - When the index is destroyed, after the table's buffered records and the index's pages
//    are written, the slot is freed; the last writer removes the marker. A write that failed
//    leaves its slot marked.
//  - open() that finds a marked slot whose lock is free (its writer is gone) compares every
//    tag with the records and rebuilds the index when they differ, or when it cannot be read,
//    from the tag definitions in the index or else in the marker; notice() then says "index
//    rebuilt after an interrupted write". A shared open does this under the table lock.
//  - Whole-file builds in an exclusive open (create, reindex, add/drop tag, pack, zap) write a
//    new file "NAME.cdx.new" and rename it over the index: the old one stays until then.
//  Programs that do not know the marker ignore it; the file format is unchanged. Nothing is
//  synced to the disk: the marker guards against processes that die, as the table does. A
//  directory that refuses to hold the marker (no permission) gets the writes without it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xbase/CdxNode.h"
#include "xbase/CdxPageCache.h"
#include "xbase/Expr.h"
#include "xbase/File.h"
#include "xbase/IndexMaintainer.h"
#include "xbase/Order.h"
#include "xbase/Result.h"

namespace xbase {

class Table;
class CdxOrder;
class WriteIntent;

// What a tag is made of; expressions in the table's UTF-8 API text.
struct TagSpec {
  std::string name;
  std::string key;
  std::string filter;  // FOR expression; empty = every record
  bool unique = false;
  bool descending = false;
};

struct TagInfo {
  std::string name;
  std::string key;     // UTF-8
  std::string filter;  // UTF-8, empty when none
  bool unique = false;
  bool descending = false;
  bool candidate = false;
  bool nullable = false;
  uint16_t key_length = 0;
  KeyKind kind = KeyKind::Character;
  std::string error;  // why the expression cannot be evaluated here (tag then read-only)
};

struct IndexEntry {
  std::string key;  // stored key bytes (key_length)
  uint32_t recno = 0;
};

// The findings of check(): one line per problem.
struct IndexCheck {
  std::vector<std::string> problems;
  bool ok() const { return problems.empty(); }
};

enum class SeekMatch { Prefix, Exact };

class CdxIndex : public IndexMaintainer {
 public:
  ~CdxIndex() override;
  CdxIndex(const CdxIndex&) = delete;
  CdxIndex& operator=(const CdxIndex&) = delete;

  // The structural index file of a table: its base name with ".cdx", an existing file found
  // ignoring case (".CDX" from Windows), otherwise the table's name with ".cdx".
  static std::filesystem::path structural_path(const Table& table);

  // Opens an existing index file of `table` (default: the structural one).
  static Result<std::unique_ptr<CdxIndex>> open(Table& table, std::filesystem::path path = {});
  // Builds a new index file with these tags from the table's records (one pass over the
  // records, sorted bulk load), replacing any file of that name, and sets the table's
  // structural-index flag when it is the structural file. REQUIRES an exclusive open, or a
  // shared one that nobody else writes to.
  static Result<std::unique_ptr<CdxIndex>> create(Table& table, const std::vector<TagSpec>& tags,
                                                  std::filesystem::path path = {});
  // The opener's rule: open the structural index when it exists, otherwise build it with
  // `tags` (nothing is built and nullptr returned when `tags` is empty and there is no file).
  static Result<std::unique_ptr<CdxIndex>> open_or_create(Table& table,
                                                          const std::vector<TagSpec>& tags);

  const std::filesystem::path& path() const { return path_; }
  const std::vector<TagInfo>& tags() const;
  int find_tag(std::string_view name) const;  // -1 when absent

  // Orders. The table follows the set order in top/bottom/skip; "" = record order.
  Status set_order(std::string_view tag_name);
  int current_order() const { return current_; }  // -1 = none
  // Seeks in the current order: character keys take UTF-8 text (Prefix: a shorter text
  // matches every key that begins with it); numeric, date and date-time keys a number (a date
  // as its Julian day). Moves the table to the first matching record that is visible (not
  // deleted unless shown, accepted by the filter); on no match the table is at eof and the
  // result is false.
  Result<bool> seek(std::string_view text, SeekMatch match = SeekMatch::Prefix);
  Result<bool> seek_number(double value);

  // The key of the table's current record in a tag (stored bytes).
  Result<std::string> current_key(int tag);

  // Every entry of a tag in stored (ascending) order.
  Result<std::vector<IndexEntry>> entries(int tag);
  // The first entry >= key in a tag (character keys: stored bytes, prefix comparison).
  Result<std::optional<IndexEntry>> find(int tag, std::string_view key_bytes, SeekMatch match);

  // Changing the set of tags; REQUIRE an exclusive open.
  Status add_tag(const TagSpec& tag);
  Status drop_tag(std::string_view name);
  Status reindex();  // rebuilds every tag from the records

  // Compares every tag with the records: missing, extra and out-of-order entries.
  Result<IndexCheck> check();

  Status flush();

  // The memory the decoded pages kept between operations may take (CdxPageCache.h).
  void set_cache_budget(size_t bytes) { cache_.set_budget(bytes); }

  // What open() had to do beyond opening ("index rebuilt after an interrupted write"); empty
  // when nothing.
  const std::string& notice() const { return notice_; }

  // IndexMaintainer
  Status on_write_begin() override;
  Status on_append(uint32_t recno, std::string_view record) override;
  Status on_change(uint32_t recno, std::string_view old_record,
                   std::string_view new_record) override;
  Status on_pack() override;
  Status on_zap() override;

  struct Tag;
  struct Position;

 private:
  CdxIndex(Table& table, std::filesystem::path path, std::unique_ptr<File> file);
  friend class CdxOrder;
  class Guard;

  Status load();
  Status append_keys(uint32_t recno, std::string_view record);
  Status change_keys(uint32_t recno, std::string_view old_record, std::string_view new_record);
  Status recover();  // after a writer died: verify, and rebuild when the index disagrees
  std::vector<TagSpec> current_definitions() const;
  // A whole-file build; in an exclusive open into a new file renamed over the old one.
  Status build_replacing(const std::vector<TagSpec>& definitions);
  void prepare_tag(Tag& tag);  // compiles the expressions; failures go to tag.error
  Status build_file(const std::vector<TagSpec>& definitions);
  Status build_new(const std::vector<TagSpec>& definitions);  // a new file: build, then flush
  Result<CdxNode*> node(uint32_t offset, const Tag& tree);
  Status put_node(uint32_t offset, const Tag& tree, CdxNode node);
  Status write_page(uint32_t offset, const uint8_t* page);
  void changed_page(uint32_t offset, const Tag& tree);  // its cached node was changed in place
  Status encode_changed();                              // those nodes into dirty_
  Status flush_pages();
  Result<uint32_t> allocate_page();
  Status free_page(uint32_t offset);
  Status write_file_header();
  Status write_tag_header(const Tag& tag);
  Status begin_read();
  Status begin_write();
  Status begin(bool write);  // the outermost operation: lock, then load what changed
  void end();
  void drop_cache();

  // B-tree primitives on one tag (or the directory).
  Result<Position> locate(const Tag& t, const uint8_t* key, size_t key_len, uint32_t recno);
  Result<Position> edge(const Tag& t, bool last);
  Result<bool> step(const Tag& t, Position& pos, bool forward);
  Result<std::optional<IndexEntry>> entry_at(const Tag& t, const Position& pos);
  Status insert_entry(Tag& t, const uint8_t* key, uint32_t recno);
  Result<bool> erase_entry(Tag& t, const uint8_t* key, uint32_t recno);  // false: not there
  Status add_key(Tag& t, const std::string& key, uint32_t recno);        // honours unique tags

  Status tag_key(const Tag& t, std::string_view record, uint32_t recno, std::string& key,
                 bool& included);
  Status fill_unique_gap(Tag& t, const std::string& key, uint32_t removed);
  std::vector<int> null_bits_read_by(const Expr& e) const;
  bool key_is_null(const Tag& t, std::string_view record) const;

  Table& table_;
  std::filesystem::path path_;
  std::unique_ptr<File> file_;
  bool exclusive_;
  uint32_t counter_ = 0;
  uint32_t free_list_ = 0;
  uint32_t file_end_ = 0;
  int lock_depth_ = 0;
  bool writing_ = false;
  bool header_dirty_ = false;
  bool fresh_ = false;  // being created: the file holds nothing yet
  bool read_only_ = false;
  std::unique_ptr<WriteIntent> intent_;  // our slot in the marker while we write
  bool intent_clean_ = true;             // false after a write of the index failed
  bool no_marker_ = false;               // the directory refuses the marker
  std::string notice_;
  std::unique_ptr<Tag> directory_;
  std::vector<std::unique_ptr<Tag>> tags_;
  mutable std::vector<TagInfo> infos_;
  std::vector<std::unique_ptr<CdxOrder>> orders_;
  int current_ = -1;
  CdxPageCache cache_;  // decoded pages, valid while the file's first bytes are head_
  uint8_t head_[16] = {};
  bool head_known_ = false;  // head_ holds what the file's header said at the last full load
  std::unordered_map<uint32_t, std::array<uint8_t, kCdxPageSize>> dirty_;  // not yet written
  // Pages changed in cache_ and not encoded yet (offset -> the tree's pad byte): they go into
  // dirty_ before any write and before the cache is dropped. A cache that gives up pages must
  // not give up these.
  std::unordered_map<uint32_t, uint8_t> changed_;
  uint64_t writes_seen_ = 0;  // the process's index write count when we last looked (load)
  std::vector<FieldLayout> layout_;
  std::vector<std::pair<uint32_t, int>>
      null_bits_;  // record offset -> _NullFlags bit of nullable fields
  int nullflags_offset_ = -1;
  uint8_t codepage_mark_ = 0xC9;
};

}  // namespace xbase
