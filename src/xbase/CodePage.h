// Single-byte code pages of table files. Each page maps all 256 bytes to distinct Unicode code
// points (bytes a page leaves undefined map to U+0080..U+00FF of the same value or to a private
// code point), so any byte sequence survives bytes -> UTF-8 -> bytes unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/Result.h"

namespace xbase {

class CodePage {
 public:
  // The page for a code page number (1251, 866, 1252, 437, ...). Unknown numbers give the
  // identity page (byte n = U+00nn), which is still bijective.
  static const CodePage& get(int number);
  // Code page number of a header mark (byte 29); 0 when the mark names none.
  static int from_mark(uint8_t mark);
  // Header mark for a code page number; 0 when there is none.
  static uint8_t mark_for(int number);

  int number() const { return number_; }
  std::string to_utf8(std::string_view bytes) const;
  // The same into `out`, whose capacity is reused: scans decode without allocating.
  void to_utf8(std::string_view bytes, std::string& out) const;
  // Invalid when the text is not UTF-8 or holds a character the page cannot store.
  Result<std::string> from_utf8(std::string_view utf8) const;
  char32_t decode(uint8_t byte) const { return to_unicode_[byte]; }

  // Case mapping inside the page (Latin and Cyrillic letters of the page), for UPPER()/LOWER().
  uint8_t upper(uint8_t byte) const { return upper_[byte]; }
  uint8_t lower(uint8_t byte) const { return lower_[byte]; }

  CodePage(int number, const std::array<char32_t, 256>& to_unicode);

 private:
  int number_;
  std::array<char32_t, 256> to_unicode_;
  bool ascii_identity_ = false;                // bytes below 0x80 are their own UTF-8
  // A byte's UTF-8 as one word: in memory up to 3 bytes of UTF-8, then the length byte.
  std::array<uint32_t, 256> utf8_;
  std::array<int16_t, 0x800> two_byte_;        // code point below U+0800 -> byte, -1 = none
  bool ascii_encodes_as_itself_ = false;       // two_byte_[c] == c for every c below 0x80
  std::array<uint8_t, 256> upper_;
  std::array<uint8_t, 256> lower_;
  // Sorted (code point, byte) pairs for encoding.
  std::array<std::pair<char32_t, uint8_t>, 256> from_unicode_;
};

}  // namespace xbase
