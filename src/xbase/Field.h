// Field descriptors of a table: what the caller asks for when creating a table (FieldSpec)
// and what an open table reports (FieldDescriptor).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/Result.h"

namespace xbase {

// The type letter as stored in the descriptor.
enum class FieldType : char {
  Character = 'C',
  Numeric = 'N',
  Float = 'F',
  Date = 'D',
  DateTime = 'T',
  Logical = 'L',
  Memo = 'M',
  General = 'G',
  Picture = 'P',
  Blob = 'W',
  Integer = 'I',
  Double = 'B',
  Currency = 'Y',
  Varchar = 'V',
  Varbinary = 'Q',
};

struct FieldSpec {
  std::string name;  // 1..10 characters: letters, digits, '_'; stored as given
  FieldType type = FieldType::Character;
  int width = 0;  // ignored for kinds of fixed width (D T L M G I B Y)
  int decimals = 0;
  bool nullable = false;  // Visual FoxPro layout only
  bool binary = false;    // C/M/V: bytes are not converted between code pages
};

struct FieldDescriptor {
  std::string name;  // as stored in the file
  FieldType type = FieldType::Character;
  int width = 0;
  int decimals = 0;
  uint32_t offset = 0;  // byte offset inside the record (the delete flag is byte 0)
  uint8_t flags =
      0;  // raw descriptor flags (0x01 system, 0x02 nullable, 0x04 binary, 0x08 autoinc)
  int null_bit = -1;    // bit in _NullFlags that marks NULL, -1 = none
  int varlen_bit = -1;  // V/Q: bit in _NullFlags that says the last byte holds the length
  uint32_t autoinc_next = 0;
  uint8_t autoinc_step = 0;

  bool nullable() const { return (flags & 0x02) != 0; }
  bool binary() const { return (flags & 0x04) != 0; }
  bool is_memo() const;  // M, G, P, W: the field holds a block number of the memo file
  FieldSpec to_spec() const;
};

// Checks a structure for create(): names, widths, duplicates. Widths of fixed kinds are filled in.
Result<std::vector<FieldSpec>> normalize_fields(std::vector<FieldSpec> fields, bool vfp_layout);

// Parses "NAME:TYPE[:WIDTH[:DEC]]" with optional trailing flags ":null" and ":binary",
// e.g. "KOD:C:4", "SUM:N:12:2", "DAT:D", "NOTE:M:binary".
Result<FieldSpec> parse_field_spec(std::string_view text);

}  // namespace xbase
