/*
 * Converts 512-byte index pages and 1024-byte tag headers to structs and back. Decoding a leaf
 * expands its compressed keys to full width; encoding works the compression out again from
 * neighbouring keys, so a page read and written back may differ in its bytes. A leaf's space is
 * shared by descriptors growing up from byte 24 and key bytes growing down from 512, and it is
 * full when the two would meet. leaf_bytes, insert_fitting and CdxLeafSizer repeat encode's
 * arithmetic without writing a page, so a change to the leaf layout has to be made in all of them.
 */
#include "xbase/CdxNode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "xbase/ShortCopy.h"

namespace xbase {

namespace {

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint32_t get32be(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
// Bits of v above the low 16 are dropped without notice, so callers keep the value in range.
void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put32be(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

Error corrupt(const std::string& what) {
  return make_error(ErrorKind::Corrupt, "index node: " + what);
}

// A count can be as large as key_length itself, so the field must hold that value too: length 10
// gives 4 bits (0 to 15), length 240 gives 8.
int count_bits(int key_length) { return std::bit_width(static_cast<unsigned>(key_length)); }

// A key made only of pad bytes gives key_length, and its entry then stores no key bytes.
int trailing(const uint8_t* key, int key_length, uint8_t pad) {
  int t = 0;
  while (t < key_length && key[key_length - 1 - t] == pad) ++t;
  return t;
}

int common_prefix(const uint8_t* a, const uint8_t* b, int n) {
  int i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// The key bytes an entry stores after prev (nullptr: the first entry of the page), given
// its trailing count.
int stored_after(const uint8_t* prev, const uint8_t* key, int key_length, int trail) {
  // The cap keeps the two counts from covering the same bytes. With length 4, blank pad and "AB  "
  // twice in a row, the common prefix is 4 and trail is 2; dup becomes 2 and nothing is stored,
  // where the uncapped sum would give -2.
  int dup = prev ? std::min(common_prefix(prev, key, key_length), key_length - trail) : 0;
  return key_length - dup - trail;
}

}  // namespace

Result<CdxTagHeader> CdxTagHeader::decode(const uint8_t* page) {
  CdxTagHeader h;
  h.root = get32(page);
  h.free_list = get32(page + 4);
  h.counter = get32be(page + 8);
  h.key_length = get16(page + 12);
  h.options = page[14];
  h.signature = page[15];
  h.descending = get16(page + 502) != 0;
  if (h.key_length < 1 || h.key_length > kCdxMaxKey) {
    return make_error(ErrorKind::Corrupt,
                      "index header: impossible key length " + std::to_string(h.key_length));
  }
  // kCdxNone is not a multiple of 512, so a tag without a root needs its own exception.
  if (h.root % kCdxPageSize != 0 && h.root != kCdxNone) {
    return make_error(ErrorKind::Corrupt, "index header: root pointer not on a page boundary");
  }
  uint16_t for_pos = get16(page + 504);
  uint16_t for_len = get16(page + 506);
  uint16_t key_pos = get16(page + 508);
  uint16_t key_len = get16(page + 510);
  const uint8_t* pool = page + 512;
  // A zero length leaves the string empty. Both numbers come from 16-bit fields, so pos + len
  // cannot wrap, and strnlen drops the NUL that the length counts.
  auto text_at = [&](uint32_t pos, uint32_t len, std::string& out) -> Status {
    if (len == 0) return {};
    if (pos >= 512 || pos + len > 512) {
      return make_error(ErrorKind::Corrupt, "index header: expression outside the pool");
    }
    const char* b = reinterpret_cast<const char*>(pool + pos);
    out.assign(b, strnlen(b, len));
    return {};
  };
  if (for_pos == 0 && for_len == 0 && key_len > 0) for_pos = key_len;  // older writers
  XBASE_TRY(text_at(key_pos, key_len, h.key_expr));
  XBASE_TRY(text_at(for_pos, for_len, h.for_expr));
  return h;
}

Status CdxTagHeader::encode(uint8_t* page) const {
  // Both NULs count towards the pool, which leaves 510 bytes for the two texts together.
  size_t need = key_expr.size() + 1 + for_expr.size() + 1;
  if (need > 512)
    return make_error(ErrorKind::Invalid, "key and FOR expressions are longer than 510 bytes");
  // The zero fill also supplies the NUL after each expression, since only the text is copied
  // below.
  std::memset(page, 0, kCdxHeaderSize);
  put32(page, root);
  put32(page + 4, free_list);
  put32be(page + 8, counter);
  put16(page + 12, key_length);
  page[14] = options;
  page[15] = signature;
  put16(page + 502, descending ? 1 : 0);
  // The FOR text starts right behind the key text's NUL: key "NAME" gives key_len 5, so FOR sits
  // at pool offset 5, and an empty FOR has length 1.
  auto key_len = static_cast<uint32_t>(key_expr.size() + 1);
  put16(page + 504, key_len);
  put16(page + 506, static_cast<uint32_t>(for_expr.size() + 1));
  put16(page + 508, 0);
  put16(page + 510, key_len);
  std::memcpy(page + 512, key_expr.data(), key_expr.size());
  std::memcpy(page + 512 + key_len, for_expr.data(), for_expr.size());
  return {};
}

// Takes the narrowest descriptor whose bits left over after the two counts hold max_recno. For key
// length 10 and record 1000, the counts take 8 bits and the record needs 10: two bytes leave 8,
// three leave 16, so the result is 3. For keys up to 240 bytes, six bytes are enough for a full
// 32-bit record number.
int cdx_leaf_entry_bytes(int key_length, uint32_t max_recno) {
  int bits = count_bits(key_length);
  int rec_bits = std::bit_width(max_recno);
  for (int nbytes = 2; nbytes <= 8; ++nbytes) {
    if (8 * nbytes - 2 * bits >= std::max(rec_bits, 1)) return nbytes;
  }
  return 0;
}

// Fills out as it reads, so after an error out holds a partly decoded node that must not be used.
Status CdxNode::decode(const uint8_t* page, int key_length, uint8_t pad, CdxNode& out) {
  out.attributes = get16(page);
  int n = get16(page + 2);
  out.left = get32(page + 4);
  out.right = get32(page + 8);
  out.key_length = key_length;
  // Measured when first needed, as encode would store these keys: other writers may have
  // chosen other counts (a shorter duplicate run, say), so the page's layout is no measure.
  out.stored = -1;
  out.recnos.resize(static_cast<size_t>(n));
  out.keys.resize(static_cast<size_t>(n) * static_cast<size_t>(key_length));
  auto* keys = reinterpret_cast<uint8_t*>(out.keys.data());
  if (key_length < 1 || key_length > kCdxMaxKey) return corrupt("impossible key length");
  if (!(out.attributes & 2)) {
    // This bound keeps the reads below inside the page, as 12 + n * (key_length + 8) cannot pass
    // 512.
    if (n > interior_capacity(key_length)) return corrupt("too many keys in an interior node");
    out.children.resize(static_cast<size_t>(n));
    const uint8_t* p = page + 12;
    for (int i = 0; i < n; ++i, p += key_length + 8) {
      std::memcpy(keys + static_cast<size_t>(i) * key_length, p, static_cast<size_t>(key_length));
      out.recnos[static_cast<size_t>(i)] = get32be(p + key_length);
      uint32_t child = get32be(p + key_length + 4);
      if (child % kCdxPageSize != 0 || child == 0)
        return corrupt("child pointer not on a page boundary");
      out.children[static_cast<size_t>(i)] = child;
    }
    return {};
  }
  out.children.clear();
  uint32_t rec_mask = get32(page + 14);
  uint8_t dup_mask = page[18];
  uint8_t trl_mask = page[19];
  int rec_bits = page[20];
  int dup_bits = page[21];
  int trl_bits = page[22];
  int nbytes = page[23];
  // The limits match the variables the fields are unpacked into: 32 bits for a record number, and
  // counts no wider than 8 bits, enough for the longest key.
  if (nbytes < 1 || nbytes > 8 || rec_bits + dup_bits + trl_bits > 8 * nbytes || dup_bits > 8 ||
      trl_bits > 8 || rec_bits > 32) {
    return corrupt("bad leaf bit widths");
  }
  (void)rec_mask;
  (void)dup_mask;
  (void)trl_mask;
  // Keeps desc_end at 512 or below, so the descriptor reads stay inside the page.
  if (n * nbytes > kCdxLeafSpace) return corrupt("too many keys in a leaf");
  uint64_t rmask = rec_bits == 32 ? 0xFFFFFFFFu : ((uint64_t{1} << rec_bits) - 1);
  uint64_t dmask = (uint64_t{1} << dup_bits) - 1;
  uint64_t tmask = (uint64_t{1} << trl_bits) - 1;
  // Shifting a 64-bit value by 64 is undefined, hence the separate case for 8 bytes.
  const uint64_t desc_mask = nbytes == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * nbytes)) - 1;
  // Keys start as pad bytes, so that the trailing ones need no copy.
  std::memset(keys, pad, out.keys.size());
  const size_t klen = static_cast<size_t>(key_length);
  int key_end = 512;  // key bytes grow downward from the end of the page
  int desc_end = 24 + n * nbytes;
  for (int i = 0; i < n; ++i) {
    const int at = 24 + i * nbytes;
    uint64_t v = 0;
    // Loads 8 bytes at once and masks off those of the following descriptors. Near the page end
    // that load would run past it: with 3-byte descriptors entry 160 starts at 504 and still
    // qualifies, entry 161 at 507 takes the byte loop.
    if (std::endian::native == std::endian::little && at + 8 <= static_cast<int>(kCdxPageSize)) {
      std::memcpy(&v, page + at, 8);
      v &= desc_mask;
    } else {
      for (int b = nbytes - 1; b >= 0; --b) v = (v << 8) | page[at + b];
    }
    auto recno = static_cast<uint32_t>(v & rmask);
    int dup = static_cast<int>((v >> rec_bits) & dmask);
    int trail = static_cast<int>((v >> (rec_bits + dup_bits)) & tmask);
    // The first test keeps stored from going negative; the second stops the first entry from
    // copying out of a key before the buffer.
    if (dup + trail > key_length || (i == 0 && dup > 0))
      return corrupt("bad duplicate/trailing counts");
    int stored = key_length - dup - trail;
    key_end -= stored;
    // Tested before the copy, so that the key bytes are read from inside the page and not from the
    // descriptors.
    if (key_end < desc_end) return corrupt("key bytes overrun the descriptors");
    uint8_t* k = keys + static_cast<size_t>(i) * klen;
    if (dup > 0) copy_short(k, k - klen, static_cast<size_t>(dup));  // the previous key's
    copy_short(k + dup, page + key_end, static_cast<size_t>(stored));
    out.recnos[static_cast<size_t>(i)] = recno;
  }
  return {};
}

// The page is cleared and partly written before the entries are known to fit, so after false its
// contents are not a valid node.
bool CdxNode::encode(uint8_t pad, uint8_t* page) const {
  std::memset(page, 0, kCdxPageSize);
  int n = static_cast<int>(size());
  put16(page, attributes);
  put16(page + 2, static_cast<uint32_t>(n));
  put32(page + 4, left);
  put32(page + 8, right);
  if (!leaf()) {
    if (n > interior_capacity(key_length)) return false;
    uint8_t* p = page + 12;
    for (int i = 0; i < n; ++i, p += key_length + 8) {
      std::memcpy(p, key(static_cast<size_t>(i)), static_cast<size_t>(key_length));
      put32be(p + key_length, recnos[static_cast<size_t>(i)]);
      put32be(p + key_length + 4, children[static_cast<size_t>(i)]);
    }
    return true;
  }
  uint32_t max_recno = 0;
  for (uint32_t r : recnos) max_recno = std::max(max_recno, r);
  // One width serves the whole page, so the largest record number has to be found before the first
  // descriptor is placed.
  int nbytes = cdx_leaf_entry_bytes(key_length, max_recno);
  if (nbytes == 0) return false;
  int bits = count_bits(key_length);
  int key_end = 512;
  const uint8_t* prev = nullptr;
  for (int i = 0; i < n; ++i) {
    const uint8_t* k = key(static_cast<size_t>(i));
    int trail = trailing(k, key_length, pad);
    int dup = prev ? std::min(common_prefix(prev, k, key_length), key_length - trail) : 0;
    int stored = key_length - dup - trail;
    key_end -= stored;
    // Counts this entry's descriptor as well, and comes before the copy so that key bytes cannot
    // run into the descriptors.
    if (key_end < 24 + (i + 1) * nbytes) return false;
    std::memcpy(page + key_end, k + dup, static_cast<size_t>(stored));
    cdx_put_leaf_descriptor(page, i, nbytes, bits, recnos[static_cast<size_t>(i)], dup, trail);
    prev = k;
  }
  cdx_put_leaf_layout(page, n, key_end, nbytes, bits);
  return true;
}

// recno must fit in rec_bits, or it would spill into the duplicate count; taking nbytes from
// cdx_leaf_entry_bytes ensures that. With nbytes 3 and bits 4, record 5, dup 2 and trail 3 make
// 0x320005, stored as 05 00 32.
void cdx_put_leaf_descriptor(uint8_t* page, int i, int nbytes, int bits, uint32_t recno, int dup,
                             int trail) {
  const int rec_bits = 8 * nbytes - 2 * bits;
  const uint64_t v =
      uint64_t{recno} | (uint64_t(dup) << rec_bits) | (uint64_t(trail) << (rec_bits + bits));
  uint8_t* d = page + 24 + i * nbytes;
  for (int b = 0; b < nbytes; ++b) d[b] = static_cast<uint8_t>(v >> (8 * b));
}

void cdx_put_leaf_layout(uint8_t* page, int entries, int key_end, int nbytes, int bits) {
  const int rec_bits = 8 * nbytes - 2 * bits;
  // The gap between the descriptors and the lowest key byte: key_end 500 with three 3-byte entries
  // leaves 500 - 24 - 9 = 467.
  put16(page + 12, static_cast<uint32_t>(key_end - 24 - entries * nbytes));
  const uint64_t rmask = rec_bits >= 32 ? 0xFFFFFFFFu : ((uint64_t{1} << rec_bits) - 1);
  put32(page + 14, static_cast<uint32_t>(rmask));
  page[18] = static_cast<uint8_t>((1u << bits) - 1);
  page[19] = static_cast<uint8_t>((1u << bits) - 1);
  page[20] = static_cast<uint8_t>(rec_bits);
  page[21] = static_cast<uint8_t>(bits);
  page[22] = static_cast<uint8_t>(bits);
  page[23] = static_cast<uint8_t>(nbytes);
}

// Measures all keys only while stored is negative and afterwards answers from the two cached
// numbers. The descriptor share is worked out on each call, because its width follows max_recno.
int CdxNode::leaf_bytes(uint8_t pad) {
  const int n = static_cast<int>(size());
  if (stored < 0) {
    stored = 0;
    max_recno = 0;
    const uint8_t* prev = nullptr;
    for (int i = 0; i < n; ++i) {
      const uint8_t* k = key(static_cast<size_t>(i));
      stored += stored_after(prev, k, key_length, trailing(k, key_length, pad));
      max_recno = std::max(max_recno, recnos[static_cast<size_t>(i)]);
      prev = k;
    }
  }
  const int nbytes = cdx_leaf_entry_bytes(key_length, max_recno);
  // One more than the space there is, so a comparison with kCdxLeafSpace fails as it should.
  if (nbytes == 0) return kCdxLeafSpace + 1;
  return stored + n * nbytes;
}

bool CdxNode::insert_fitting(size_t i, const uint8_t* k, uint32_t recno, uint8_t pad) {
  (void)leaf_bytes(pad);  // makes stored and max_recno known
  // The new entry is stored after its left neighbour, and the right one after it instead.
  const uint8_t* prev = i > 0 ? key(i - 1) : nullptr;
  int grown = stored_after(prev, k, key_length, trailing(k, key_length, pad));
  if (i < size()) {
    const uint8_t* next = key(i);
    const int next_trail = trailing(next, key_length, pad);
    // The right neighbour now shares its prefix with the new key, so its stored size changes too.
    // Putting "ABAA" between "AAAA" and "ABBB" stores 3 bytes for the new key, while "ABBB" drops
    // from 3 to 2, so grown is 2.
    grown += stored_after(k, next, key_length, next_trail) -
             stored_after(prev, next, key_length, next_trail);
  }
  const uint32_t top = std::max(max_recno, recno);
  // A larger record number can widen every descriptor: at key length 10, going from 65535 to 65536
  // takes each from 3 to 4 bytes, so the whole count is multiplied again.
  const int nbytes = cdx_leaf_entry_bytes(key_length, top);
  if (nbytes == 0 || stored + grown + (static_cast<int>(size()) + 1) * nbytes > kCdxLeafSpace)
    return false;
  const auto klen = static_cast<size_t>(key_length);
  // The insertion may move the string's buffer, so prev and next must not be used from here on.
  keys.insert(i * klen, reinterpret_cast<const char*>(k), klen);
  recnos.insert(recnos.begin() + static_cast<std::ptrdiff_t>(i), recno);
  stored += grown;
  max_recno = top;
  return true;
}

CdxLeafSizer::CdxLeafSizer(int key_length, uint8_t pad)
    : key_length_(key_length), pad_(pad), bits_(count_bits(key_length)) {}

void CdxLeafSizer::reset() {
  count_ = 0;
  stored_ = 0;
  max_recno_ = 0;
  prev_ = nullptr;
}

// Keeps the pointer to key, not a copy, so those bytes must stay in place and unchanged until the
// next add or reset. A refused entry changes nothing; after reset the same key can be offered as
// the first of the next leaf.
bool CdxLeafSizer::add(const uint8_t* key, uint32_t recno) {
  int trail = trailing(key, key_length_, pad_);
  int dup = prev_ ? std::min(common_prefix(prev_, key, key_length_), key_length_ - trail) : 0;
  int stored = key_length_ - dup - trail;
  uint32_t max_recno = std::max(max_recno_, recno);
  int nbytes = cdx_leaf_entry_bytes(key_length_, max_recno);
  if (nbytes == 0) return false;
  if (stored_ + stored + (count_ + 1) * nbytes > kCdxLeafSpace) return false;
  stored_ += stored;
  max_recno_ = max_recno;
  ++count_;
  prev_ = key;
  return true;
}

}  // namespace xbase
