// Sortable key encodings of CDX tags and the calendar helpers they need.
//
// Keys are compared with memcmp, so every key type is turned into bytes whose byte order is the
// value order:
//
//   KIND        SIZE  ENCODING
//   character   n     code-page bytes, right-padded with blanks (MACHINE collation)
//   numeric     8     IEEE-754 double, big-endian; sign bit flipped when >= 0, all bits
//                     inverted when < 0; -0.0 is stored as +0.0
//   date        8     the Julian day number as a numeric key (empty date = 0.0)
//   date-time   8     Julian day + fraction of the day, as a numeric key
//   logical     1     'T' or 'F'
//   integer     4     a bare I field: (uint32)(value + 0x80000000), big-endian
//
// Checked against the Visual FoxPro made CDX files of the test data (integer, numeric and date
// tags of the Northwind and X# sample tables).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

enum class KeyKind : uint8_t { Character, Numeric, Date, DateTime, Logical, Integer };

const char* to_string(KeyKind kind);

// Byte size of a non-character key; 0 for character keys (their size is the expression's).
int fixed_key_size(KeyKind kind);

void encode_double_key(double value, uint8_t out[8]);
double decode_double_key(const uint8_t in[8]);
void encode_int_key(int32_t value, uint8_t out[4]);
int32_t decode_int_key(const uint8_t in[4]);

// Proleptic Gregorian calendar <-> Julian day number (2440588 = 1970-01-01).
int64_t julian_day(int year, int month, int day);
void civil_from_julian(int64_t jd, int& year, int& month, int& day);

// "YYYYMMDD" -> Julian day; blanks (or anything not a date) -> 0, the empty date.
int64_t julian_from_dtos(std::string_view text);
// Julian day -> "YYYYMMDD"; 0 -> eight blanks.
void dtos_from_julian(int64_t jd, char out[8]);

// Upper/lower case of one stored byte in the table's code page (DBF byte 29 mark). Marks we
// do not know get ASCII-only mapping.
class CaseMap {
 public:
  explicit CaseMap(uint8_t codepage_mark = 0xC9);
  uint8_t upper(uint8_t c) const { return upper_[c]; }
  uint8_t lower(uint8_t c) const { return lower_[c]; }

 private:
  uint8_t upper_[256];
  uint8_t lower_[256];
};

}  // namespace xbase
