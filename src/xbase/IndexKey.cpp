/*
 * Converts numbers and integers to bytes that memcmp puts in value order, and back, and converts
 * calendar dates to Julian day numbers, which can then be encoded as numeric keys. The functions
 * keep no state, and each encoder must stay the exact counterpart of its decoder, since keys
 * already stored depend on the layout. CaseMap stands apart: its constructor fills two 256-entry
 * tables once, after which a case lookup is a single array read.
 */
#include "xbase/IndexKey.h"

#include <cstring>

namespace xbase {

const char* to_string(KeyKind kind) {
  switch (kind) {
    case KeyKind::Character:
      return "character";
    case KeyKind::Numeric:
      return "numeric";
    case KeyKind::Date:
      return "date";
    case KeyKind::DateTime:
      return "datetime";
    case KeyKind::Logical:
      return "logical";
    case KeyKind::Integer:
      return "integer";
  }
  return "?";
}

int fixed_key_size(KeyKind kind) {
  switch (kind) {
    case KeyKind::Character:
      return 0;
    case KeyKind::Logical:
      return 1;
    case KeyKind::Integer:
      return 4;
    // Numeric, Date and DateTime all hold a double. A kind added later lands here too unless it
    // gets its own case.
    default:
      return 8;
  }
}

void encode_double_key(double value, uint8_t out[8]) {
  // Otherwise two equal values would get different keys: 7F FF.. for -0.0 and 80 00.. for +0.0.
  if (value == 0) value = 0;  // folds -0.0 into +0.0
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  // Setting the top bit lifts non-negative values above the negative ones; inverting the negatives
  // reverses their order, as a larger magnitude must sort lower. The leading bytes become 3F FF
  // for -2.0, 40 0F for -1.0 and BF F0 for 1.0.
  if (bits & 0x8000000000000000ULL) {
    bits = ~bits;
  } else {
    bits |= 0x8000000000000000ULL;
  }
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<uint8_t>(bits);
    bits >>= 8;
  }
}

double decode_double_key(const uint8_t in[8]) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | in[i];
  // The test is the reverse of the encoder's: in a stored key a set top bit means the value was
  // not negative.
  if (bits & 0x8000000000000000ULL) {
    bits &= ~0x8000000000000000ULL;
  } else {
    bits = ~bits;
  }
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

void encode_int_key(int32_t value, uint8_t out[4]) {
  // Flipping the sign bit moves the signed range onto the unsigned one in order: -1 becomes
  // 7FFFFFFF, 0 becomes 80000000 and 1 becomes 80000001.
  uint32_t u = static_cast<uint32_t>(value) ^ 0x80000000U;
  out[0] = static_cast<uint8_t>(u >> 24);
  out[1] = static_cast<uint8_t>(u >> 16);
  out[2] = static_cast<uint8_t>(u >> 8);
  out[3] = static_cast<uint8_t>(u);
}

int32_t decode_int_key(const uint8_t in[4]) {
  uint32_t u = (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3];
  return static_cast<int32_t>(u ^ 0x80000000U);
}

int64_t julian_day(int year, int month, int day) {
  // Fliegel & Van Flandern, valid for the proleptic Gregorian calendar.
  int64_t a = (14 - month) / 12;
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before. For 1970-01-01, a is 1, y is 6769 and m is 10, and the sum below comes to
  // 2440588.
  int64_t y = int64_t{year} + 4800 - a;
  int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// Undoes julian_day by peeling off centuries (b), years (d) and March-based months (m). An m of 10
// or 11 is January or February, so the month wraps and the year goes up by one.
void civil_from_julian(int64_t jd, int& year, int& month, int& day) {
  int64_t a = jd + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t d = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * d / 4;
  int64_t m = (5 * e + 2) / 153;
  day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

int64_t julian_from_dtos(std::string_view text) {
  // Text beyond the eighth character is ignored.
  if (text.size() < 8) return 0;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return 0;
    v[i] = c - '0';
  }
  int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  int month = v[4] * 10 + v[5];
  int day = v[6] * 10 + v[7];
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return julian_day(year, month, day);
}

void dtos_from_julian(int64_t jd, char out[8]) {
  if (jd <= 0) {
    std::memset(out, ' ', 8);
    return;
  }
  int y, m, d;
  civil_from_julian(jd, y, m, d);
  // Such a year doesn't fit four digits, and y / 1000 would give a character outside '0' to '9'.
  if (y < 0 || y > 9999) {
    std::memset(out, ' ', 8);
    return;
  }
  const int digits[8] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10,
                         m / 10,   m % 10,       d / 10,      d % 10};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>('0' + digits[i]);
}

namespace {

struct Pair {
  uint8_t upper, lower;
};

// Letters outside ASCII, as (upper, lower) byte pairs of each code page.
constexpr Pair kCp1251Pairs[] = {{0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C},
                                 {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2},
                                 {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
                                 {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
constexpr Pair kCp866Pairs[] = {{0xF0, 0xF1}, {0xF2, 0xF3}, {0xF4, 0xF5}, {0xF6, 0xF7}};
constexpr Pair kCp1252Pairs[] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};

}  // namespace

CaseMap::CaseMap(uint8_t codepage_mark) {
  // Each byte starts as its own upper and lower case, so bytes that no pair below touches pass
  // through unchanged.
  for (int c = 0; c < 256; ++c) {
    upper_[c] = lower_[c] = static_cast<uint8_t>(c);
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    upper_[c] = static_cast<uint8_t>(c - 32);
    lower_[c - 32] = static_cast<uint8_t>(c);
  }
  auto pair = [this](int up, int low) {
    upper_[low] = static_cast<uint8_t>(up);
    lower_[up] = static_cast<uint8_t>(low);
  };
  switch (codepage_mark) {
    case 0x00:  // unmarked tables are treated as 1251
    case 0xC9:
      for (int i = 0; i < 32; ++i) pair(0xC0 + i, 0xE0 + i);
      for (const Pair& p : kCp1251Pairs) pair(p.upper, p.lower);
      break;
    case 0x65:
    case 0x26:
      // Two loops, because the lower-case letters are split: 0x8F pairs with 0xAF, but 0x90 with
      // 0xE0.
      for (int i = 0; i < 16; ++i) pair(0x80 + i, 0xA0 + i);
      for (int i = 0; i < 16; ++i) pair(0x90 + i, 0xE0 + i);
      for (const Pair& p : kCp866Pairs) pair(p.upper, p.lower);
      break;
    case 0x03:
    case 0x57:
      // Stops at 0xDE because 0xFF has its upper case in kCp1252Pairs; one more step would wrongly
      // give 0xDF a lower case. 0xD7 and 0xF7 are the multiplication and division signs, not
      // letters.
      for (int i = 0; i < 31; ++i) {
        if (0xC0 + i != 0xD7) pair(0xC0 + i, 0xE0 + i);
      }
      for (const Pair& p : kCp1252Pairs) pair(p.upper, p.lower);
      break;
    default:
      break;
  }
}

}  // namespace xbase
