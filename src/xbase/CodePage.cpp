/*
 * Converts text between single-byte code pages and UTF-8, and maps letter case within a page.
 * get() builds a page on first request and keeps it; the constructor turns the 256 code points
 * into lookup tables, which the conversions afterwards just read. Decoding goes through utf8_,
 * encoding through two_byte_ below U+0800 and a binary search of from_unicode_ above it. Runs of
 * ASCII are copied directly in both directions, each under a flag the constructor works out.
 */
#include "xbase/CodePage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "xbase/CodePageTables.h"

namespace xbase {
namespace {

// Simple upper-case mapping of the scripts our code pages hold; 0 = not a lower-case letter.
char32_t simple_upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  // The capitals sit 0x20 lower, so U+00E9 gives U+00C9. U+00F7 is the division sign and its
  // counterpart U+00D7 the multiplication sign, so it is left out.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // Latin Extended-A pairs: upper case first, except in the two runs where it is second.
  if ((c >= 0x101 && c <= 0x137 && c % 2 == 1 && c != 0x131) ||
      (c >= 0x14B && c <= 0x177 && c % 2 == 1))
    return c - 1;
  if ((c >= 0x13A && c <= 0x148 && c % 2 == 0) || (c >= 0x17A && c <= 0x17E && c % 2 == 0))
    return c - 1;
  // U+03C2, the final sigma, is skipped because U+03A2 is no letter; U+03C3 still gives U+03A3.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0x460 && c <= 0x4BF && c % 2 == 1) return c - 1;
  return 0;
}

// Writes one to three bytes, enough for code points up to U+FFFF; the four-byte utf8_ entries have
// room for no more. U+0416 becomes 0xD0 0x96.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::array<char32_t, 256> identity_table() {
  std::array<char32_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<char32_t>(i);
  return t;
}

struct Mark {
  uint8_t mark;
  int number;
};
// Visual FoxPro marks first (the writer's choice), then the dBASE language-driver IDs that
// share byte 29.
constexpr Mark kMarks[] = {
    {0x01, 437},   {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x64, 852},  {0x65, 866},
    {0x66, 865},   {0x67, 861},   {0x68, 895},   {0x69, 620},   {0x6A, 737},  {0x6B, 857},
    {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250},  {0xC9, 1251}, {0xCA, 1254},
    {0xCB, 1253},  {0x26, 866},   {0x57, 1252},  {0x58, 1252},  {0x59, 1252}, {0x1B, 437},
};

}  // namespace

CodePage::CodePage(int number, const std::array<char32_t, 256>& to_unicode)
    : number_(number), to_unicode_(to_unicode) {
  for (int b = 0; b < 256; ++b) from_unicode_[b] = {to_unicode_[b], static_cast<uint8_t>(b)};
  std::sort(from_unicode_.begin(), from_unicode_.end());
  for (int b = 0; b < 256; ++b) {
    std::string enc;
    append_utf8(enc, to_unicode_[b]);
    const char entry[4] = {enc[0], enc.size() > 1 ? enc[1] : '\0',
                           enc.size() > 2 ? enc[2] : '\0', static_cast<char>(enc.size())};
    std::memcpy(&utf8_[b], entry, 4);
  }
  ascii_identity_ = true;
  for (int b = 0; b < 0x80; ++b)
    ascii_identity_ = ascii_identity_ && to_unicode_[b] == static_cast<char32_t>(b);
  two_byte_.fill(-1);
  for (int b = 0; b < 256; ++b)
    if (to_unicode_[b] < 0x800) two_byte_[to_unicode_[b]] = static_cast<int16_t>(b);
  ascii_encodes_as_itself_ = true;
  // Checked apart from ascii_identity_, because a byte above 0x7F that also mapped to an ASCII
  // code point would take over its slot in two_byte_.
  for (int c = 0; c < 0x80; ++c)
    ascii_encodes_as_itself_ = ascii_encodes_as_itself_ && two_byte_[c] == c;
  for (int b = 0; b < 256; ++b) upper_[b] = lower_[b] = static_cast<uint8_t>(b);
  // A pair is recorded only when the page holds both letters. On the identity page 0xE0 and 0xC0
  // map to each other, while 0xFF keeps itself since U+0178 is not there. The search needs
  // from_unicode_ sorted, as it is by now.
  for (int b = 0; b < 256; ++b) {
    const char32_t up = simple_upper(to_unicode_[b]);
    if (up == 0) continue;
    auto it = std::lower_bound(from_unicode_.begin(), from_unicode_.end(),
                               std::pair<char32_t, uint8_t>{up, 0});
    if (it != from_unicode_.end() && it->first == up) {
      upper_[b] = it->second;
      lower_[it->second] = static_cast<uint8_t>(b);
    }
  }
}

const CodePage& CodePage::get(int number) {
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<CodePage>> pages;
  // Held through construction too, so two threads asking for the same new number build it once.
  // The page sits behind a unique_ptr in a static map and no entry is removed, so the returned
  // reference outlives the lock.
  std::lock_guard lock(mutex);
  auto& slot = pages[number];
  if (!slot) {
    const auto& tables = codepage_tables();
    auto it = std::find_if(tables.begin(), tables.end(),
                           [&](const CodePageTable& t) { return t.number == number; });
    slot =
        std::make_unique<CodePage>(number, it != tables.end() ? it->to_unicode : identity_table());
  }
  return *slot;
}

int CodePage::from_mark(uint8_t mark) {
  for (const Mark& m : kMarks)
    if (m.mark == mark) return m.number;
  return 0;
}

uint8_t CodePage::mark_for(int number) {
  // Takes the first match, so the order of kMarks matters: 1252 gives 0x03, not 0x57, and 866
  // gives 0x65, not 0x26.
  for (const Mark& m : kMarks)
    if (m.number == number) return m.mark;
  return 0;
}

std::string CodePage::to_utf8(std::string_view bytes) const {
  std::string out;
  to_utf8(bytes, out);
  return out;
}

// bytes must not view out: the resize may move the buffer, and the writes can run ahead of the
// input still to be read.
void CodePage::to_utf8(std::string_view bytes, std::string& out) const {
  // Each entry is written whole (4 bytes) and the cursor moves by its length, so the buffer
  // holds 3 bytes a character and one spare.
  out.resize(bytes.size() * 3 + 1);
  char* p = out.data();
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto* const end = in + bytes.size();
  const auto* const table = utf8_.data();
  const auto put = [&p, table](uint8_t b) {
    const uint32_t e = table[b];
    std::memcpy(p, &e, 4);
    // The length is the last byte in memory, which is the top byte of the word on a little-endian
    // host and the low byte on a big-endian one.
    p += std::endian::native == std::endian::little ? e >> 24 : e & 0xFF;
  };
  // Eight bytes at a time: copied as they are when all are ASCII (codes, and the blanks that
  // pad every text field), else through the table without a test between them.
  while (end - in >= 8) {
    uint64_t word;
    std::memcpy(&word, in, 8);
    if (ascii_identity_ && (word & 0x8080808080808080ULL) == 0) {
      std::memcpy(p, in, 8);
      p += 8;
    } else {
      put(in[0]);
      put(in[1]);
      put(in[2]);
      put(in[3]);
      put(in[4]);
      put(in[5]);
      put(in[6]);
      put(in[7]);
    }
    in += 8;
  }
  if (end - in >= 4 && ascii_identity_) {
    uint32_t word;
    std::memcpy(&word, in, 4);
    if ((word & 0x80808080u) == 0) {
      std::memcpy(p, in, 4);
      p += 4;
      in += 4;
    }
  }
  while (in < end) put(*in++);
  out.resize(static_cast<size_t>(p - out.data()));
}

Result<std::string> CodePage::from_utf8(std::string_view utf8) const {
  // Every character takes at least one byte of UTF-8 and gives one byte.
  std::string out(utf8.size(), '\0');
  char* o = out.data();
  size_t i = 0;
  while (i < utf8.size()) {
    if (ascii_encodes_as_itself_ && utf8.size() - i >= 8) {
      uint64_t word;
      std::memcpy(&word, utf8.data() + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {  // eight ASCII characters, stored as they are
        std::memcpy(o, &word, 8);
        o += 8;
        i += 8;
        continue;
      }
    }
    const auto b0 = static_cast<uint8_t>(utf8[i]);
    if (b0 < 0x80 && two_byte_[b0] >= 0) {
      *o++ = static_cast<char>(two_byte_[b0]);
      ++i;
      continue;
    }
    char32_t c;
    size_t len;
    // Reached for an ASCII character the page has no byte for; the search below then reports it.
    if (b0 < 0x80) {
      c = b0;
      len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
      c = b0 & 0x1F;
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
      c = b0 & 0x0F;
      len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
      c = b0 & 0x07;
      len = 4;
    } else {
      return make_error(ErrorKind::Invalid, "text is not valid UTF-8");
    }
    // Tested before the continuation bytes are read: text ending in a lone 0xD0 needs two bytes
    // and has one.
    if (i + len > utf8.size()) return make_error(ErrorKind::Invalid, "text is not valid UTF-8");
    for (size_t k = 1; k < len; ++k) {
      const auto b = static_cast<uint8_t>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) return make_error(ErrorKind::Invalid, "text is not valid UTF-8");
      // 0xD0 0x96 starts as 0x10 and becomes 0x10 << 6 | 0x16, which is U+0416.
      c = (c << 6) | (b & 0x3F);
    }
    i += len;
    if (c < 0x800 && two_byte_[c] >= 0) {
      *o++ = static_cast<char>(two_byte_[c]);
      continue;
    }
    auto it = std::lower_bound(from_unicode_.begin(), from_unicode_.end(),
                               std::pair<char32_t, uint8_t>{c, 0});
    if (it == from_unicode_.end() || it->first != c) {
      // i has already moved past the character, hence i - len.
      std::string ch(utf8.substr(i - len, len));
      return make_error(
          ErrorKind::Invalid,
          "character \"" + ch + "\" cannot be stored in code page " + std::to_string(number_));
    }
    *o++ = static_cast<char>(it->second);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

}  // namespace xbase
