/*
 * Translates the header of a table file between its bytes and a DbfHeader. decode() starts with
 * header_length_of(), reads the field descriptors up to their terminator, then derives what the
 * descriptors do not state outright: record offsets, character widths above 255 and the numbering
 * of bits in _NullFlags. build() makes the same layout from field specs, and encode() writes it
 * out. decode() and build() must assign offsets and bits by the same rules, or records written
 * through one would be misread through the other.
 */
#include "xbase/DbfHeader.h"

#include <cstring>
#include <ctime>

namespace xbase {

// Assembled byte by byte, so p needs no alignment and the host's byte order does not matter.
uint16_t get_le16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
uint32_t get_le32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  // Widened before shifting: b[3] << 24 as a plain int could reach the sign bit.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
void put_le16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}
void put_le32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

namespace {

bool known_version(uint8_t v) {
  switch (v) {
    case 0x03:
    case 0x83:
    case 0x8B:
    case 0xF5:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0xCB:
    case 0xFB:
      return true;
    default:
      return false;
  }
}

// Checks a decoded descriptor's width against its kind.
Status check_width(const FieldDescriptor& f, bool vfp) {
  const int w = f.width;
  bool ok = w > 0;
  switch (f.type) {
    case FieldType::Date:
      ok = w == 8;
      break;
    case FieldType::DateTime:
    case FieldType::Double:
    case FieldType::Currency:
      ok = w == 8;
      break;
    case FieldType::Integer:
      ok = w == 4;
      break;
    case FieldType::Logical:
      ok = w == 1;
      break;
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Picture:
    case FieldType::Blob:
      ok = w == 4 || w == 10;
      break;
    case FieldType::Numeric:
    case FieldType::Float:
      ok = w >= 1 && w <= 32;
      break;
    case FieldType::Varchar:
    case FieldType::Varbinary:
      ok = vfp && w >= 1 && w <= 255;
      break;
    default:
      break;
  }
  if (!ok)
    return make_error(ErrorKind::Corrupt, "field " + f.name + " of type " +
                                              std::string(1, static_cast<char>(f.type)) +
                                              " has an impossible width " + std::to_string(w));
  return {};
}

}  // namespace

MemoKind DbfHeader::memo_kind() const {
  // A version byte that announces a memo does not count without a memo field: 0x83 then gives
  // None.
  if (!has_memo_fields()) return MemoKind::None;
  if (version == 0x83) return MemoKind::Dbt3;
  if (version == 0x8B || version == 0xCB) return MemoKind::Dbt4;
  return MemoKind::Fpt;
}

bool DbfHeader::has_memo_fields() const {
  for (const auto& f : fields)
    if (f.is_memo()) return true;
  return false;
}

// Needs just the prefix, so a caller can read that much, learn the length and then read the whole
// header for decode().
Result<uint16_t> DbfHeader::header_length_of(std::string_view p) {
  if (p.size() < kDbfPrefixSize)
    return make_error(ErrorKind::Corrupt, "file is shorter than a table header");
  const auto v = static_cast<uint8_t>(p[0]);
  if (!known_version(v)) {
    if (v == 0x02 || v == 0x04 || v == 0x8C)
      return make_error(ErrorKind::Unsupported,
                        "table version " + std::to_string(v) + " is not supported");
    return make_error(ErrorKind::Corrupt,
                      "not a table file (version byte " + std::to_string(v) + ")");
  }
  const uint16_t hl = get_le16(p.data() + 8);
  if (hl < kDbfPrefixSize + 1) return make_error(ErrorKind::Corrupt, "header length is too small");
  return hl;
}

Result<DbfHeader> DbfHeader::decode(std::string_view b) {
  auto hl = header_length_of(b);
  if (!hl) return hl.error();
  // From here on header_length bounds the reads, so the buffer must hold that much.
  if (b.size() < *hl) return make_error(ErrorKind::Corrupt, "file ends inside the table header");
  DbfHeader h;
  const auto* u = reinterpret_cast<const uint8_t*>(b.data());
  h.version = u[0];
  h.year = u[1];
  h.month = u[2];
  h.day = u[3];
  h.record_count = get_le32(u + 4);
  h.header_length = *hl;
  h.record_length = get_le16(u + 10);
  h.table_flags = u[28];
  h.codepage_mark = u[29];
  if (h.record_length == 0) return make_error(ErrorKind::Corrupt, "record length is zero");

  // Descriptors run until the terminator; their count must fit the header length.
  size_t pos = kDbfPrefixSize;
  for (;;) {
    // Tested before u[pos] is read; without it a header lacking the terminator would be read past
    // its end.
    if (pos >= h.header_length)
      return make_error(ErrorKind::Corrupt, "header has no field terminator");
    if (u[pos] == 0x0D || u[pos] == 0x0A) break;
    if (pos + kDescriptorSize > h.header_length)
      return make_error(ErrorKind::Corrupt, "field descriptors overrun the header length");
    const uint8_t* d = u + pos;
    FieldDescriptor f;
    size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char*>(d), n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.type = static_cast<FieldType>(d[11]);
    f.width = d[16];
    f.decimals = d[17];
    // Outside vfp() tables these descriptor bytes are ignored, so stray values there set no flags
    // or counters.
    f.flags = h.vfp() ? d[18] : 0;
    f.autoinc_next = h.vfp() ? get_le32(d + 19) : 0;
    f.autoinc_step = h.vfp() ? d[23] : 0;
    if (static_cast<char>(f.type) == '0') f.flags |= 0x01;
    h.fields.push_back(std::move(f));
    pos += kDescriptorSize;
    if (h.fields.size() > 2048) return make_error(ErrorKind::Corrupt, "too many fields");
  }
  const size_t min_length = pos + 1 + (h.vfp() ? kBacklinkSize : 0);
  // The backlink is taken just when it fits whole between the terminator and header_length;
  // otherwise it is left unset.
  if (h.vfp() && pos + 1 + kBacklinkSize <= h.header_length) {
    const char* bl = b.data() + pos + 1;
    size_t n = 0;
    while (n < kBacklinkSize && bl[n] != 0) ++n;
    h.backlink.assign(bl, n);
  } else if (h.vfp() && min_length > h.header_length) {
    // Some writers leave the backlink out; the records still start at header_length.
  }

  // Field offsets: the sum of the widths. C widths above 255 are stored with the decimal byte
  // as the high byte by some writers; accept that only when the record length says so.
  auto total = [&](bool wide) {
    // Starts at 1 for the deletion mark that precedes the fields in a record.
    size_t sum = 1;
    for (const auto& f : h.fields)
      sum += (wide && f.type == FieldType::Character) ? f.width + 256 * f.decimals : f.width;
    return sum;
  };
  // A character field with width 44 and decimals 1 may be 44 + 256 = 300 wide. As the sole field
  // it is read so if record_length is 301; at 45 the plain width stands.
  const bool wide = !h.vfp() && total(false) != h.record_length && total(true) == h.record_length;
  uint32_t offset = 1;
  int bit = 0;
  for (size_t i = 0; i < h.fields.size(); ++i) {
    auto& f = h.fields[i];
    if (wide && f.type == FieldType::Character) {
      f.width += 256 * f.decimals;
      f.decimals = 0;
    }
    if (static_cast<char>(f.type) == '0') {
      if (h.nullflags_field >= 0) return make_error(ErrorKind::Corrupt, "two _NullFlags fields");
      h.nullflags_field = static_cast<int>(i);
    } else if (!(wide && f.type == FieldType::Character)) {
      XBASE_TRY(check_width(f, h.vfp()));
    }
    f.offset = offset;
    offset += static_cast<uint32_t>(f.width);
    if (h.vfp() && static_cast<char>(f.type) != '0') {
      // Bits are numbered in field order, the length bit before the null bit: a nullable Varchar
      // first in the table takes bits 0 and 1, and a nullable Integer after it bit 2.
      if (f.type == FieldType::Varchar || f.type == FieldType::Varbinary) f.varlen_bit = bit++;
      if (f.nullable()) f.null_bit = bit++;
    }
  }
  // A record may be longer than its fields, but not shorter.
  if (offset > h.record_length)
    return make_error(ErrorKind::Corrupt, "fields are wider than the record length");
  if (bit > 0) {
    if (h.nullflags_field < 0)
      return make_error(ErrorKind::Corrupt, "nullable fields without a _NullFlags field");
    if (h.fields[h.nullflags_field].width * 8 < bit)
      return make_error(ErrorKind::Corrupt, "_NullFlags field is too narrow");
  }
  return h;
}

Result<DbfHeader> DbfHeader::build(const std::vector<FieldSpec>& specs, bool dbase3,
                                   uint8_t codepage_mark) {
  auto fields = normalize_fields(specs, !dbase3);
  if (!fields) return fields.error();
  DbfHeader h;
  h.codepage_mark = codepage_mark;
  bool memo = false;
  int bits = 0;
  uint32_t offset = 1;
  for (const auto& s : *fields) {
    FieldDescriptor f;
    f.name = s.name;
    f.type = s.type;
    f.width = s.width;
    f.decimals = s.decimals;
    if (!dbase3) {
      if (s.nullable) f.flags |= 0x02;
      if (s.binary) f.flags |= 0x04;
      if (f.type == FieldType::Varchar || f.type == FieldType::Varbinary) f.varlen_bit = bits++;
      if (s.nullable) f.null_bit = bits++;
    }
    if (f.is_memo()) {
      memo = true;
      // Set before offset advances, so the fields after it are placed behind the 10 bytes.
      if (dbase3) f.width = 10;
    }
    f.offset = offset;
    offset += static_cast<uint32_t>(f.width);
    h.fields.push_back(std::move(f));
  }
  if (bits > 0) {
    FieldDescriptor nf;
    nf.name = "_NullFlags";
    nf.type = static_cast<FieldType>('0');
    // Rounded up to whole bytes: 9 bits take 2.
    nf.width = (bits + 7) / 8;
    nf.flags = 0x05;
    nf.offset = offset;
    offset += static_cast<uint32_t>(nf.width);
    // The index is taken before push_back, when size() is still the position the field will get.
    h.nullflags_field = static_cast<int>(h.fields.size());
    h.fields.push_back(std::move(nf));
  }
  // record_length is 16 bits wide, so the sum is kept in 32 and tested before the cast below.
  if (offset > 65535) return make_error(ErrorKind::Invalid, "record is longer than 65535 bytes");
  h.version = dbase3 ? (memo ? 0x83 : 0x03) : 0x30;
  if (!dbase3 && memo) h.table_flags |= kFlagMemo;
  const size_t hl =
      kDbfPrefixSize + kDescriptorSize * h.fields.size() + 1 + (dbase3 ? 0 : kBacklinkSize);
  if (hl > 65535) return make_error(ErrorKind::Invalid, "too many fields");
  h.header_length = static_cast<uint16_t>(hl);
  h.record_length = static_cast<uint16_t>(offset);
  h.set_today();
  return h;
}

void DbfHeader::set_today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Visual FoxPro writes the year modulo 100; dBASE writers year - 1900.
  year = static_cast<uint8_t>(vfp() ? tm.tm_year % 100 : tm.tm_year);
  month = static_cast<uint8_t>(tm.tm_mon + 1);
  day = static_cast<uint8_t>(tm.tm_mday);
}

std::string DbfHeader::encode() const {
  // Bytes not set below stay zero. header_length must have room for every descriptor, since the
  // loop writes them without testing; adding to fields means raising it first.
  std::string out(header_length, '\0');
  auto* u = reinterpret_cast<uint8_t*>(out.data());
  u[0] = version;
  u[1] = year;
  u[2] = month;
  u[3] = day;
  put_le32(u + 4, record_count);
  put_le16(u + 8, header_length);
  put_le16(u + 10, record_length);
  u[28] = table_flags;
  u[29] = codepage_mark;
  size_t pos = kDbfPrefixSize;
  for (const auto& f : fields) {
    uint8_t* d = u + pos;
    // At most 10 characters, so the 11th byte stays zero and ends the name.
    std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
    d[11] = static_cast<uint8_t>(f.type);
    if (vfp()) put_le32(d + 12, f.offset);
    d[16] = static_cast<uint8_t>(f.width & 0xFF);
    // The counterpart of the wide case in decode(): 300 is stored as 44 in byte 16 and 1 in this
    // one.
    d[17] = static_cast<uint8_t>(f.type == FieldType::Character && f.width > 255 ? f.width >> 8
                                                                                 : f.decimals);
    if (vfp()) {
      d[18] = f.flags;
      put_le32(d + 19, f.autoinc_next);
      d[23] = f.autoinc_step;
    }
    pos += kDescriptorSize;
  }
  if (pos < out.size()) u[pos] = 0x0D;
  // A header without room for the whole backlink keeps its length and gets as much of it as fits.
  if (vfp() && pos + 1 < out.size())
    std::memcpy(u + pos + 1, backlink.data(),
                std::min(backlink.size(), std::min(kBacklinkSize, out.size() - pos - 1)));
  return out;
}

// Yields bytes 1 to 7 of the header in the layout of encode(), so it has to be written at offset
// 1; the descriptors need not be rewritten when just the date and count change.
std::string DbfHeader::encode_date_and_count() const {
  std::string out(7, '\0');
  auto* u = reinterpret_cast<uint8_t*>(out.data());
  u[0] = year;
  u[1] = month;
  u[2] = day;
  put_le32(u + 3, record_count);
  return out;
}

}  // namespace xbase
