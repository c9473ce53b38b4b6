// The DBF file header and field descriptors: decoding with every check a damaged or foreign
// file needs, and encoding of the headers we write.
//
// OFFSET SIZE DESCRIPTION (integers little-endian)
//      0    1 version: 0x03/0x83 dBASE III, 0x8B dBASE IV, 0xF5 FoxPro 2, 0x30/0x31/0x32 VFP
//      1    3 last update: year (VFP: year mod 100; dBASE: year - 1900), month, day
//      4    4 record count (deleted records included)
//      8    2 header length = offset of record 1
//     10    2 record length, delete flag included
//     28    1 table flags: 0x01 structural CDX, 0x02 memo, 0x04 database container
//     29    1 code page mark
//     32 32*n field descriptors:
//              0 11 name, NUL padded   11 1 type   12 4 offset in record (VFP only)
//             16  1 width   17 1 decimals (C fields of some writers: high byte of the width)
//             18  1 flags: 0x01 system, 0x02 nullable, 0x04 binary, 0x08 autoincrement
//             19  4 autoincrement next value   23 1 autoincrement step
//      .    1 0x0D terminator (some old writers: 0x0A)
//      .  263 VFP only: backlink to the database container, NUL padded
// Checked against the Visual FoxPro table file structure notes, the dBASE III header notes and
// the fixture tables of infused-dbf, php-xbase, dbfread, DBD-XBase and X#.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/Field.h"
#include "xbase/Result.h"

namespace xbase {

constexpr size_t kDbfPrefixSize = 32;
constexpr size_t kDescriptorSize = 32;
constexpr size_t kBacklinkSize = 263;
constexpr uint8_t kDeletedFlag = '*';
constexpr uint8_t kLiveFlag = ' ';
constexpr uint8_t kEofByte = 0x1A;
constexpr uint8_t kFlagStructuralCdx = 0x01;
constexpr uint8_t kFlagMemo = 0x02;

enum class MemoKind { None, Fpt, Dbt3, Dbt4 };

struct DbfHeader {
  uint8_t version = 0x30;
  uint8_t year = 0, month = 0, day = 0;
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint8_t table_flags = 0;
  uint8_t codepage_mark = 0;
  std::vector<FieldDescriptor> fields;  // every descriptor, _NullFlags included
  int nullflags_field = -1;             // index into fields, -1 = none
  std::string backlink;                 // VFP only, raw bytes without padding

  bool vfp() const { return version == 0x30 || version == 0x31 || version == 0x32; }
  MemoKind memo_kind() const;
  bool has_memo_fields() const;

  // Decodes a header. `bytes` holds at least the first 32 bytes; the caller reads
  // header_length bytes (see header_length_of) and passes them all.
  static Result<DbfHeader> decode(std::string_view bytes);
  static Result<uint16_t> header_length_of(std::string_view prefix32);
  // Builds the header of a new empty table.
  static Result<DbfHeader> build(const std::vector<FieldSpec>& fields, bool dbase3,
                                 uint8_t codepage_mark);
  // The full header (header_length bytes).
  std::string encode() const;
  // The 7 bytes at offset 1 (date and record count), for updating an existing file.
  std::string encode_date_and_count() const;
  void set_today();
};

uint16_t get_le16(const void* p);
uint32_t get_le32(const void* p);
void put_le16(void* p, uint16_t v);
void put_le32(void* p, uint32_t v);

}  // namespace xbase
