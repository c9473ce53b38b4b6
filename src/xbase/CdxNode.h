// The pages of a Visual FoxPro compact compound index (CDX): tag headers and B-tree nodes.
//
// Every page is 512 bytes; pointers are byte offsets into the file (multiples of 512), LE,
// except inside interior entries (BE). Checked against the VFP, FoxPro 2 and X# made CDX files
// of the test data and the published descriptions (MS "Compact Index File Structure (.idx)"
// and "Compound Index File Structure (.cdx)", Harbour's dbfcdx, X#'s CdxReadme).
//
// Tag header (1024 bytes; the file's own tag directory at offset 0 has the same shape):
//   OFF  SIZE  DESCRIPTION
//   0    4     root node offset
//   4    4     free page list head (0 or 0xFFFFFFFF = none); we keep the list in the directory
//   8    4     change counter, BE (bumped on every change; readers drop their caches on change)
//   12   2     key length (1..240)
//   14   1     options: 0x01 unique, 0x02 nullable key, 0x04 candidate, 0x08 FOR clause,
//              0x20 compact, 0x40 compound, 0x80 tag directory
//   15   1     signature (1)
//   502  2     order: 0 ascending, 1 descending
//   504  2     FOR expression offset in the pool
//   506  2     FOR expression length including its NUL (1 = none)
//   508  2     key expression offset in the pool
//   510  2     key expression length including its NUL
//   512  512   expression pool: key expression, NUL, FOR expression, NUL
//
// Node header, both kinds:
//   0    2     attributes: 0x01 root, 0x02 leaf (VFP also sets an undocumented 0x04)
//   2    2     number of keys
//   4    4     left sibling (0xFFFFFFFF = none)
//   8    4     right sibling (0xFFFFFFFF = none)
// Interior node: from 12, entries of key (keylen bytes, padded) + recno (BE) + child (BE);
//   each entry holds the last key of its child's subtree.
// Leaf node:
//   12   2     free bytes in the key area
//   14   4     record number mask
//   18   1     duplicate count mask
//   19   1     trailing count mask
//   20   1     record number bits
//   21   1     duplicate count bits
//   22   1     trailing count bits
//   23   1     bytes per entry descriptor
//   24   488   descriptors from the front (LE: recno low bits, then dup, then trail in the top
//              bits); key bytes from the back, first entry at the very end. Entry i stores
//              keylen - dup - trail bytes; the rest is the previous key's first dup bytes and
//              trail pad bytes (blank for character keys, 0 for the others).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/Result.h"

namespace xbase {

inline constexpr uint32_t kCdxPageSize = 512;
inline constexpr uint32_t kCdxHeaderSize = 1024;
inline constexpr uint32_t kCdxNone = 0xFFFFFFFFu;
inline constexpr int kCdxMaxKey = 240;
inline constexpr int kCdxLeafSpace = 488;
inline constexpr int kCdxInteriorSpace = 500;

inline constexpr uint8_t kCdxUnique = 0x01;
inline constexpr uint8_t kCdxNullable = 0x02;
inline constexpr uint8_t kCdxCandidate = 0x04;
inline constexpr uint8_t kCdxHasFor = 0x08;
inline constexpr uint8_t kCdxCompact = 0x20;
inline constexpr uint8_t kCdxCompound = 0x40;
inline constexpr uint8_t kCdxDirectory = 0x80;

struct CdxTagHeader {
  uint32_t root = 0;
  uint32_t free_list = 0;
  uint32_t counter = 0;
  uint16_t key_length = 0;
  uint8_t options = kCdxCompact | kCdxCompound;
  uint8_t signature = 1;
  bool descending = false;
  std::string key_expr;  // stored bytes, without the NUL
  std::string for_expr;  // empty = no FOR clause

  // REQUIRES: page holds kCdxHeaderSize bytes.
  static Result<CdxTagHeader> decode(const uint8_t* page);
  // Errors when the expressions do not fit the 512-byte pool.
  Status encode(uint8_t* page) const;
};

// One decoded node. Keys are kept back to back, key_length bytes each.
struct CdxNode {
  uint16_t attributes = 0;
  uint32_t left = kCdxNone;
  uint32_t right = kCdxNone;
  int key_length = 0;
  std::string keys;
  std::vector<uint32_t> recnos;
  std::vector<uint32_t> children;  // interior nodes only

  bool leaf() const { return (attributes & 2) != 0; }
  bool root() const { return (attributes & 1) != 0; }
  size_t size() const { return recnos.size(); }
  const uint8_t* key(size_t i) const {
    return reinterpret_cast<const uint8_t*>(keys.data()) + i * static_cast<size_t>(key_length);
  }

  // Decodes a page; pad is the trailing pad byte of the tag's keys. Any inconsistency
  // (counts, bit widths, lengths that run outside the page) is ErrorKind::Corrupt.
  static Status decode(const uint8_t* page, int key_length, uint8_t pad, CdxNode& out);
  // Encodes into a 512-byte page; false when the entries do not fit.
  bool encode(uint8_t pad, uint8_t* page) const;

  // Leaves: the key bytes the encoded entries store (descriptors aside) and the largest record
  // number, as encode lays them out; stored < 0 when not known. decode and insert_fitting keep
  // them; code that changes keys or recnos otherwise sets stored to -1.
  int stored = -1;
  uint32_t max_recno = 0;

  // The bytes an encoded leaf of these entries needs (descriptors + stored key bytes; more
  // than kCdxLeafSpace when they do not fit), and the number of entries an interior page holds.
  int leaf_bytes(uint8_t pad);
  static int interior_capacity(int key_length) { return kCdxInteriorSpace / (key_length + 8); }
  // Whether encode would succeed, without encoding.
  bool fits(uint8_t pad) {
    return leaf() ? leaf_bytes(pad) <= kCdxLeafSpace
                  : size() <= static_cast<size_t>(interior_capacity(key_length));
  }

  // Leaves: inserts (key, recno) before entry i when the leaf still fits its page with it;
  // false, and nothing changed, when it would not. Costs a look at the two neighbours of the
  // new entry, not an encoding of the page.
  bool insert_fitting(size_t i, const uint8_t* key, uint32_t recno, uint8_t pad);
};

// Incremental sizing of a leaf being filled in key order (bulk builds and splits).
class CdxLeafSizer {
 public:
  CdxLeafSizer(int key_length, uint8_t pad);
  // Whether one more entry (after the ones added) fits; adds it when it does.
  bool add(const uint8_t* key, uint32_t recno);
  void reset();
  int count() const { return count_; }

 private:
  int key_length_;
  uint8_t pad_;
  int bits_;
  int count_ = 0;
  int stored_ = 0;
  uint32_t max_recno_ = 0;
  const uint8_t* prev_ = nullptr;
};

// Descriptor width for a page whose largest record number is max_recno; 0 when none fits.
int cdx_leaf_entry_bytes(int key_length, uint32_t max_recno);

// The parts of a compressed leaf page that every writer of one lays out alike: the descriptor
// of entry i (record number, duplicate and trailing counts in nbytes, `bits` wide each count),
// and the layout fields after the links (free bytes, masks and widths: bytes 12-23).
void cdx_put_leaf_descriptor(uint8_t* page, int i, int nbytes, int bits, uint32_t recno, int dup,
                             int trail);
void cdx_put_leaf_layout(uint8_t* page, int entries, int key_end, int nbytes, int bits);

}  // namespace xbase
